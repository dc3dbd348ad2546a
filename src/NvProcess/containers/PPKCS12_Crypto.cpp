// The password-based encryption and MAC of PPKCS12 (RFC 7292, appendices B and C).

#include <algorithm>
#include <utility>

#include "ASN1/ASN1Object.h"
#include "ASN1Pkix/keys/RPrivateKeyInfo.h"
#include "ASN1Pkix/pkcs/REncryptedPrivateKeyInfo.h"
#include "ASN1Pkix/pkcs/RMacData.h"
#include "ASN1Pkix/pkcs/RPBEParameter.h"
#include "ASN1Pkix/pkcs/RPBES2_params.h"
#include "ASN1Pkix/pkcs/RPBKDF2_params.h"
#include "NvCrypto/NvEncrypt.h"
#include "NvCrypto/NvHash.h"
#include "NvCrypto/NvMac.h"
#include "NvCrypto/NvRandom.h"
#include "NvProcess/containers/IterationCount.h"
#include "NvProcess/containers/PPKCS12.h"

#include "NvProcess/containers/PPKCS8.h"
#include "NvProcess/containers/PasswordPlaintext.h"
#include "NvProcess/keys/PPrivateKey.h"
#include "Util/Format.h"

namespace Halyard {
namespace {

constexpr size_t kBlockLength = 64;  // of SHA-1
constexpr size_t kMacKeyLength = 20;
constexpr size_t kSaltLength = 8;
constexpr size_t kMacSaltLength = 20;

Hash sha1() {
    return NvHash().open(alg::kSha1).value();
}

/// The cipher of a PKCS#12 algorithm, or 0.
int getAlgorithm(ByteView algorithm) {
    if (algorithm == oid::kPbeWithShaAnd3KeyTripleDesCbc) return alg::kTripleDes;
    if (algorithm == oid::kPbeWithShaAnd2KeyTripleDesCbc) return alg::kTwoKeyTripleDes;
    if (algorithm == oid::kPbeWithShaAnd40BitRc2Cbc) return alg::kRc2_40;
    return 0;
}

/// Whether a shrouded key is under a scheme that PPKCS8 reads and RFC 7292, C does not name: a key written with
/// LARK_PFX_ENCRYPTED_KEYS keeps the scheme it came in, PBES2 or PBES1 (RFC 8018, 6), and opens as a key file does.
bool opensAsKeyFile(ByteView encrypted) {
    REncryptedPrivateKeyInfo bag;
    if (bag.fromASN1Object(encrypted, Copy::No) != 0) return false;
    const ByteString& name = bag.m_encryptionAlgorithm.getAlgorithm();
    return bag.m_encryptionAlgorithm.status() == 0 && getAlgorithm(name) == 0 && PPKCS8::readsScheme(name);
}

/// Each byte widened to 16 bits, whatever its code page, and a terminator; an empty password stays empty.
ByteString asc2uniWithByteString(ByteView password) {
    ByteString wide = ByteString::zeros(password.empty() ? 0 : 2 * password.size() + 2);
    for (size_t i = 0; i < password.size(); ++i) wide[2 * i + 1] = password[i];
    return wide;
}

ByteString repeatToWholeBlocks(ByteView pattern) {
    ByteString blocks = ByteString::forOverwrite((pattern.size() + kBlockLength - 1) / kBlockLength * kBlockLength);
    for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = pattern[i % pattern.size()];
    return blocks;
}

/// Adds `addend` + 1 to every block, each a big-endian number.
void addToEachBlock(ByteString& blocks, ByteView addend) {
    for (size_t start = 0; start < blocks.size(); start += kBlockLength) {
        unsigned carry = 1;
        for (size_t i = kBlockLength; i-- > 0;) {
            carry += blocks[start + i] + addend[i];
            blocks[start + i] = static_cast<u8>(carry);
            carry >>= 8;
        }
    }
}

ByteString keyGenUni(const PPKCS12::PbeInput& input, PPKCS12::Purpose purpose, size_t length) {
    const u8 id[] = {static_cast<u8>(purpose)};
    const ByteString diversifier = repeatToWholeBlocks(id);
    ByteString state = ByteString::concat({repeatToWholeBlocks(input.salt), repeatToWholeBlocks(input.password)});
    Hash hash = sha1();
    ByteString derived;
    while (derived.size() < length) {
        Digest digest = hash.update(diversifier).update(state).finish();
        for (int i = 1; i < input.iterations; ++i) digest = hash.update(digest).finish();
        derived += digest.view().first(length - derived.size());
        addToEachBlock(state, repeatToWholeBlocks(digest));
    }
    return derived;
}

}  // namespace

struct PPKCS12::CipherKey {
    int cipher = 0;
    ByteString key;
    ByteString iv;
};

int PPKCS12::keyGenAsc(const PbeInput& input, Purpose purpose, size_t length, ByteString& out) {
    const MethodScope scope(*this);
    if (!iterationCountInRange(input.iterations))
        return fail(2, "nIterations", formatText(kBadIterationCount, input.iterations));
    const ByteString widePassword = asc2uniWithByteString(input.password);
    out = keyGenUni({widePassword, input.salt, input.iterations}, purpose, length);
    return 0;
}

int PPKCS12::deriveCipherKey(ByteView algorithm, ByteView salt, int iterations, CipherKey& derived) {
    derived.cipher = getAlgorithm(algorithm);
    if (derived.cipher == 0) {
        return fail(1, "getAlgorithm", ByteString::concat({"bsAlgorithm(", algorithm, ") is unknown algorithm."}));
    }
    const PbeInput input{m_bsPassword, salt, iterations};
    if (keyGenAsc(input, Purpose::Key, NvEncrypt::keyLength(derived.cipher), derived.key) != 0)
        return fail(2, "this", *this);
    if (keyGenAsc(input, Purpose::Iv, NvEncrypt::blockLength(derived.cipher), derived.iv) != 0)
        return fail(3, "this", *this);
    return 0;
}

// Salts are drawn at random (RFC 8018, 4.1; RFC 7292, appendix B.4): one taken from what it protects would let two
// files of one key be told for the same, and carry a fingerprint of the key.
int PPKCS12::drawSalt(size_t length, ByteString& salt) {
    NvRandom random;
    if (random.GenerateRandom(alg::kRandom, static_cast<int>(length), salt) != 0) return fail(1, "random", random);
    return 0;
}

int PPKCS12::encrypt(ByteView algorithm, ByteView data, RAlgorithmIdentifier& identifier, ByteString& cipherText) {
    const MethodScope scope(*this);
    ByteString salt;
    if (drawSalt(kSaltLength, salt) != 0) return fail(5, "this", *this);
    CipherKey derived;
    if (const int result = deriveCipherKey(algorithm, salt, kIterationCount, derived)) return result;
    NvEncrypt cipher;
    if (cipher.EncryptData({derived.cipher}, derived.key, derived.iv, data, cipherText) != 0) {
        return fail(4, "encrypt->EncryptData", cipher);
    }

    RPBEParameter parameters;
    parameters.m_salt.setValue(salt);
    parameters.m_iterationCount.setValue(kIterationCount);
    identifier.setAlgorithm(algorithm);
    identifier.setParameters(parameters.toASN1Object());
    return 0;
}

int PPKCS12::decrypt(ByteView algorithm, ByteView salt, int iterations, ByteView cipherText, bool (*sound)(ByteView),
                     ByteString& data) {
    const MethodScope scope(*this);
    if (const int result = spend(iterations)) return result;
    m_bOpened = true;
    CipherKey derived;
    if (const int result = deriveCipherKey(algorithm, salt, iterations, derived)) return result;
    // A key bag's PrivateKeyInfo and an EncryptedData's SafeContents open as a key file does (PPKCS8::getData): to
    // what `sound` takes, or to nothing, by one path.
    if (!openPasswordPlaintext({derived.cipher}, derived.key, derived.iv, cipherText, sound, data))
        return fail(kWrongPassword, "plaintext", PPKCS8::kNotThisPassword);
    return 0;
}

/// An algorithm that a read can decrypt with, and an iteration count that it can afford.
int PPKCS12::planPbe(ByteView algorithm, const RPBEParameter& parameters) {
    const MethodScope scope(*this);
    if (getAlgorithm(algorithm) == 0) {
        return fail(1, "getAlgorithm", ByteString::concat({"bsAlgorithm(", algorithm, ") is unknown algorithm."}));
    }
    return spend(iterationCountOf(parameters.m_iterationCount));
}

/// The parts of a shrouded key that are in the clear. 1 for what does not decode, 2 for PBES2.
int PPKCS12::readShroudedKey(ByteView encrypted, REncryptedPrivateKeyInfo& bag, RPBEParameter& parameters) {
    if (bag.fromASN1Object(encrypted, Copy::No) != 0) return fail(1, "pAlgorithmId", bag);
    RAlgorithmIdentifier& algorithm = bag.m_encryptionAlgorithm;
    const ByteString& name = algorithm.getAlgorithm();
    if (algorithm.status() != 0) return fail(1, "pAlgorithmId", algorithm);
    if (name == oid::kPbes2) return fail(2, "pAlgorithmId", "Not supported PKCS5.");
    if (parameters.fromASN1Object(algorithm.getParameters(), Copy::No) != 0) return fail(1, "pAlgorithmId", parameters);
    return 0;
}

int PPKCS12::planShroudedKey(ByteView encrypted) {
    const MethodScope scope(*this);
    if (m_keyForm == KeyForm::Encrypted || opensAsKeyFile(encrypted)) {
        int count = 0;
        if (const int result = shroudedKeyIterations(encrypted, count)) return result;
        return spend(count);
    }
    REncryptedPrivateKeyInfo bag;
    RPBEParameter parameters;
    if (const int result = readShroudedKey(encrypted, bag, parameters)) return result;
    return planPbe(bag.m_encryptionAlgorithm.getAlgorithm(), parameters);
}

/// The count of a key that is passed on encrypted, in PBES1, a PKCS#12 scheme or PBES2 with PBKDF2. 1 for what does not
/// decode.
int PPKCS12::shroudedKeyIterations(ByteView encrypted, int& count) {
    REncryptedPrivateKeyInfo bag;
    if (bag.fromASN1Object(encrypted, Copy::No) != 0) return fail(1, "pAlgorithmId", bag);
    RAlgorithmIdentifier& algorithm = bag.m_encryptionAlgorithm;
    const ByteString& name = algorithm.getAlgorithm();
    if (algorithm.status() != 0) return fail(1, "pAlgorithmId", algorithm);
    if (name != oid::kPbes2) {
        RPBEParameter parameters;
        if (parameters.fromASN1Object(algorithm.getParameters(), Copy::No) != 0)
            return fail(1, "pAlgorithmId", parameters);
        count = iterationCountOf(parameters.m_iterationCount);
        return 0;
    }
    RPBES2_params scheme;
    if (scheme.fromASN1Object(algorithm.getParameters(), Copy::No) != 0) return fail(1, "pbes2Params", scheme);
    RPBKDF2_params derivation;
    if (derivation.fromASN1Object(scheme.m_keyDerivationFunc.getParameters(), Copy::No) != 0)
        return fail(1, "pbkdf2Params", derivation);
    count = iterationCountOf(derivation.m_iterationCount);
    return 0;
}

int PPKCS12::openKey(ByteView encrypted, ByteString& privateKeyInfo) {
    const MethodScope scope(*this);
    PPKCS8 file;
    file.setPassword(m_bsPassword);
    const int result = file.getPrivateKeyInfo(encrypted, privateKeyInfo);
    if (result == PPKCS8::kWrongPassword) return fail(kWrongPassword, "pkcs8", file);
    return result != 0 ? fail(1, "pkcs8", file) : 0;
}

/// Opens a key of a file read in the encrypted form, within the file's budget.
int PPKCS12::openPassedKey(ByteView encrypted, ByteString& privateKeyInfo) {
    const MethodScope scope(*this);
    int count = 0;
    if (const int result = shroudedKeyIterations(encrypted, count)) return result;
    if (const int result = spend(count)) return result;
    m_bOpened = true;
    return openKey(encrypted, privateKeyInfo);
}

int PPKCS12::decryptPriKey(ByteView encrypted, ByteString& privateKeyInfo) {
    const MethodScope scope(*this);
    if (opensAsKeyFile(encrypted)) return openPassedKey(encrypted, privateKeyInfo);
    REncryptedPrivateKeyInfo bag;
    RPBEParameter parameters;
    if (const int result = readShroudedKey(encrypted, bag, parameters)) return result;
    m_bsKeyAlgorithm = bag.m_encryptionAlgorithm.getAlgorithm();

    ByteString plain;
    const int result =
        decrypt(m_bsKeyAlgorithm, parameters.m_salt.getValue(), iterationCountOf(parameters.m_iterationCount),
                bag.m_encryptedData.getValue(), PPrivateKey::isSound, plain);
    if (result != 0) return fail(result, "this", *this);
    privateKeyInfo = std::move(plain);
    return 0;
}

int PPKCS12::makeMac(ByteView data, RMacData& macData) {
    const MethodScope scope(*this);
    ByteString salt;
    if (drawSalt(kMacSaltLength, salt) != 0) return fail(3, "this", *this);
    ByteString key;
    if (keyGenAsc({m_bsPassword, salt, kMacIterationCount}, Purpose::MacKey, kMacKeyLength, key) != 0)
        return fail(1, "this", *this);
    NvMac hmac;
    ByteString mac;
    if (hmac.GenerateMAC(alg::kHmacSha1, key, data, mac) != 0) return fail(2, "pMac->GenerateMAC", hmac);

    macData.m_mac.m_digestAlgorithm.setAlgorithm(oid::kSha1);
    macData.m_mac.m_digest.setValue(mac);
    macData.m_macSalt.setValue(salt);
    macData.setIterations(kMacIterationCount);
    return 0;
}

/// An absent count is the DEFAULT 1 of RFC 7292, 4; one that is written must lie in range like any other.
int PPKCS12::macIterationsOf(const RMacData& macData) {
    return macData.has(RMacData::kHasIterations) ? iterationCountOf(macData.m_iterations) : 1;
}

/// HMAC-SHA1: a read has refused any other digest before it gets here.
int PPKCS12::verifyMac(ByteView data, const RMacData& macData) {
    const MethodScope scope(*this);
    const int iterations = macIterationsOf(macData);
    if (const int result = spend(iterations)) return fail(result, "this", *this);
    const PbeInput input{m_bsPassword, macData.m_macSalt.getValue(), iterations};
    ByteString key;
    if (keyGenAsc(input, Purpose::MacKey, kMacKeyLength, key) != 0) return fail(1, "this", *this);
    NvMac hmac;
    if (hmac.VerifyMAC(alg::kHmacSha1, key, data, macData.m_mac.m_digest.getValue()) != 0)
        return fail(2, "pMac->VerifyMAC", hmac);
    return 0;
}

}  // namespace Halyard
