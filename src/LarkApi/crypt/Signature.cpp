/*
 * Signs and verifies along two paths, between which readContent decides. A digest made by the
 * caller, or a block without a hash, is wrapped by makeSignedBlock and goes through the bare RSA
 * operation of the key classes, so the key must be RSA. A message goes whole to the toolkit,
 * together with the hash code and the handle's PSS choice. For a digest, verification recovers the
 * block from the signature and compares it with the one that signing would have built.
 */
#include <utility>

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/ApiCall.h"
#include "LarkApi/CertChecks.h"
#include "LarkApi/crypt/Options.h"
#include "LarkApi/crypt/PublicKeyArgument.h"
#include "NvCrypto/NvHash.h"
#include "NvProcess/cert/PCertUtil2.h"
#include "NvProcess/keys/PPrivateKey.h"
#include "NvProcess/keys/PPrivateKeyUtil.h"
#include "NvProcess/keys/PPublicKey.h"
#include "lark/crypt.h"

using namespace Halyard;

namespace {

/// What is signed or verified.
struct Content {
    ByteView bytes;
    int hash;     ///< the toolkit's code, or 0
    bool hashed;  ///< the bytes are a digest or, without a hash, the whole block: RSA takes them as they are
};

std::optional<Content> readContent(unsigned hashAlg, ByteView bytes) {
    // The mask takes off flags such as LARK_HASH_PREHASHED, which would disturb the lookup. An
    // unknown code gives no Content, while a code that maps to 0 is valid and means that no hash
    // is named.
    const std::optional<int> hash = toolkitHashOf(static_cast<int>(hashAlg & kHashCodeMask));
    if (!hash) return std::nullopt;
    // A SHA-256 code alone gives hashed = false, and with LARK_HASH_PREHASHED it gives true.
    // Without a hash it is true even when the flag is missing.
    return Content{bytes, *hash, *hash == 0 || (hashAlg & LARK_HASH_PREHASHED) != 0};
}

int requireRsa(ApiCall& call, const char* kind, const ByteString& algorithm) {
    call.info().print("%s algorithm = %s", kind, algorithm.c_str());
    // The block path is made for RSA, so a key of another algorithm gets its own error here
    // instead of failing inside the RSA operation.
    return algorithm == oid::kRsaEncryption ? LARK_OK : call.fail(LARK_ERR_NOT_RSA_KEY);
}

int checkRsaPrivateKey(ApiCall& call, ByteView der) {
    PPrivateKeyUtil key;
    if (key.parsePriKeyInfo(der) != 0) return call.failCore(LARK_ERR_BAD_PRIVATE_KEY, derExpected(der), key);
    return requireRsa(call, "PrivateKey", key.m_bsAlgorithm);
}

int checkRsaPublicKey(ApiCall& call, ByteView der) {
    // Follows the rule of publicKeyArgument: key info is tried first, and what does not parse is
    // taken for a certificate. Input that is neither therefore reports LARK_ERR_BAD_CERT.
    if (PPublicKeyUtil key; key.parsePubKeyInfo(der) == 0) return requireRsa(call, "PublicKey", key.m_algOid);
    PCertUtil2 cert;
    const ByteString& algorithm = cert.getPublicKeyAlgorithm(der);
    // The getter returns the OID and not a result code, so the status has to be read before the
    // OID is used.
    if (cert.status() != 0) return call.failCore(LARK_ERR_BAD_CERT, cert);
    return requireRsa(call, "PublicKey", algorithm);
}

/// What RSA pads and signs for a hashed content (RFC 8017, 9.2). `failure` is for a digest of the wrong length.
int makeSignedBlock(ApiCall& call, const Content& content, int failure, ByteString& block) {
    if (content.hash == 0) {
        // Without a hash there is no DigestInfo to build and no length to compare: the caller's
        // bytes are the block.
        block = content.bytes;
        return LARK_OK;
    }
    if (content.hash == alg::kHas160) return call.fail(LARK_ERR_UNSUPPORTED_HASH);
    // A SHA-256 digest must have 32 octets. One of 20 is refused with LARK_ERR_SIGN when signing
    // and with LARK_ERR_BAD_SIGNATURE when verifying, since a digest of the wrong length cannot
    // match any signature.
    if (content.bytes.size() != NvHash::digestLength(content.hash)) return call.fail(failure);

    block = encodeDigestInfo(content.hash, content.bytes);
    return LARK_OK;
}

int signHashed(ApiCall& call, ByteView privateKey, const Content& content, ByteString& signature) {
    if (const int status = checkRsaPrivateKey(call, privateKey)) return status;
    ByteString block;
    if (const int status = makeSignedBlock(call, content, LARK_ERR_SIGN, block)) return status;

    PPrivateKey signer;
    // PPrivateKey::encrypt applies the private key to the prepared block. The handle's PSS option
    // is not consulted on this path, neither here nor in verifyHashed.
    return signer.encrypt(privateKey, block, signature) == 0 ? LARK_OK : call.failCore(LARK_ERR_SIGN, signer);
}

// The algorithm is not restricted to RSA here. The public key is passed along as key info or
// certificate, and LARK_CRYPT_Sign does not insist on one.
int signMessage(ApiCall& call, ByteView privateKey, ByteView publicKey, const Content& content, ByteString& signature) {
    PPrivateKey signer;
    const SignatureScheme scheme{content.hash, usesPss(call.ctx)};
    const int result = signer.genSignature(privateKey, scheme, content.bytes, signature, publicKeyArgument(publicKey));
    return result == 0 ? LARK_OK : failSigning(call, LARK_ERR_SIGN, privateKey, signer);
}

int verifyHashed(ApiCall& call, PublicKeySource key, const Content& content, ByteView signature) {
    if (const int status = checkRsaPublicKey(call, key.der)) return status;
    ByteString expected, found;
    // Built before the signature is opened, so an unsupported hash or a digest of the wrong length
    // ends the call without an RSA operation.
    if (const int status = makeSignedBlock(call, content, LARK_ERR_BAD_SIGNATURE, expected)) return status;

    PPublicKey verifier;
    const int result = key.isCertificate ? verifier.decryptWithCert(key.der, signature, found)
                                         : verifier.decrypt(key.der, signature, found);
    if (result != 0) return call.failCore(LARK_ERR_BAD_SIGNATURE, verifier);
    // The whole block is compared, and `found` is not parsed. A DigestInfo that is encoded
    // differently or followed by extra octets therefore fails, even if it holds the right digest.
    return found == expected ? LARK_OK : call.fail(LARK_ERR_BAD_SIGNATURE);
}

int verifyMessage(ApiCall& call, PublicKeySource key, const Content& content, ByteView signature) {
    PPublicKey verifier;
    // PSS or not comes from the handle as it is set now, so it must be set as it was for signing.
    const SignatureScheme scheme{content.hash, usesPss(call.ctx)};
    const int result = key.isCertificate ? verifier.verifySignatureWithCert(key.der, content.bytes, signature, scheme)
                                         : verifier.verifySignature(key.der, content.bytes, signature, scheme);
    return result == 0 ? LARK_OK : call.failCore(LARK_ERR_BAD_SIGNATURE, verifier);
}

}  // namespace

