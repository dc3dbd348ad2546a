#pragma once

#include <functional>
#include <vector>

#include "NvProcess/cmp/CmpResponseBase.h"

namespace Halyard {

/// Reads the answer to an rr. A grant deletes keys on a token, so it counts only when it answers our rr and is signed
/// by the key of a certificate that the caller trusts to speak for the authority: one that the rp carries among its
/// extraCerts, or one of those that the caller knows already.
class PRevocationResProcess : public CmpResponseBase {
public:
    /// Whether a certificate speaks for the authority.
    using Trust = std::function<bool(ByteView cert)>;

    /// The steps of a grant that has no protection, and of one that no trusted certificate's key verifies.
    static constexpr int kUnprotected = 7;
    static constexpr int kUnverified = 8;

    explicit PRevocationResProcess(PCMPCodeBase& store, Trust trust = {}, std::vector<ByteString> known = {})
        : CmpResponseBase("PRevocationResProcess", store), m_trust(std::move(trust)), m_known(std::move(known)) {}

    /// The first status that is not 0 makes it a refusal, which is not verified. 1, 4 to 6: malformed; 2: not our
    /// nonce, or none; 3: another body; 7: a grant without protection; 8: a grant that no trusted certificate's key
    /// verifies.
    int processRP(ByteView der);

    /// The certificate whose key verified a grant.
    ByteString m_bsCaCert;

private:
    int checkProtection(RPKIMessage& message);

    Trust m_trust;
    std::vector<ByteString> m_known;
};

}  // namespace Halyard
