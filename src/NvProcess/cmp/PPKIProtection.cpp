/*
 * Computes the protection of a CMP message and checks it on receipt, both over the octets that
 * RProtectedPart encodes from the message. Each direction starts with readMessage, which yields
 * those octets and tells from the header's protectionAlg whether a MAC or a signature is meant.
 * When checking, the caller's ProtectionKey has to agree with that kind before any cryptography
 * runs. Both directions get their MAC key from deriveMacKey, so that equal parameters and secrets
 * lead to the same key. Methods return 0 or the number of the step that failed.
 */
#include "NvProcess/cmp/PPKIProtection.h"

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/cmp/RPBMParameter.h"
#include "ASN1Pkix/cmp/RProtectedPart.h"
#include "NvCrypto/NvHash.h"
#include "NvCrypto/NvMac.h"
#include "NvProcess/cert/PAlgorithmUtil.h"
#include "NvProcess/containers/IterationCount.h"
#include "NvProcess/keys/PPrivateKey.h"
#include "NvProcess/keys/PPublicKey.h"
#include "Util/Deployment.h"
#include "Util/Format.h"

namespace Halyard {

namespace {

// The hash is cut to this length whichever hash and MAC the parameters name: of SHA-1's 20 octets
// the first 8 become the key and 12 are dropped.
constexpr size_t kMacKeyLength = 8;

}  // namespace

// The header, its protectionAlg included, has to be final before the call: the algorithm picks the
// branch here and is itself among the protected octets. A later change to header or body would no
// longer match the protection.
int PPKIProtection::genPKIProtection(RPKIMessage& message, ByteView secretOrKey, ByteView signerCert) {
    enter();
    ByteString protectedBytes, protection;
    bool isMac = false;
    if (const int step = readMessage(message, protectedBytes, isMac)) return step;

    RAlgorithmIdentifier& algorithm = message.m_header.m_protectionAlg;
    if (isMac) {
        MacKey key;
        if (const int step = deriveMacKey(algorithm, secretOrKey, key)) return step;
        NvMac mac;
        if (mac.GenerateMAC(key.algorithm, key.key, protectedBytes, protection) != 0) {
            return fail(9, "mac.GenerateMAC()", mac);
        }
    } else {
        PAlgorithmUtil algUtil;
        SignatureScheme scheme;
        // Only the hash is taken from the identifier; the scheme's other members keep their
        // defaults when signing.
        if (algUtil.getHashAlgFromSignAlg(algorithm, scheme.hash) != 0) return fail(10, "algUtil", algUtil);
        PPrivateKey privateKey;
        const auto signer = PublicKeySource::certificate(signerCert);
        if (privateKey.genSignature(secretOrKey, scheme, protectedBytes, protection, signer) != 0) {
            return fail(11, "privateKey", privateKey);
        }
    }
    // Reached only on success, so a failed call leaves the message's protection as it was.
    message.setProtection(protection);
    return 0;
}

int PPKIProtection::verifyPKIProtection(RPKIMessage& message, const ProtectionKey& key) {
    enter();
    ByteString protectedBytes;
    bool isMac = false;
    if (const int step = readMessage(message, protectedBytes, isMac)) return step;
    // A MAC and a signature are whole octets (RFC 4210, 5.1.3): a count of unused bits would let the verifier take a
    // value that the bits do not hold.
    if (message.m_protection.unusedBits() != 0) {
        // The key's kind has not been compared yet, so the number follows what the message claims:
        // 10 for a MAC, 12 for anything else.
        return fail(isMac ? 10 : 12, isMac ? "mac" : "publicKey", "The protection has unused bits.");
    }

    // A secret given for a signed message ends at 10, a public key given for a MAC at 12. Empty
    // material is refused here too, before a key is derived or parsed.
    if (key.isSecret) {
        if (!isMac) return fail(10, "mac", "The protection is not a password based MAC.");
        if (key.material.empty()) return fail(10, "mac", "The shared secret does not exist.");
        return verifyMac(message, protectedBytes, key.material);
    }
    if (isMac) return fail(12, "publicKey", "The protection is not a signature.");
    if (key.material.empty()) return fail(12, "publicKey", "The public key does not exist.");
    return verifySignature(message, protectedBytes, key.material);
}

int PPKIProtection::readMessage(RPKIMessage& message, ByteString& protectedBytes, bool& isMac) {
    RProtectedPart part(message);
    protectedBytes = part.takeASN1Object();
    // The record's steps are ours: 1 for the header, 2 for the body.
    if (part.status() != 0) return fail(part.status(), "protectedPart", part);

    RAlgorithmIdentifier& algorithm = message.m_header.m_protectionAlg;
    // Anything but the password-based MAC counts as a signature at this point; an algorithm that
    // is none is found out later, at step 10 when signing and 11 when checking. The status is
    // asked after getAlgorithm(), since reading the identifier is what can fail.
    isMac = algorithm.getAlgorithm() == oid::kPasswordBasedMac;
    return algorithm.status() == 0 ? 0 : fail(4, "pProtectionAlg", algorithm);
}

// The key is the start of an iterated hash over salt and secret. Without parameters in the
// identifier the defaults apply: the deployment's salt, SHA-1, kIterationCount rounds and DES-MAC.
// With parameters, all four values come from the message.
int PPKIProtection::deriveMacKey(RAlgorithmIdentifier& protectionAlg, ByteView secret, MacKey& derived) {
    ByteView salt = deployment::kDefaultPbmSalt;
    int owf = alg::kSha1;
    int iterations = kIterationCount;
    derived.algorithm = alg::kDesMac;

    // Declared outside the block because `salt` may come to view its octets, which have to live
    // until the hash is computed below.
    RPBMParameter parameters;
    if (protectionAlg.has(RAlgorithmIdentifier::kHasParameters)) {
        if (parameters.fromASN1Object(protectionAlg.getParameters(), Copy::No) != 0) {
            return fail(5, "pbmParam", parameters);
        }
        salt = parameters.m_salt.getValue();
        // Without a round of the hash, the key would be the start of the sender's own salt.
        iterations = iterationCountOf(parameters.m_iterationCount);
        // The bounds are checked before any hashing, which limits the work that a message can ask
        // for: 1 and 100000 pass, 0 and 100001 end at step 5.
        if (iterations < 1 || iterations > kMaxIterations) {
            return fail(5, "pbmParam", formatText(kBadIterationCount, iterations));
        }
        PAlgorithmUtil algUtil;
        if (algUtil.oid2code(parameters.m_owf.getAlgorithm(), owf) != 0) return fail(6, "algUtil", algUtil);
        if (algUtil.oid2code(parameters.m_mac.getAlgorithm(), derived.algorithm) != 0) {
            return fail(7, "algUtil", algUtil);
        }
    }

    NvHash hash;
    ByteString baseKey;
    if (hash.DigestData(owf, ByteString::concat({salt, secret}), baseKey, iterations) != 0) {
        return fail(8, "hash.DigestData()", hash);
    }
    // Needs a digest of at least kMacKeyLength octets.
    derived.key = baseKey.view().first(kMacKeyLength);
    return 0;
}

int PPKIProtection::verifyMac(RPKIMessage& message, ByteView protectedBytes, ByteView secret) {
    MacKey key;
    if (const int step = deriveMacKey(message.m_header.m_protectionAlg, secret, key)) return step;
    const ByteView protection = message.getProtection();
    // getProtection() leaves a read failure in the message's status, so that is asked before the
    // octets are compared.
    if (message.status() != 0) return fail(9, "pPKIMessage", message);
    NvMac mac;
    return mac.VerifyMAC(key.algorithm, key.key, protectedBytes, protection) == 0 ? 0 : fail(10, "mac", mac);
}

// The scheme comes from the message, the key from the caller. Step 11 means that the scheme could
// not be read, 12 that the key or the signature did not hold. The caller has already ruled out
// unused bits, so the protection is taken as whole octets.
int PPKIProtection::verifySignature(RPKIMessage& message, ByteView protectedBytes, ByteView publicKeyInfo) {
    PAlgorithmUtil algUtil;
    SignatureScheme scheme;
    if (algUtil.getSignatureScheme(message.m_header.m_protectionAlg, scheme) != 0) {
        return fail(11, "algUtil", algUtil);
    }
    PPublicKey publicKey;
    const int result = publicKey.verifySignature(publicKeyInfo, protectedBytes, message.getProtection(), scheme);
    return result == 0 ? 0 : fail(12, "publicKey", publicKey);
}

}  // namespace Halyard
