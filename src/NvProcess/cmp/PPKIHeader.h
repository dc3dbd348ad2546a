#pragma once

#include "ASN1Pkix/cmp/RPKIHeader.h"
#include "NvProcess/ProcessBase.h"

namespace Halyard {

class RPKIMessage;

/// Fills the header of a request. Names are distinguished-name text; an empty identifier or nonce is left out.
class PPKIHeader : public ProcessBase {
public:
    PPKIHeader() : ProcessBase("PPKIHeader") {}

    /// Whether a name is that of a party which has none yet.
    static bool isAnonymous(ByteView name);

    /// 2: the text is no distinguished name.
    int setSenderInfo(ByteView name, ByteView senderKID, ByteView senderNonce);
    /// A text that is no distinguished name is sent as an rfc822Name; 1 when it is not one of those either.
    int setRecipientInfo(ByteView name, ByteView recipKID, ByteView recipNonce);
    /// 9: the hash is neither SHA-1 nor SHA-256, and the CA code does not settle it; 12: no salt.
    int setProtectionAlg_PBM(int hash, int caCode);
    /// 2: a bad public key; 3: no signature algorithm for the key and hash.
    int setProtectionAlg_SIGN(ByteView publicKeyInfo, int hash);
    /// Stamps the header with the time and copies it into the message.
    int setPKIHeader(RPKIMessage& message);

private:
    RPKIHeader m_pPKIHeader;
};

}  // namespace Halyard
