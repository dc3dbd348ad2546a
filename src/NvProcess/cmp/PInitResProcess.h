#pragma once

#include "NvProcess/cmp/CmpResponseBase.h"

namespace Halyard {

class RCertResponse;

/// Reads the answer to an ir or a kur, and puts what was issued into the store: the certificates, the caPubs, and a KM
/// key that the authority generated.
class PInitResProcess : public CmpResponseBase {
public:
    /// The steps of a grant whose protection is wrong, and of one that has none.
    static constexpr int kUnverified = 10;
    static constexpr int kUnprotected = 11;

    explicit PInitResProcess(PCMPCodeBase& store) : CmpResponseBase("PInitResProcess", store) {}

    /// `expectedBody` is RPKIBody::kIp, which has to carry the MAC of the authorisation code, or RPKIBody::kKup, which
    /// has to be signed by the certificate of the genp, even to refuse. Any response whose status is not a grant
    /// makes it a refusal, with that response's texts; an error message in its place is one, and in a key update it
    /// is signed like the rest.
    /// 1, 7 to 9: malformed; 2 to 5: the nonces; 6: another body; 10: the protection is wrong, 11: missing; 16 on: a
    /// bad response.
    int processPKIMessage(ByteView der, unsigned expectedBody);
    /// The same for each of the two. 1, with the chain of the above.
    int processIP(ByteView der);
    int processKUP(ByteView der);

private:
    /// -1 for a number that does not fit.
    static i64 requestIdOf(const RCertResponse& response);
    int storeResponse(RCertResponse& response, unsigned bodyType);
    int storePlainCert(RCertResponse& response, ByteString& cert, int step);
    int storeKmResponse(RCertResponse& response, unsigned bodyType);
    int completeKeyInfo(ByteString& key);
};

}  // namespace Halyard
