/*
 * Writes a password-protected private key as an EncryptedPrivateKeyInfo and opens one again. The
 * methods pass their data through members: the scheme's row, PRF, iteration count, salt, IV and
 * derived key. When writing, getPKCS8Data draws a salt, derives the key, encrypts, and then
 * records those same members in the file's AlgorithmIdentifier. When reading, getData first lets
 * the parse methods fill the members from the file, then derives the key and decrypts. In both
 * directions PBE_Initialize must run after its inputs are set and before the cipher, which takes
 * the key out of the object.
 */
#include "NvProcess/containers/PPKCS8.h"

#include <utility>

#include "ASN1/ASN1Object.h"
#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/keys/RPrivateKeyInfo.h"
#include "ASN1Pkix/keys/RRC2_CBC_Parameter.h"
#include "ASN1Pkix/pkcs/REncryptedPrivateKeyInfo.h"
#include "ASN1Pkix/pkcs/RPBEParameter.h"
#include "ASN1Pkix/pkcs/RPBES2_params.h"
#include "ASN1Pkix/pkcs/RPBKDF2_params.h"
#include "NvCrypto/NvEncrypt.h"
#include "NvProcess/cert/PAlgorithmUtil.h"
#include "NvProcess/containers/IterationCount.h"
#include "NvProcess/containers/PasswordPlaintext.h"
#include "NvProcess/keys/PPrivateKey.h"
#include "Util/Format.h"

