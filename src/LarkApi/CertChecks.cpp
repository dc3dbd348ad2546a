/*
 * Answers what exports need to know about a certificate or private key around a signing or
 * encryption: whether the key usage fits, which hash to use, whether key and certificate belong
 * together, and how to explain a signing that failed. The checks store their failure through
 * ApiCall and return its status, so a caller can pass a nonzero result straight on. chooseHash
 * prefers the handle's setting and falls back on the certificate's signature algorithm.
 */
#include "LarkApi/CertChecks.h"

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/keys/RPrivateKeyInfo.h"
#include "LarkApi/crypt/Options.h"
#include "NvCrypto/AlgorithmCodes.h"
#include "NvProcess/cert/KeyUsage.h"
#include "NvProcess/cert/PCertUtil.h"
#include "NvProcess/cert/PCertUtil2.h"
#include "NvProcess/keys/KeyOperations.h"
#include "NvProcess/keys/PCryptUtil.h"
#include "Util/Format.h"

namespace Halyard {
namespace {

/// The signature algorithms whose hash is taken over for new messages; MD5 is not among them.
constexpr struct {
    const char* oid;
    int hash;
} kSignatureHashes[] = {
    {oid::kSha1WithRsaEncryption, alg::kSha1},
    {oid::kEcdsaWithSha1, alg::kSha1},
    {oid::kKcdsa1WithSha1, alg::kSha1},
    {oid::kSha256WithRsaEncryption, alg::kSha256},
    {oid::kEcdsaWithSha256, alg::kSha256},
    {oid::kKcdsa1WithSha256, alg::kSha256},
    {oid::kSha512WithRsaEncryption, alg::kSha512},
    {oid::kKcdsa1WithHas160, alg::kHas160},
};

}  // namespace

// The certificate is parsed and its key usage read even for CertPurpose::Any, so an unreadable one
// fails for every purpose. An empty `usage` means the reading failed, not that the certificate
// lacks the extension.
int checkCertKeyUsage(ApiCall& call, CertPurpose purpose, ByteView cert) {
    PCertUtil reader;
    if (reader.parseCertificate(cert) != 0) return call.fail(LARK_ERR_BAD_CERT);
    const std::optional<KeyUsage> usage = reader.getKeyUsage();
    if (!usage) return call.failCore(LARK_ERR_BAD_CERT, reader);

    using namespace keyUsage;
    if (purpose == CertPurpose::Signing && !usage->allowsAny(kDigitalSignature)) {
        return call.fail(LARK_ERR_NOT_SIGNING_CERT);
    }
    // Either bit is enough: a certificate with only keyAgreement passes here, while one with only
    // digitalSignature is refused.
    if (purpose == CertPurpose::Encryption && !usage->allowsAny(kKeyEncipherment | kKeyAgreement)) {
        return call.fail(LARK_ERR_NOT_ENCRYPTION_CERT);
    }
    return LARK_OK;
}

int hashAlgFromSigAlg(ApiCall& call, ByteView cert, int& hash) {
    if (cert.empty()) {
        hash = LARK_HASH_SHA1;
        return LARK_OK;
    }
    PCertUtil2 reader;
    const ByteView algorithm = reader.getSignatureAlgorithm(cert);
    if (reader.status() != 0) return call.failCore(LARK_ERR_BAD_CERT, reader);

    for (const auto& known : kSignatureHashes) {
        if (algorithm != known.oid) continue;
        hash = known.hash;
        return LARK_OK;
    }
    // Reached by a certificate that reads well but whose algorithm is not in the table, such as
    // one signed with MD5. `hash` is left untouched.
    return call.fail(LARK_ERR_UNSUPPORTED_HASH);
}

int chooseHash(ApiCall& call, ByteView cert, int& hash) {
    const std::optional<int> chosen = chosenHash(call.ctx);
    if (!chosen) return hashAlgFromSigAlg(call, cert, hash);
    hash = *chosen;
    return LARK_OK;
}

// Reads the key again only to word the message. `key` stays empty when the structure or its
// algorithm cannot be read, or when untakenKey has nothing to name; then the text is `otherwise`,
// or the PEM hint if the key was given as PEM.
int failSigning(ApiCall& call, int status, ByteView privateKeyInfo, Cause cause, Message otherwise) {
    RPrivateKeyInfo info;
    std::string key;
    if (info.fromASN1Object(privateKeyInfo, Copy::No) == 0) {
        RAlgorithmIdentifier& algorithm = info.m_privateKeyAlgorithm;
        const KeyFields fields{algorithm.getAlgorithm(), algorithm.getParameters(), info.getPrivateKey()};
        // Tested after the getters have run, so that fields from an algorithm that failed to read
        // are not used to name the key.
        if (algorithm.status() == 0) key = KeyOperations::untakenKey(fields, true);
    }
    if (key.empty()) return call.failCore(status, derExpected(privateKeyInfo, otherwise), cause);
    return call.failCore(
        status,
        formatText("서명키(%s)는 지원하지 않는 알고리즘 또는 크기입니다. RSA와 KCDSA의 1024, 2048비트 키로만 "
                   "서명할 수 있습니다.",
                   key.c_str()),
        cause);
}

int refuseForeignKey(ApiCall& call, ByteView cert, ByteView privateKeyInfo) {
    PCryptUtil pair;
    // A certificate whose key does not read to its end pairs with no private key: what it signs nobody verifies.
    const int result = pair.verifyKeyPairsWithCert(cert, privateKeyInfo);
    // Only these two results refuse. Other failures pass as LARK_OK, so that result means "not
    // shown to be foreign", not "proven to match".
    if (result != PCryptUtil::kForeignKey && result != PCryptUtil::kUnreadablePublicKey) return LARK_OK;
    return call.failCore(LARK_ERR_KEY_PAIR_MISMATCH, "개인키가 인증서의 공개키와 쌍을 이루지 않습니다.", pair);
}

}  // namespace Halyard
