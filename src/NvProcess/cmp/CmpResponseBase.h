#pragma once

#include <functional>
#include <vector>

#include "NvProcess/cmp/PCMPCodeBase.h"

namespace Halyard {

struct ProtectionKey;
class RCertOrEncCert;
class RCertifiedKeyPair;
class RPKIHeader;
class RPKIMessage;
class RPKIStatusInfo;

/// What the response processors share. Each returns 0 for an answer that it could read, even a refusal: only with
/// m_nPKIStatus 0 as well was the request granted. A refusal delivers nothing; in a renewal and a revocation it is
/// verified like a grant.
class CmpResponseBase : public ProcessBase {
public:
    /// Whether a certificate speaks for the authority, by the caller's own evidence alone.
    using Trust = std::function<bool(ByteView cert)>;
    /// The most extraCerts of an answer that are looked at for its signer: an answer with more is refused unsearched.
    static constexpr size_t kMaxExtraCerts = 16;

    int m_nPKIStatus = 0;
    /// Our own words, then for a refusal the authority's, in the encoding that it chose.
    ByteString m_bsStatusText;

protected:
    static constexpr char kIssued[] = "Issuing certificate is succeed.";

    /// The cipher of an EncryptedValue, unless the CA code says otherwise.
    static constexpr CipherCodes kUsualCipher{alg::kDes, mode::kOfb};

    CmpResponseBase(const char* className, PCMPCodeBase& store) : ProcessBase(className), m_store(store) {}

    /// Decodes an answer that has to repeat both nonces of the exchange: steps 1 to 5.
    int readAnswer(ByteView der, RPKIMessage& message, Site site = {});
    /// Keeps the authority's nonce, if the header carries one.
    void takeSenderNonce(const RPKIHeader& header);
    /// Whether the header carries a recipNonce that is not ours.
    bool answersAnother(const RPKIHeader& header) const;
    /// Takes the status and, when it is a refusal, its texts after `introduction`.
    bool isRefusal(RPKIStatusInfo& status, ByteView introduction);
    /// Reads an error message (RFC 4210, 5.3.21) as a refusal, whatever status it claims: anyone can send one, so it
    /// must never pass for a grant. Fails at `step` when it is malformed.
    int readRefusal(ByteView content, ByteView introduction, int step, Site site = {});
    /// The message's extraCerts.
    static std::vector<ByteString> extraCertsOf(const RPKIMessage& message);
    int requireProtection(RPKIMessage& message, const ProtectionKey& key, int missingStep, int wrongStep,
                          Site site = {});
    /// Requires protection under the key of a certificate that `trust` accepts, one of the message's extraCerts, of
    /// which there are at most kMaxExtraCerts, or of `known`, and names it in `signer`.
    int requireTrustedSignature(RPKIMessage& message, const Trust& trust, const std::vector<ByteString>& known,
                                int missingStep, int wrongStep, ByteString& signer, Site site = {});

    /// Decrypts the KM key that the authority encrypted to our signing key. Fails at `missingStep` when there is none,
    /// and two steps on when it does not decrypt.
    int decryptKmKey(RCertifiedKeyPair& pair, ByteString& key, int missingStep, Site site = {});
    /// Stores the KM certificate, which may be encrypted to the KM key in the store.
    int storeKmCert(RCertOrEncCert& cert, const CipherCodes& cipher, int step, Site site = {});

    PCMPCodeBase& m_store;
};

}  // namespace Halyard
