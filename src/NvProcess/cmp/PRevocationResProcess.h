#pragma once

#include "NvProcess/cmp/CmpResponseBase.h"

namespace Halyard {

/// Reads the answer to an rr. A grant deletes keys on a token, so it counts, and so does a refusal, only when it
/// answers our rr and is signed by the key of a certificate that the caller trusts to speak for the authority: one that
/// the rp carries among its extraCerts, or one of those that the caller knows already.
class PRevocationResProcess : public CmpResponseBase {
public:
    /// The steps of an answer that has no protection, and of one that no trusted certificate's key verifies.
    static constexpr int kUnprotected = 7;
    static constexpr int kUnverified = 8;

    explicit PRevocationResProcess(PCMPCodeBase& store, Trust trust = {}, std::vector<ByteString> known = {})
        : CmpResponseBase("PRevocationResProcess", store), m_trust(std::move(trust)), m_known(std::move(known)) {}

    /// The first status that is not 0 makes it a refusal, and so does an error message. 1, 4 to 6: malformed; 2: not
    /// our nonce, or none; 3: another body; 7: without protection; 8: no trusted certificate's key verifies it.
    int processRP(ByteView der);

    /// One for each status of the rp, in its order; none for an error message.
    std::vector<int> m_statuses;

    /// The certificate whose key verified the answer.
    ByteString m_bsCaCert;

private:
    Trust m_trust;
    std::vector<ByteString> m_known;
};

}  // namespace Halyard
