/*
 * Encrypts, recovers data and verifies signatures with a public key that comes as a
 * SubjectPublicKeyInfo or inside an X.509 certificate. The certificate variants extract the key
 * first and then call the plain ones. readKey splits the key into fields, which are mapped to an
 * engine code and a DER key. For encryption that is one step; for verification a VerificationKey
 * is decoded first, and a KCDSA code is chosen only once the scheme gives the hash. In a
 * VerificationKey an rsaCode of 0 means KCDSA, which steers checkSignature and refuseScheme.
 */
#include "NvProcess/keys/PPublicKey.h"

#include <bit>
#include <utility>

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/keys/RDSAPublicKey.h"
#include "ASN1Pkix/keys/RRSAPublicKey.h"
#include "ASN1Pkix/x509/LoggedData.h"
#include "ASN1Pkix/x509/RCertificate.h"
#include "NvCrypto/NvEncrypt.h"
#include "NvCrypto/NvSign.h"
#include "NvProcess/cert/PAlgorithmUtil.h"
#include "Util/Format.h"
#include "Util/Log.h"

namespace Halyard {
namespace {

constexpr char kDataLengthError[] = "Data length error.";
constexpr char kWrongCertificate[] = "The TBVCert is wrong certifcate.";

// A certificate's first octet tells its kind.
constexpr u8 kX509Certificate = 0x30;

/// Whether the signed part names the algorithm that stands, unsigned, beside it (RFC 5280, 4.1.1.2). In a certificate
/// as in a CRL, its identifier is the first SEQUENCE in there.
bool signedPartNames(ByteView signedPart, const RAlgorithmIdentifier& outer) {
    ASN1Sequence fields;
    if (fields.fromASN1Object(signedPart, Copy::No) != 0) return false;
    // Skips what precedes the identifier: in a version 3 certificate the version and serial
    // number, so index ends at 2; in a version 2 CRL only the version, so it ends at 1.
    int index = 0;
    while (index < fields.count() && !fields.componentIs(index, Tag::Sequence)) ++index;

    RAlgorithmIdentifier inner;
    return inner.fromASN1Object(fields[index], Copy::No) == 0 && inner.namesSameAlgorithm(outer);
}

/// RSA, or KCDSA under either of its identifiers.
bool isSameKeyType(std::string_view named, ByteView key) {
    // Without this an empty name would equal a key algorithm that is empty too.
    if (named.empty()) return false;
    return named == key.text() || (isKcdsaKey(ByteView(named)) && isKcdsaKey(key));
}

}  // namespace

int PPublicKey::encrypt(ByteView publicKeyInfo, ByteView data, ByteString& ciphertext, EncryptionScheme scheme) {
    const MethodScope scope(*this);
    if (data.empty()) return fail(1, "bsData", "data length error");
    EngineKey key;
    if (const int site = readEncryptionKey(publicKeyInfo, key)) return site;
    if (const int site = selectRsaPadding(scheme, key)) return site;

    NvEncrypt cipher;
    if (cipher.EncryptData_Asym(key.code, mode::kPublicKey, key.der, data, ciphertext) != 0) {
        return fail(8, "encrypt.EncryptData", cipher);
    }
    return 0;
}

int PPublicKey::encryptWithCert(ByteView cert, ByteView data, ByteString& ciphertext, EncryptionScheme scheme) {
    enter();
    ByteString publicKeyInfo;
    // The certificate variants put their own site in place of the inner one, and pass this object
    // as the cause. Any failure inside encrypt, empty data included, therefore comes back as 2.
    if (getPublicKeyInfoFromCert(cert, publicKeyInfo) != 0) return fail(1, "this", *this);
    if (encrypt(publicKeyInfo, data, ciphertext, scheme) != 0) return fail(2, "this", *this);
    return 0;
}

int PPublicKey::decrypt(ByteView publicKeyInfo, ByteView data, ByteString& output) {
    const MethodScope scope(*this);
    if (data.empty()) return fail(1, "bsData", kDataLengthError);
    EngineKey key;
    if (const int site = readEncryptionKey(publicKeyInfo, key)) return site;

    // Unlike encrypt, this selects no padding scheme: the engine gets the code just as
    // GetPublicKeyAlgorithm set it.
    NvEncrypt cipher;
    if (cipher.DecryptData_Asym(key.code, mode::kPublicKey, key.der, data, output) != 0) {
        return fail(6, "encrypt.DecryptData", cipher);
    }
    return 0;
}

int PPublicKey::decryptWithCert(ByteView cert, ByteView data, ByteString& output) {
    enter();
    // Tested before the certificate is opened, so empty data gives 1 here even when the
    // certificate is bad.
    if (data.empty()) return fail(1, "bsData", kDataLengthError);
    ByteString publicKeyInfo;
    if (getPublicKeyInfoFromCert(cert, publicKeyInfo) != 0) return fail(2, "this", *this);
    if (decrypt(publicKeyInfo, data, output) != 0) return fail(3, "this", *this);
    return 0;
}

std::string PPublicKey::untakenKeyOf(ByteView publicKeyInfo) {
    RSubjectPublicKeyInfo info;
    if (info.fromASN1Object(publicKeyInfo, Copy::No) != 0) return {};
    RAlgorithmIdentifier& algorithm = info.m_algorithm;
    const KeyFields fields{algorithm.getAlgorithm(), algorithm.getParameters(), info.getSubjectPublicKey()};
    // A key that does not decode gives the same empty text as a supported one, so checkKeyTaken
    // returns 0 for both. An empty text says nothing about whether the key is readable. The status
    // is read after the getters because they can fail as well.
    if (algorithm.status() != 0 || info.status() != 0) return {};
    return untakenKey(fields, false);
}

std::string PPublicKey::untakenKeyText(ByteView publicKeyInfo) {
    const std::string key = untakenKeyOf(publicKeyInfo);
    return key.empty() ? key
                       : formatText("The key (%s) is of an algorithm or size that is not supported.", key.c_str());
}

int PPublicKey::checkKeyTaken(ByteView publicKeyInfo) {
    const MethodScope scope(*this);
    const std::string text = untakenKeyText(publicKeyInfo);
    return text.empty() ? 0 : fail(kUntakenKey, "publicKey", text);
}

int PPublicKey::decodeVerificationKey(ByteView publicKeyInfo, VerificationKey& key) {
    const MethodScope scope(*this);
    return readVerificationKey(publicKeyInfo, key);
}

int PPublicKey::verifySignature(ByteView publicKeyInfo, ByteView data, ByteView signature, SignatureScheme scheme,
                                DigestMemo* memo) {
    const MethodScope scope(*this);
    if (signature.empty()) return fail(1, "bsSignature", "signature length error.");
    VerificationKey key;
    if (const int site = readVerificationKey(publicKeyInfo, key)) return site;
    return checkSignature(key, data, signature, scheme, memo);
}

int PPublicKey::verifySignature(const VerificationKey& key, ByteView data, ByteView signature, SignatureScheme scheme,
                                DigestMemo* memo) {
    const MethodScope scope(*this);
    if (signature.empty()) return fail(1, "bsSignature", "signature length error.");
    return checkSignature(key, data, signature, scheme, memo);
}

int PPublicKey::readVerificationKey(ByteView publicKeyInfo, VerificationKey& key) {
    RSubjectPublicKeyInfo info;
    KeyFields fields;
    if (const int site = readKey(publicKeyInfo, info, fields)) return site;
    // Decoded into a local and moved at the end, so the caller's key is unchanged on failure. The
    // algorithm gets a ByteString of its own because info ends with this method.
    VerificationKey decoded{.algorithm = ByteString(fields.algorithm)};
    if (mapVerificationKey(fields, decoded) != 0) return fail(4, "this", *this);
    key = std::move(decoded);
    return 0;
}

int PPublicKey::mapVerificationKey(const KeyFields& fields, VerificationKey& key) {
    const MethodScope scope(*this);
    if (isKcdsaKey(fields.algorithm)) return decodeKcdsaKey(fields, key);
    EngineKey rsa;
    // The hash has no effect here: KCDSA has already returned, and GetPublicKeyAlgorithm does not
    // pass the hash on for RSA. On success the code is not 0, since mapRsaKey refuses that, so
    // rsaCode can serve to tell the two key types apart.
    if (const int site = GetPublicKeyAlgorithm(fields, alg::kSha1, rsa)) return site;
    key.rsaCode = rsa.code;
    key.der = std::move(rsa.der);
    return 0;
}

int PPublicKey::checkSignature(const VerificationKey& key, ByteView data, ByteView signature, SignatureScheme scheme,
                               DigestMemo* memo) {
    // A scheme that names no key type goes with either; one that does must match before any
    // cryptography is done.
    if (scheme.namedKey && !isSameKeyType(*scheme.namedKey, key.algorithm)) {
        return fail(5, "scheme",
                    ByteString::concat({"The signature names a key of another type than ", key.algorithm, "."}));
    }

    // A hash of 0 stands for SHA-1. This has to come before selectKcdsaHash, which refuses 0.
    if (scheme.hash == 0) scheme.hash = alg::kSha1;
    EngineKey engine{.code = key.rsaCode};
    // For KCDSA the code is still 0 at this point, and the size of p together with the hash
    // decides it. An RSA key keeps the code found when it was decoded.
    if (key.rsaCode == 0 && selectKcdsaHash(key.kcdsaBits, scheme.hash, engine.code) != 0)
        return fail(4, "this", *this);
    if (const int site = selectRsaSignature(scheme, engine, 5)) return site;
    if (const int site = refuseScheme(key, scheme)) return site;

    std::optional<NvSign::PssOptions> pss;
    // refuseScheme must run before this: it turns down a negative saltLength, which the cast to
    // size_t would make a huge number. When the scheme carries no parameters, pss stays empty and
    // the engine is given none.
    if (key.rsaCode != 0 && scheme.pss && scheme.pssParameters) {
        pss = NvSign::PssOptions{.maskHash = scheme.pssParameters->maskHash,
                                 .saltLength = static_cast<size_t>(scheme.pssParameters->saltLength)};
    }
    NvSign sign;
    if (sign.VerifyData(engine.code, key.der, signature, data, memo, pss) != 0) return fail(6, "sign.VerifyData", sign);
    return 0;
}

int PPublicKey::checkSchemeTaken(const VerificationKey& key, const SignatureScheme& scheme) {
    const MethodScope scope(*this);
    return refuseScheme(key, scheme);
}

int PPublicKey::checkSchemeTaken(ByteView publicKeyInfo, const SignatureScheme& scheme) {
    const MethodScope scope(*this);
    VerificationKey key;
    if (const int site = readVerificationKey(publicKeyInfo, key)) return site;
    return refuseScheme(key, scheme);
}

int PPublicKey::refuseScheme(const VerificationKey& key, const SignatureScheme& scheme) {
    // The limits below concern RSASSA-PSS with an RSA key; everything else passes.
    if (key.rsaCode == 0 || !scheme.pss) return 0;
    const auto isTakenHash = [](int hash) { return hash == alg::kSha1 || hash == alg::kSha256; };
    // Absent parameters are filled in with the signature's own hash as mask hash. The -1 never
    // reaches the salt test, because the method returns before it when the scheme has no
    // parameters.
    const NamedPssParameters parameters =
        scheme.pssParameters.value_or(NamedPssParameters{.maskHash = scheme.hash, .saltLength = -1});
    const auto refuse = [&](const char* what) {
        return fail(7, "scheme", ByteString::concat({"The RSASSA-PSS ", what, " is not supported."}));
    };
    if (!isTakenHash(scheme.hash == 0 ? alg::kSha1 : scheme.hash)) return refuse("hash");
    if (!isTakenHash(parameters.maskHash)) return refuse("mask generation function");
    if (!parameters.trailerIsBc) return refuse("trailerField");
    if (!scheme.pssParameters) return 0;  // as signed here, which fits every key taken

    // emLen = ceil((modBits - 1) / 8) >= hLen + sLen + 2
    RRSAPublicKey rsa;
    if (rsa.fromASN1Object(key.der, Copy::No) != 0) return fail(4, "rsaPublicKey", rsa);
    const ByteView modulus = rsa.m_modulus.getMagnitude();
    // Counts from the highest set bit: 256 octets starting with 0x80 or more give 8 * 255 + 8 =
    // 2,048 bits, while a first octet of 0x01 gives 2,041.
    const size_t bits = modulus.empty() ? 0 : 8 * (modulus.size() - 1) + std::bit_width(modulus.front());
    // (bits + 6) / 8 in whole numbers is that ceiling: 2,048 bits give 2,054 / 8 = 256 octets, and
    // 2,041 give 2,047 / 8 = 255.
    const auto encodedLength = static_cast<i64>((bits + 6) / 8);
    const i64 digestLength = scheme.hash == alg::kSha256 ? 32 : 20;
    // With 2,048 bits and SHA-256 the longest salt is 256 - 32 - 2 = 222 octets; with 1,024 bits
    // and SHA-1 it is 128 - 20 - 2 = 106. The arithmetic is signed, so a small key gives a
    // negative limit instead of wrapping to a large one.
    if (parameters.saltLength < 0 || parameters.saltLength > encodedLength - digestLength - 2) {
        return refuse("saltLength");
    }
    return 0;
}

int PPublicKey::verifySignatureWithCert(ByteView cert, ByteView data, ByteView signature, SignatureScheme scheme) {
    // Starts empty, so the key is always taken from cert.
    ByteString publicKeyInfo;
    return verifySignatureWithCert(cert, publicKeyInfo, data, signature, scheme);
}

int PPublicKey::verifySignatureWithCert(ByteView cert, ByteString& publicKeyInfo, ByteView data, ByteView signature,
                                        SignatureScheme scheme) {
    const MethodScope scope(*this);
    // publicKeyInfo works as a cache for repeated calls: an empty one is filled from cert, a
    // filled one is used as it is and cert is not opened. The caller must therefore clear it when
    // changing to another certificate.
    if (publicKeyInfo.empty() && getPublicKeyInfoFromCert(cert, publicKeyInfo) != 0) return fail(1, "this", *this);
    if (verifySignature(publicKeyInfo, data, signature, scheme) != 0) return fail(2, "this", *this);
    return 0;
}

int PPublicKey::isIssuerCert(PublicKeySource issuer, ByteView cert, DigestMemo* memo) {
    enter();
    ASN1Sequence parts;
    if (parts.fromASN1Object(cert, Copy::No) != 0) return fail(1, "cert", parts);
    // The three parts are the signed part, the algorithm identifier and the signature. The
    // signature covers the first as a whole element, so parts[0] is passed on exactly as it was
    // encoded.
    if (parts.count() != 3) return fail(2, "cert", kWrongCertificate);
    const ByteView signedPart = parts[0];
    logData(processLog(LogLevel::Info), " +- 원본", signedPart);

    SignatureScheme scheme;
    if (const int site = readSignatureScheme(parts, scheme)) return site;

    ASN1BitString value;
    if (value.fromASN1Object(parts[2], Copy::No) != 0) return fail(7, "cert", kWrongCertificate);
    const ByteView signature = value.getBitString();
    // A signature is made of whole octets, so a BIT STRING with unused bits is refused.
    if (value.status() != 0 || value.unusedBits() != 0) return fail(8, "cert", kWrongCertificate);
    logData(processLog(LogLevel::Info), " +- 서명값", signature);

    // The issuer is either a certificate, whose key is extracted first, or a bare
    // SubjectPublicKeyInfo. Site 10 covers both extraction and verification for a certificate; 9
    // is a failed verification with a bare key.
    if (issuer.isCertificate) {
        ByteString publicKeyInfo;
        if (getPublicKeyInfoFromCert(issuer.der, publicKeyInfo) != 0) return fail(10, "this", *this);
        return verifySignature(publicKeyInfo, signedPart, signature, scheme, memo) == 0 ? 0 : fail(10, "this", *this);
    }
    return verifySignature(issuer.der, signedPart, signature, scheme, memo) == 0 ? 0 : fail(9, "this", *this);
}

int PPublicKey::GetPublicKeyAlgorithm(const KeyFields& fields, int hash, EngineKey& key) {
    const MethodScope scope(*this);
    if (fields.algorithm == oid::kRsaEncryption) return mapRsaKey(fields.key, key);
    // Only KCDSA depends on the hash, since it is part of the engine code; 0 becomes SHA-1 here
    // because selectKcdsaHash does not take it.
    if (isKcdsaKey(fields.algorithm)) return mapKcdsaKey(fields, hash == 0 ? alg::kSha1 : hash, key);
    return fail(36, "bsPublicKeyAlgorithm",
                ByteString::concat({"bsPublicKeyAlgorithm(", fields.algorithm, ") is unknwon algorithm."}));
}

int PPublicKey::getPublicKeyInfoFromCert(ByteView cert, ByteString& publicKeyInfo) {
    const MethodScope scope(*this);
    // Empty input gets kind 0, which avoids calling front() on nothing and is never taken for
    // X.509.
    const u8 kind = cert.empty() ? 0 : cert.front();
    if (kind == kWtlsCertificateStart) return fail(5, "WCertUtil", "The WCertUtil class dose not suppot.");
    if (kind != kX509Certificate) return fail(6, "unCertKind", "Unknown certificate type.");

    RCertificate record;
    if (record.fromASN1Object(cert, Copy::No) != 0) return fail(1, "cert", record);
    RSubjectPublicKeyInfo& info = record.m_tbsCertificate.m_subjectPublicKeyInfo;
    // Kept apart until the status is known, so publicKeyInfo changes only on success.
    // verifySignatureWithCert relies on this: after a failure its cache is still empty.
    ByteString der = info.takeASN1Object();
    if (info.status() != 0) return fail(2, "pSubjectPublicKeyInfo", info);
    publicKeyInfo = std::move(der);
    return 0;
}

int PPublicKey::readKey(ByteView der, RSubjectPublicKeyInfo& info, KeyFields& fields) {
    if (info.fromASN1Object(der, Copy::No) != 0) return fail(2, "subjectPublicKeyInfo", info);
    RAlgorithmIdentifier& algorithm = info.m_algorithm;
    // The getters report failure through the status of their object, so both objects are checked
    // after all three values are fetched.
    fields = {algorithm.getAlgorithm(), algorithm.getParameters(), info.getSubjectPublicKey()};
    if (algorithm.status() != 0) return fail(3, "pAlgorithmId", algorithm);
    return info.status() == 0 ? 0 : fail(4, "subjectPublicKeyInfo", info);
}

int PPublicKey::readEncryptionKey(ByteView der, EngineKey& key) {
    RSubjectPublicKeyInfo info;
    KeyFields fields;
    if (const int site = readKey(der, info, fields)) return site;
    return GetPublicKeyAlgorithm(fields, alg::kSha1, key) == 0 ? 0 : fail(5, "this", *this);
}

int PPublicKey::readSignatureScheme(const ASN1Sequence& cert, SignatureScheme& scheme) {
    RAlgorithmIdentifier algorithm;
    // The identifier beside the signed part is not covered by the signature. It is used only if
    // the signed part names the same algorithm; a mismatch and an undecodable identifier both give
    // 4.
    if (algorithm.fromASN1Object(cert[1], Copy::No) != 0 || !signedPartNames(cert[0], algorithm)) {
        return fail(4, "cert", kWrongCertificate);
    }
    PAlgorithmUtil algUtil;
    if (algUtil.getSignatureScheme(algorithm, scheme) != 0) return fail(5, "algUtil", algUtil);
    if (const LogLine line = processLog(LogLevel::Info, "isIssuerCert")) {
        line.print(" +- 서명 알고리즘 : %s", algorithm.getAlgorithm().c_str());
    }
    return 0;
}

int PPublicKey::mapRsaKey(ByteView publicKey, EngineKey& key) {
    RRSAPublicKey rsa;
    if (rsa.fromASN1Object(publicKey, Copy::No) != 0) return fail(1, "rsaPublicKey", rsa);
    const size_t bits = bitsOf(rsa.m_modulus);
    key.code = rsaKeyCode(bits);
    // rsaKeyCode gives 0 for a size that is not supported. key.der is then left as it was, though
    // key.code has already been overwritten.
    if (key.code == 0)
        return fail(2, "nPrivateKey", formatText("nLen(%zu) is not proper RSA public key length.", bits));

    key.der = rsa.takeASN1Object();
    return 0;
}

int PPublicKey::mapKcdsaKey(const KeyFields& fields, int hash, EngineKey& key) {
    VerificationKey decoded;
    // Decoding comes first because the engine code depends on the size of p as well as on the
    // hash.
    if (const int site = decodeKcdsaKey(fields, decoded)) return site;
    if (const int site = selectKcdsaHash(decoded.kcdsaBits, hash, key.code)) return site;
    key.der = std::move(decoded.der);
    return 0;
}

int PPublicKey::decodeKcdsaKey(const KeyFields& fields, VerificationKey& key) {
    RDSAPublicKey kcdsa;
    // The domain comes from the algorithm parameters and y from the key field. Both go into the
    // one object, so the DER taken from it at the end holds the complete key. The size that counts
    // for KCDSA is that of p.
    if (const int site = readKcdsaDomain(fields.parameters, kcdsa)) return site;
    key.kcdsaBits = bitsOf(kcdsa.m_p);
    if (kcdsa.setKey(fields.key) != 0) return fail(11, "dsaPublicKey", kcdsa);
    key.der = kcdsa.takeASN1Object();
    return 0;
}

int PPublicKey::selectKcdsaHash(size_t bits, int hash, int& code) {
    // Refuses a hash of 0 too, so callers replace it beforehand, as checkSignature and
    // GetPublicKeyAlgorithm do.
    if (hash != alg::kSha1 && hash != alg::kSha256) {
        return fail(9, "nHashAlgorithm", formatText("The %d with KCDSA %zu bits is not supported.", hash, bits));
    }
    return selectKcdsaSignature(hash, bits, code, hash == alg::kSha1 ? 5 : 6);
}

}  // namespace Halyard