int LARK_CRYPT_Sign(LarkApiContext* ctx, const LarkBinStr* publicKey, const LarkBinStr* privateKey,
                    unsigned int hashAlg, const LarkBinStr* content, LarkBinStr* pSignature) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(privateKey)) return call.badArgument(msg::kNeedSigningKey);
        if (!pSignature) return call.nullPointer("pSignature");
        logData(call.info(), "(IN) PublicKey", view(publicKey));
        logData(call.info(), "(IN) Content", view(content));
        call.info().print("(IN) HashAlg = 0x%08X", hashAlg);
        const std::optional<Content> input = readContent(hashAlg, view(content));
        if (!input) return call.fail(LARK_ERR_UNSUPPORTED_HASH);

        ByteString signature;
        const int status = input->hashed ? signHashed(call, view(privateKey), *input, signature)
                                         : signMessage(call, view(privateKey), view(publicKey), *input, signature);
        // `signature` is a local until this point, so a failure leaves pSignature unwritten by
        // this function.
        if (status != LARK_OK) return status;
        return call.deliver(std::move(signature), pSignature, "signature", "(OUT) Signature");
    });
}

int LARK_CRYPT_Verify(LarkApiContext* ctx, const LarkBinStr* publicKey, unsigned int hashAlg, const LarkBinStr* content,
                      const LarkBinStr* signature) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(publicKey)) return call.badArgument(msg::kNeedPublicKey);
        if (isAbsent(signature)) return call.badArgument(msg::kNeedSignature);
        call.info().print("(IN) HashAlg = 0x%08X", hashAlg);
        logData(call.info(), "(IN) PublicKey", view(publicKey));
        logData(call.info(), "(IN) Content", view(content));
        logData(call.info(), "(IN) Signature", view(signature));
        const std::optional<Content> input = readContent(hashAlg, view(content));
        if (!input) return call.fail(LARK_ERR_UNSUPPORTED_HASH);

        // Classified once, and the result travels with the bytes, so that both paths read the
        // argument the same way.
        const PublicKeySource key = publicKeyArgument(view(publicKey));
        return input->hashed ? verifyHashed(call, key, *input, view(signature))
                             : verifyMessage(call, key, *input, view(signature));
    });
}
