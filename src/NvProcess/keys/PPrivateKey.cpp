/*
 * Signs, decrypts and checks with a private key held as a PrivateKeyInfo. Operations that use the
 * key start in readKey, which splits it into algorithm, parameters and key; GetPrivateKeyAlgorithm
 * then turns these into an EngineKey, an engine code with the key in the engine's encoding, and
 * the engine does the arithmetic. KCDSA needs the public value as well, fetched from a certificate
 * or a SubjectPublicKeyInfo. The derivation of the decoy secret and the soundness test work on the
 * parsed key and need no EngineKey.
 */
#include "NvProcess/keys/PPrivateKey.h"

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/keys/RDSAPrivateKey.h"
#include "ASN1Pkix/keys/RKCDSAParameters.h"
#include "ASN1Pkix/keys/RPrivateKeyInfo.h"
#include "ASN1Pkix/keys/RRSAPrivateKey.h"
#include "ASN1Pkix/x509/RAttribute.h"
#include "ASN1Pkix/x509/RCertificate.h"
#include "NvCrypto/NvEncrypt.h"
#include "NvCrypto/NvHash.h"
#include "NvCrypto/NvMac.h"
#include "NvCrypto/NvSign.h"
#include "Util/Format.h"

namespace Halyard {

// An RSA key signs without `publicKey`; a KCDSA key without it gives 3. Failures 3 to 7 come from
// readPublicValue, which shares this method's numbering, while those of GetPrivateKeyAlgorithm are
// wrapped as 9.
int PPrivateKey::genSignature(ByteView privateKeyInfo, SignatureScheme scheme, ByteView data, ByteString& signature,
                              std::optional<PublicKeySource> publicKey) {
    enter();
    RPrivateKeyInfo info;
    KeyFields fields;
    if (const int site = readKey(privateKeyInfo, info, fields, 2)) return site;

    ByteString publicValue;
    if (isKcdsaKey(fields.algorithm) || fields.algorithm == oid::kDsa) {
        if (const int site = readPublicValue(publicKey, publicValue)) return site;
    }

    EngineKey key;
    if (GetPrivateKeyAlgorithm(fields, scheme.hash, publicValue, key) != 0) return fail(9, "this", *this);
    if (const int site = selectRsaSignature(scheme, key, 10)) return site;

    NvSign sign;
    if (sign.SignData(key.code, key.der, data, signature) != 0) return fail(11, "sign.SignData()", sign);
    return 0;
}

// Puts the private key and the public value from `publicKey` into one engine key and lets the
// engine judge whether they belong together. Whatever makes CheckKeyPair fail is reported as
// kPairMismatch; trouble in reading either side has other numbers.
int PPrivateKey::checkPublicValue(ByteView privateKeyInfo, PublicKeySource publicKey) {
    enter();
    RPrivateKeyInfo info;
    KeyFields fields;
    if (const int site = readKey(privateKeyInfo, info, fields, 2)) return site;
    if (!isKcdsaKey(fields.algorithm)) return fail(9, "bsPrivateKeyAlgorithm", "The key is not a KCDSA key.");
    ByteString publicValue;
    if (const int site = readPublicValue(publicKey, publicValue)) return site;

    // Every size of KCDSA key signs with SHA-1, so that hash picks an engine code for any of them.
    EngineKey key;
    if (GetPrivateKeyAlgorithm(fields, alg::kSha1, publicValue, key) != 0) return fail(9, "this", *this);
    NvSign check;
    return check.CheckKeyPair(key.code, key.der) == 0 ? 0 : fail(kPairMismatch, "check", check);
}

int PPrivateKey::encrypt(ByteView privateKeyInfo, ByteView data, ByteString& output) {
    enter();
    RPrivateKeyInfo info;
    KeyFields fields;
    if (const int site = readKey(privateKeyInfo, info, fields, 1)) return site;
    // Testing for RSA here gives other algorithms a failure of their own, and lets the call below
    // do without a hash and a public value, which only KCDSA keys need.
    if (fields.algorithm != oid::kRsaEncryption) {
        return fail(2, "pAlgorithmId", "The privateKey encryption only supported for RSA key.");
    }

    EngineKey key;
    if (GetPrivateKeyAlgorithm(fields, 0, {}, key) != 0) return fail(3, "this", *this);
    if (NvEncrypt().EncryptData_Asym(key.code, mode::kPrivateKey, key.der, data, output) != 0) {
        return fail(4, "encrypt.EncryptData", "Data encryption is failed.");
    }
    return 0;
}

// The common first half of decrypt and decryptBlock. It does not call enter(), since both have
// done so, and its numbers count as theirs. `key` is ready for use only after a return of 0.
int PPrivateKey::decryptionKey(ByteView privateKeyInfo, ByteView ciphertext, EncryptionScheme scheme, EngineKey& key) {
    if (ciphertext.empty()) return fail(1, "bsData", "Data length error");
    RPrivateKeyInfo info;
    KeyFields fields;
    if (const int site = readKey(privateKeyInfo, info, fields, 3)) return site;
    // With no public value passed, mapKcdsaKey cannot succeed, so a KCDSA key is turned away here
    // with 4 and only RSA keys reach the padding choice.
    if (GetPrivateKeyAlgorithm(fields, 0, {}, key) != 0) return fail(4, "this", *this);
    return selectRsaPadding(scheme, key);
}

int PPrivateKey::decrypt(ByteView privateKeyInfo, ByteView ciphertext, ByteString& plaintext, EncryptionScheme scheme) {
    enter();
    EngineKey key;
    if (const int site = decryptionKey(privateKeyInfo, ciphertext, scheme, key)) return site;
    NvEncrypt cipher;
    if (cipher.DecryptData_Asym(key.code, mode::kPrivateKey, key.der, ciphertext, plaintext) != 0) {
        return fail(kDecryptionFailed, "encrypt", cipher);
    }
    return 0;
}

// Differs from decrypt in the engine call, DecryptBlock_Asym, and in reporting that call's failure
// as 4 instead of kDecryptionFailed.
int PPrivateKey::decryptBlock(ByteView privateKeyInfo, ByteView ciphertext, ByteString& plaintext,
                              EncryptionScheme scheme) {
    enter();
    EngineKey key;
    if (const int site = decryptionKey(privateKeyInfo, ciphertext, scheme, key)) return site;
    NvEncrypt cipher;
    return cipher.DecryptBlock_Asym(key.code, key.der, ciphertext, plaintext) == 0 ? 0 : fail(4, "encrypt", cipher);
}

// Nothing random goes in, so a given RSA key yields the same secret at every call, with no need to
// store it.
int PPrivateKey::decoySecret(ByteView privateKeyInfo, ByteString& secret) {
    enter();
    RPrivateKeyInfo info;
    KeyFields fields;
    if (const int site = readKey(privateKeyInfo, info, fields, 1)) return site;
    RRSAPrivateKey rsa;
    if (fields.algorithm != oid::kRsaEncryption || rsa.fromASN1Object(fields.key, Copy::No) != 0) {
        return fail(2, "rsaPrivateKey", "Only an RSA key opens key blocks.");
    }
    // From the primes, which every encoding of the key has alike (d may be written as any d + k lambda(n), and the
    // primes in either order), so the xor of their digests. DER gives each prime one form.
    const ByteView p = rsa.getPrime1();
    const ByteView q = rsa.getPrime2();
    ByteString pHash;
    ByteString qHash;
    // The tests run from left to right and stop at the first that fails, so neither prime is
    // hashed unless both were read and are non-empty.
    if (rsa.status() != 0 || p.empty() || q.empty() || NvHash().DigestData(alg::kSha256, p, pHash) != 0 ||
        NvHash().DigestData(alg::kSha256, q, qHash) != 0 || pHash.size() != qHash.size()) {
        return fail(2, "rsaPrivateKey", "The secret could not be derived.");
    }
    // Xor does not depend on order: digest octets 5A and 3C give 66 whichever prime comes first.
    // The sizes were compared above, which keeps the index within both digests.
    for (size_t i = 0; i < pHash.size(); ++i) pHash[i] ^= qHash[i];
    if (NvMac().GenerateMAC(alg::kHmacSha256, pHash, ByteView(kDecoyLabel), secret) != 0)
        return fail(2, "rsaPrivateKey", "The secret could not be derived.");
    return 0;
}

namespace {

/// Whether `der` is one element that `record` reads and writes back octet for octet: DER, with no component passed
/// over as a later version's and none left unread.
bool writesBackAs(ASN1Value&& record, ByteView der) {
    // BER can write a length of 5 as 05 or as 81 05, but DER allows only the first. A key using
    // the longer form therefore does not compare equal to its re-encoding, even if it can be read.
    return record.fromWholeASN1Object(der, Copy::No) == 0 && record.toASN1Object() == der;
}

}  // namespace

// Answers with a bool alone and records no failure. The encoding is judged first, then the
// numbers, by the engine's test for the key's algorithm; an algorithm other than RSA and KCDSA
// counts as not sound.
bool PPrivateKey::isSound(ByteView privateKeyInfo) {
    // Every octet is read: a key whose parts agree followed by anything that goes unread, components after the
    // attributes, an attribute that is not one, would let a spliced block through whenever its padding is good.
    if (!writesBackAs(RPrivateKeyInfo(), privateKeyInfo)) return false;
    // writesBackAs read the key into a temporary that is gone by now, so it is parsed again to
    // reach its parts.
    RPrivateKeyInfo info;
    if (info.fromASN1Object(privateKeyInfo, Copy::No) != 0) return false;
    for (const ByteView attribute : info.m_attributes) {
        if (!writesBackAs(RAttribute(), attribute)) return false;
    }
    RAlgorithmIdentifier& algorithm = info.m_privateKeyAlgorithm;
    const ByteString& name = algorithm.getAlgorithm();
    if (algorithm.status() != 0) return false;
    if (name == oid::kRsaEncryption) return NvSign::isSoundRsaKey(info.getPrivateKey());
    if (!isKcdsaKey(name)) return false;
    // KCDSAParameters, which may carry j and the validation parameters after p, q and g.
    RKCDSAParameters domain;
    if (domain.fromASN1Object(algorithm.getParameters(), Copy::No) != 0) return false;
    // Each getter's view lasts until the next one.
    const ByteString p(domain.getP());
    const ByteString q(domain.getQ());
    const ByteString g(domain.getG());
    // One look at status() after the last getter covers p, q and g, and it has to come before the
    // engine is given them.
    return domain.status() == 0 && NvSign::isSoundKcdsaKey({p, q, g}, info.getPrivateKey());
}

// Opens its own scope, so the numbers of mapRsaKey and mapKcdsaKey are its own and callers wrap
// them in one of theirs. An RSA key ignores `hash` and `publicValue`.
int PPrivateKey::GetPrivateKeyAlgorithm(const KeyFields& fields, int hash, std::optional<ByteView> publicValue,
                                        EngineKey& key) {
    const MethodScope scope(*this);
    if (fields.algorithm == oid::kRsaEncryption) return mapRsaKey(fields.key, key);
    if (isKcdsaKey(fields.algorithm)) return mapKcdsaKey(fields, hash, publicValue, key);
    return fail(37, "bsPrivateKeyAlgorithm",
                ByteString::concat({"bsPrivateKeyAlgorithm(", fields.algorithm, ") is unknwon algorithm."}));
}

// `algorithmSite` is the caller's number for an unreadable algorithm identifier: 2 when signing, 3
// when decrypting, 1 in encrypt and decoySecret. Keep `info` in scope for as long as `fields` is
// used, as the callers here do.
int PPrivateKey::readKey(ByteView der, RPrivateKeyInfo& info, KeyFields& fields, int algorithmSite) {
    if (info.fromASN1Object(der, Copy::No) != 0) return fail(kBadPrivateKey, "privateKeyInfo", info);
    if (!ASN1Object::isOneElement(der))
        return fail(kBadPrivateKey, "privateKeyInfo", "Octets follow the PrivateKeyInfo.");
    RAlgorithmIdentifier& algorithm = info.m_privateKeyAlgorithm;
    fields = {algorithm.getAlgorithm(), algorithm.getParameters(), info.getPrivateKey()};
    // The getters above report trouble only through status(), so `fields` is already assigned when
    // this fails and must not be used then.
    return algorithm.status() == 0 ? 0 : fail(algorithmSite, "pAlgorithmId", algorithm);
}

// Numbers 4 and 5 belong to a certificate, 6 and 7 to a bare SubjectPublicKeyInfo: the lower of
// each pair means that the outer structure did not parse, the higher that the key inside could not
// be taken out.
int PPrivateKey::readPublicValue(const std::optional<PublicKeySource>& source, ByteString& value) {
    if (!source) return fail(3, "bsPrivateKeyAlgorithm", "You must set certificate or PublicKeyInfo.");
    const auto readFrom = [&](RSubjectPublicKeyInfo& info, int site, const char* what) {
        value = info.getSubjectPublicKey();
        return info.status() == 0 ? 0 : fail(site, what, info);
    };

    if (source->isCertificate) {
        RCertificate cert;
        if (cert.fromASN1Object(source->der, Copy::No) != 0) return fail(4, "cert", cert);
        return readFrom(cert.m_tbsCertificate.m_subjectPublicKeyInfo, 5, "pPubKeyInfo");
    }
    RSubjectPublicKeyInfo info;
    if (info.fromASN1Object(source->der, Copy::No) != 0) return fail(6, "pubKeyInfo", info);
    return readFrom(info, 7, "pubKeyInfo");
}

// The engine code follows from the length of the modulus, not from anything the caller says.
// rsaKeyCode gives 0 for a length without a code, which ends here as 2.
int PPrivateKey::mapRsaKey(ByteView privateKey, EngineKey& key) {
    RRSAPrivateKey rsa;
    if (rsa.fromASN1Object(privateKey, Copy::No) != 0) return fail(1, "rsaPrivateKey", rsa);
    const size_t bits = bitsOf(rsa.m_modulus);
    key.code = rsaKeyCode(bits);
    if (key.code == 0) return fail(2, "nPrivateKey", formatText("The RSA %zu bit is not supported.", bits));

    key.der = rsa.takeASN1Object();
    return 0;
}

int PPrivateKey::mapKcdsaKey(const KeyFields& fields, int hash, std::optional<ByteView> publicValue, EngineKey& key) {
    RDSAPrivateKey kcdsa;
    // The domain comes first because the length of p, together with the hash, selects the engine
    // code below.
    if (const int site = readKcdsaDomain(fields.parameters, kcdsa)) return site;
    if (hash != alg::kSha1 && hash != alg::kSha256) {
        return fail(8, "nHashAlg", "Only support sha1WithKCDSA, has160WithKCDSA.");
    }
    if (const int site = selectKcdsaSignature(hash, bitsOf(kcdsa.m_p), key.code, 5)) return site;
    if (!publicValue) return fail(9, "dsaPrivateKey", "The pPubKey data is NULL.");
    // The PrivateKeyInfo holds only the private value, and the engine's key structure wants the
    // public one beside it. That is why signing with KCDSA needs a certificate or public key.
    if (kcdsa.setKey(fields.key, *publicValue) != 0) return fail(10, "dsaPrivateKey", kcdsa);

    key.der = kcdsa.takeASN1Object();
    return 0;
}

}  // namespace Halyard