namespace Halyard {

int PPKCS8::setPrivateKeyInfo(ByteView privateKeyInfo) {
    const MethodScope scope(*this);
    RPrivateKeyInfo record;
    if (record.fromASN1Object(privateKeyInfo, Copy::No) != 0) return fail(1, "privateKeyInfo", record);
    // The reader opens only a sound key, written as DER (getPrivateKeyInfo): a file of any other would never open.
    if (!PPrivateKey::isSound(privateKeyInfo)) return fail(kUnsoundKey, "privateKeyInfo", kNotASoundKey);
    // Reached only after both checks, so a rejected key leaves one set earlier in place. The
    // caller's bytes are stored, not a re-encoding of the decoded record.
    m_bsPrivateKeyInfo.emplace(privateKeyInfo);
    return 0;
}

int PPKCS8::getPKCS8Data(ByteString& encrypted) {
    const MethodScope scope(*this);
    if (!m_bsPassword) return fail(1, "Password", "The Password does not setted.");
    if (!m_bsPrivateKeyInfo) return fail(2, "PrivateKeyInfo", "The PrivateKeyInfo or Data does not setted.");
    // The PRF matters to PBKDF2 schemes alone; the others pass whatever m_nPrf holds.
    if (row().derivation == Derivation::Pbkdf2 && m_nPrf != alg::kHmacSha1 && m_nPrf != alg::kHmacSha256) {
        return fail(3, "HMAC algorithm",
                    "The HMAC algorithm is not supported algorithm that is setted by setAlgorithm().");
    }

    // An earlier getData on this object may have left the flag set, and the key would then be
    // derived in a way that the identifier written below does not name.
    m_bPKCS12 = false;
    // The salt goes into the derivation, so it comes first; if drawing it fails, nothing is
    // derived.
    if (drawSalt() != 0 || PBE_Initialize() != 0) return fail(3, "this", *this);
    ByteString ciphertext;
    if (Encrypt(*m_bsPrivateKeyInfo, ciphertext) != 0) return fail(4, "this", *this);

    REncryptedPrivateKeyInfo file;
    // makeEncryptionAlgorithm opens no MethodScope, so its failure is already this method's and is
    // returned as it is.
    if (const int result = makeEncryptionAlgorithm(file.m_encryptionAlgorithm)) return result;
    file.setEncryptedData(ciphertext);
    encrypted = file.takeASN1Object();
    return 0;
}

int PPKCS8::getPrivateKeyInfo(ByteView encrypted, ByteString& privateKeyInfo) {
    const MethodScope scope(*this);
    ByteString plain;
    if (const int result = getData(encrypted, plain)) return fail(result, "this", *this);
    RPrivateKeyInfo record;
    // Content that does not parse gives the same code as a failed decryption, so the caller cannot
    // tell the two apart by the result.
    if (record.fromASN1Object(plain, Copy::No) != 0) return fail(kWrongPassword, "privateKeyInfo", record);
    privateKeyInfo = record.takeASN1Object();
    return 0;
}

// Returns 1 without a password, 2 for a malformed file, 3 to 9 from parseEncryptionAlgorithm, 10
// when no key can be derived, and kWrongPassword after that. The parsed parameters stay in the
// object even when a later step fails.
int PPKCS8::getData(ByteView encrypted, ByteString& plain) {
    const MethodScope scope(*this);
    if (!m_bsPassword) return fail(1, "Password", "Password is not found.");
    REncryptedPrivateKeyInfo file;
    if (file.fromASN1Object(encrypted, Copy::No) != 0) return fail(2, "encryptedPrivateKeyInfo", file);

    // These three are reset because a file may leave them unset: an absent PRF means HMAC with
    // SHA-1, and an absent IV must not be the previous file's.
    m_nPrf = alg::kHmacSha1;
    m_bPKCS12 = false;
    m_bsIV.clear();
    if (const int result = parseEncryptionAlgorithm(file.m_encryptionAlgorithm)) return result;
    if (PBE_Initialize() != 0) return fail(10, "this", *this);

    // Every failure from here on is a wrong password, with one text, by one path (openPasswordPlaintext): a file that
    // anyone may have changed, its IV too, decrypts to a private key whose parts agree or to nothing at all.
    const ByteString key = std::move(m_bsKey);
    ByteString decrypted;
    if (!openPasswordPlaintext({row().cipher}, key, m_bsIV, file.m_encryptedData.getValue(), PPrivateKey::isSound,
                               decrypted)) {
        return fail(kWrongPassword, "Decrypt", kNotThisPassword);
    }
    // The output is touched only on success; until then the caller's string keeps its old value.
    plain = std::move(decrypted);
    return 0;
}

// A derived key serves once: moving it out of the object wipes it at the end of the call.

int PPKCS8::Encrypt(ByteView plain, ByteString& encrypted) {
    const MethodScope scope(*this);
    // Each call needs a fresh PBE_Initialize, since the key is gone afterwards. The IV stays,
    // because makeEncryptionScheme still has to write it.
    const ByteString key = std::move(m_bsKey);
    NvEncrypt cipher;
    if (cipher.EncryptData({row().cipher}, key, m_bsIV, plain, encrypted) != 0)
        return fail(1, "encrypt.EncryptData()", cipher);
    return 0;
}

// Outside PBES2 one identifier covers derivation and cipher, and the parameters carry only salt
// and iteration count; no IV is written, so the reader has to obtain it without the file's help.
// In PBES2 the outer identifier is fixed, and the row's own goes into the nested encryption
// scheme.
int PPKCS8::makeEncryptionAlgorithm(RAlgorithmIdentifier& algorithm) {
    if (row().derivation != Derivation::Pbkdf2) {
        RPBEParameter parameters;
        parameters.m_salt.setValue(m_bsSalt);
        parameters.m_iterationCount.setValue(m_nIterationCount);
        algorithm.setAlgorithm(row().oid);
        algorithm.setParameters(parameters.toASN1Object());
        return 0;
    }
    RPBES2_params parameters;
    makeKeyDerivationFunc(parameters.m_keyDerivationFunc);
    if (makeEncryptionScheme(parameters.m_encryptionScheme) != 0) return fail(7, "this", *this);
    algorithm.setAlgorithm(oid::kPbes2);
    algorithm.setParameters(parameters.toASN1Object());
    return 0;
}

void PPKCS8::makeKeyDerivationFunc(RAlgorithmIdentifier& function) {
    RPBKDF2_params parameters;
    parameters.setSalt(m_bsSalt);
    parameters.m_iterationCount.setValue(m_nIterationCount);
    // RC2's identifier does not tell the key length, so it is written out here. For other ciphers
    // the field is omitted, and the reader uses the row's length.
    if (row().cipher == alg::kRc2_40) parameters.setKeyLength(static_cast<int>(row().keyLength));
    // HMAC with SHA-1 is the default of PBKDF2-params, and DER leaves defaults out. The reader
    // agrees: without a PRF field it keeps the SHA-1 that getData set.
    if (m_nPrf == alg::kHmacSha256) {
        RAlgorithmIdentifier prf;
        prf.setAlgorithm(oid::kHmacWithSha256);
        parameters.setPRF(prf);
    }
    function.setAlgorithm(oid::kPbkdf2);
    function.setParameters(parameters.toASN1Object());
}

int PPKCS8::makeEncryptionScheme(RAlgorithmIdentifier& scheme) {
    const MethodScope scope(*this);
    scheme.setAlgorithm(row().oid);
    // RC2 wraps its IV in a structure with a version that stands for the effective key bits; the
    // other ciphers take the bare IV as an OCTET STRING.
    if (row().cipher == alg::kRc2_40) {
        RRC2_CBC_Parameter parameters;
        parameters.setVersion(PAlgorithmUtil::kRc2Version40);
        if (parameters.setIV(m_bsIV) != 0) return fail(2, "rc2CBCParam", parameters);
        scheme.setParameters(parameters.toASN1Object());
    } else {
        scheme.setParameters(ASN1OctetString::derOf(m_bsIV));
    }
    return 0;
}

int PPKCS8::parseEncryptionAlgorithm(RAlgorithmIdentifier& algorithm) {
    const ByteString& name = algorithm.getAlgorithm();
    if (algorithm.status() != 0) return fail(3, "pAlgorithmId", algorithm);

    KeyHints hints;
    if (name == oid::kPbes2) {
        RPBES2_params parameters;
        if (parameters.fromASN1Object(algorithm.getParameters(), Copy::No) != 0)
            return fail(5, "pbes2Params", parameters);
        // The derivation function is parsed first because it fills in the key length hint that
        // parseEncryptionScheme checks against the cipher.
        if (parseKeyDerivationFunc(parameters.m_keyDerivationFunc, hints) != 0) return fail(6, "this", *this);
        if (parseEncryptionScheme(parameters.m_encryptionScheme, hints) != 0) return fail(7, "this", *this);
        return 0;
    }

    // Here the hints keep their defaults, so inPbes2 is false and the identifier alone must settle
    // the scheme.
    if (GetAlgorithm(name, hints) != 0) return fail(8, "this", *this);
    RPBEParameter parameters;
    if (parameters.fromASN1Object(algorithm.getParameters(), Copy::No) != 0) return fail(9, "pbeParameter", parameters);
    m_bsSalt = parameters.m_salt.getValue();
    m_nIterationCount = iterationCountOf(parameters.m_iterationCount);
    return 0;
}

int PPKCS8::parseKeyDerivationFunc(RAlgorithmIdentifier& function, KeyHints& hints) {
    const MethodScope scope(*this);
    const auto unsupported = [](ByteView name) {
        return ByteString::concat({"The ", name, " algorithm is not supported."});
    };
    if (function.getAlgorithm() != oid::kPbkdf2) return fail(2, "pKDF", unsupported(function.getAlgorithm()));

    RPBKDF2_params parameters;
    if (parameters.fromASN1Object(function.getParameters(), Copy::No) != 0) return fail(2, "pbkdf2Params", parameters);
    // The salt is a choice between a given value and an algorithm that yields one; only the given
    // value is read.
    if (!parameters.has(RPBKDF2_params::kHasSpecified)) {
        return fail(3, "pbkdf2Params", unsupported(parameters.m_otherSource.getAlgorithm()));
    }
    m_bsSalt = parameters.m_specified.getValue();
    m_nIterationCount = iterationCountOf(parameters.m_iterationCount);
    if (parameters.has(RPBKDF2_params::kHasKeyLength)) {
        hints.hasKeyLength = true;
        // A length too large for an int becomes -1, which equals no row's length, so it is refused
        // rather than cut down to one that might match.
        hints.keyLength = parameters.m_keyLength.fitsInt() ? parameters.m_keyLength.getIntValue() : -1;
    }
    if (!parameters.has(RPBKDF2_params::kHasPrf)) return 0;

    const ByteString& prf = parameters.m_prf.getAlgorithm();
    if (prf != oid::kHmacWithSha1 && prf != oid::kHmacWithSha256) return fail(4, "pbkdf2Param_prf", unsupported(prf));
    m_nPrf = prf == oid::kHmacWithSha256 ? alg::kHmacSha256 : alg::kHmacSha1;
    return 0;
}

int PPKCS8::parseEncryptionScheme(RAlgorithmIdentifier& scheme, KeyHints& hints) {
    const MethodScope scope(*this);
    hints.inPbes2 = true;
    const ByteString& name = scheme.getAlgorithm();
    if (name == oid::kRc5CbcPad) return fail(3, "rc5CBCParameters", "The RC5 algorithm is not supported.");
    if (name == oid::kRc2Cbc) {
        RRC2_CBC_Parameter parameters;
        if (parameters.fromASN1Object(scheme.getParameters(), Copy::No) != 0)
            return fail(2, "rc2CBCParameter", parameters);
        // Without a version field the hint stays 0, and GetAlgorithm has to decide from that.
        if (parameters.has(RRC2_CBC_Parameter::kHasVersion))
            hints.rc2Version = parameters.m_rc2ParameterVersion.getIntValue();
        m_bsIV = parameters.m_iv.getValue();
    } else if (!scheme.getParameters().empty()) {
        ASN1OctetString iv;
        if (iv.fromASN1Object(scheme.getParameters(), Copy::No) != 0) return fail(9, "this", iv);
        m_bsIV = iv.getValue();
    }
    // Called once the hints are complete, and before the length check, which reads the row chosen
    // here.
    if (GetAlgorithm(name, hints) != 0) return fail(10, "this", *this);
    // RFC 8018, A.2: a keyLength that is given is the cipher's; any other would derive a key of another length.
    if (hints.hasKeyLength && !std::cmp_equal(hints.keyLength, row().keyLength)) {
        // For example, AES-256 with a stated keyLength of 16 instead of 32 fails here with 11,
        // which parseEncryptionAlgorithm turns into 7, the result of getData.
        return fail(11, "m_nKeyLength", formatText("The key length(%d) is not the cipher's.", hints.keyLength));
    }
    return 0;
}

}  // namespace Halyard
