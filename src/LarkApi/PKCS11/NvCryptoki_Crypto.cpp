#include <algorithm>

#include "ASN1Pkix/Oids.h"
#include "LarkApi/ApiHash.h"
#include "LarkApi/PKCS11/NvCryptoki.h"
#include "LarkApi/media/ModuleKind.h"
#include "NvCrypto/AlgorithmCodes.h"
#include "NvCrypto/NvEncrypt.h"
#include "NvCrypto/NvHash.h"
#include "NvCrypto/NvMac.h"
#include "NvCrypto/NvRandom.h"
#include "NvProcess/cert/PCertUtil.h"
#include "NvProcess/cert/PPublicKeyUtil.h"
#include "NvProcess/keys/KeyTypes.h"
#include "NvProcess/keys/PPrivateKey.h"
#include "Util/Format.h"

namespace Halyard {

using namespace ck;

namespace {

/// What messages call the key type of a key that signs or verifies.
constexpr char kKeyTypeName[] = "CK_KEY_TYPE";

struct TokenCipher {
    CK_ULONG keyType;
    CK_ULONG mechanism;
    const char* label;
};

std::optional<TokenCipher> tokenCipherOf(int algorithm) {
    switch (algorithm) {
        case alg::kTwoKeyTripleDes:
        case alg::kTripleDes: return TokenCipher{CKK_DES3, CKM_DES3_CBC, tokenLabel::kTripleDesKey};
        case alg::kSeed: return TokenCipher{CKK_VENDOR_SEED, CKM_VENDOR_SEED_CBC, "bsSEEDLabel"};
        case alg::kAria:
        case alg::kAria128: return TokenCipher{CKK_ARIA, CKM_ARIA_CBC, "bsARIALabel"};
        default: return std::nullopt;
    }
}

/// By how much the value of the padding bytes falls short of their number; none when nothing is padded.
std::optional<size_t> paddingBias(int paddingType) {
    if (paddingType == padding::kPkcs5) return 0;
    if (paddingType == padding::kSsl) return 1;
    return std::nullopt;
}

bool isTokenHash(int hash) {
    return hash == alg::kSha1 || hash == alg::kSha256;
}

/// A token's digest mechanism and MGF1 of a hash that it takes for OAEP.
struct OaepHash {
    CK_ULONG digest;
    CK_ULONG mask;
};

std::optional<OaepHash> oaepHashOf(int hash) {
    if (hash == alg::kSha1) return OaepHash{CKM_SHA_1, CKG_MGF1_SHA1};
    if (hash == alg::kSha256) return OaepHash{CKM_SHA256, CKG_MGF1_SHA256};
    return std::nullopt;
}

/// Input that no decryption takes.
constexpr u8 kStrayByte[1] = {};

}  // namespace

int NvCryptoki::run(const Operation& operation, CK_MECHANISM mechanism, Handle key, ByteView input,
                    ByteString& output) {
    if (const int status = call(operation.status, operation.init, m_hSession, &mechanism, key)) return status;
    return finish(operation, input, output);
}

int NvCryptoki::finish(const Operation& operation, ByteView input, ByteString& output) {
    const CK_RV result = complete(operation, input, output);
    return result == CKR_OK ? LARK_OK : setCkrError(operation.status, operation.finish.name, result);
}

CK_RV NvCryptoki::complete(const Operation& operation, ByteView input, ByteString& output) {
    ByteString buffer;
    CK_ULONG length = 0;
    const auto attempt = [&](ByteView data, size_t capacity) {
        buffer = ByteString::zeros(capacity);
        length = lengthOf(buffer);
        return invoke(operation.finish, m_hSession, data.data(), lengthOf(data), buffer.data(), &length);
    };
    CK_RV result = attempt(input, operation.capacity);
    // This refusal alone leaves the operation active, where it would block the next one (PKCS #11, 5.2). A module that
    // refuses the larger buffer too keeps it so: a new session in the place of this one ends it.
    if (result == CKR_BUFFER_TOO_SMALL && attempt(input, input.size() + operation.capacity) == CKR_BUFFER_TOO_SMALL)
        renewSession();
    if (result == CKR_OK && length > operation.capacity) result = CKR_BUFFER_TOO_SMALL;
    if (result == CKR_OK) output = buffer.view().first(length);
    // A failed decryption ends the operation, but some modules keep it after input that they call bad, and then refuse
    // every later one with CKR_OPERATION_ACTIVE. A byte that no decryption takes ends it there, and is refused with
    // CKR_OPERATION_NOT_INITIALIZED where it has ended already. It follows a decryption that succeeded too, so that
    // the token sees the same calls whether or not it refused the input (RFC 3218, 2.3.2).
    if (operation.decrypts) {
        ByteString stray = ByteString::zeros(operation.capacity);
        CK_ULONG strayLength = lengthOf(stray);
        invoke(operation.finish, m_hSession, kStrayByte, lengthOf(kStrayByte), stray.data(), &strayLength);
    }
    return result;
}

int NvCryptoki::makeDigestInfo(int hashWord, ByteView data, ByteString& digestInfo) {
    const int hash = hashWord & kHashCodeMask;
    ByteString computed;
    if (!(hashWord & LARK_HASH_PREHASHED)) {
        NvHash hasher;
        if (hasher.DigestData(hash, data, computed) != 0) return failCore(LARK_ERR_DIGEST, hasher);
        data = computed;
    }
    if (!isTokenHash(hash)) return fail(LARK_ERR_UNSUPPORTED_HASH);
    if (data.size() != NvHash::digestLength(hash)) return fail(LARK_ERR_DIGEST);
    digestInfo = encodeDigestInfo(hash, data);
    return LARK_OK;
}

int NvCryptoki::chooseSignature(CK_ULONG keyType, int hashWord, ByteView data, SignatureInput& input) {
    if (keyType == CKK_RSA) {
        input.mechanism = {CKM_RSA_PKCS};
        const int status = makeDigestInfo(hashWord, data, input.digestInfo);
        input.bytes = input.digestInfo;
        return status;
    }
    if (keyType != CKK_VENDOR_KCDSA) return fail(LARK_ERR_UNSUPPORTED_KEY_ALGORITHM);
    // KCDSA hashes the public key in, so the token has to see the data itself.
    if (hashWord & LARK_HASH_PREHASHED) return fail(LARK_ERR_NOT_RSA_KEY);
    const int hash = hashWord & kHashCodeMask;
    if (!isTokenHash(hash)) return fail(LARK_ERR_UNSUPPORTED_HASH);
    input.mechanism = {hash == alg::kSha1 ? CKM_VENDOR_KCDSA_SHA1 : CKM_VENDOR_KCDSA_SHA256};
    input.bytes = data;
    return LARK_OK;
}

int NvCryptoki::prepareSigningKey(Handle key, CK_ULONG& keyType) {
    // A key that may sign already is not written: a write at every signature is one that another session of the
    // process, reading the key at the same time, may find half done.
    ByteString canSign;
    const bool signs = readAttributes(key, kKeyTypeName, {{CKA_SIGN, 1, canSign}}) == LARK_OK && canSign.size() == 1 &&
                       canSign[0] != 0;
    if (m_nModuleKind != moduleKind::kFixedSignFlag && !signs) {
        AttributeList flag{{CKA_SIGN, true}};
        if (const int status = call(LARK_ERR_SIGN, C_SetAttributeValue, m_hSession, key, flag.data(), flag.size()))
            return status;
    }
    return readKeyType(key, kKeyTypeName, keyType);
}

int NvCryptoki::sign(ByteView keyID, int hashWord, ByteView data, ByteString& signature) {
    if (const int status = require(C_SignInit, C_Sign, C_SetAttributeValue, C_GetAttributeValue)) return status;
    Handle key = CK_INVALID_HANDLE;
    CK_ULONG keyType = 0;
    SignatureInput input;
    ByteString made;
    if (const int status = needObject(TokenObjectKind::PrivateKey, keyID, "private key", key)) return status;
    if (const int status = prepareSigningKey(key, keyType)) return status;
    if (const int status = chooseSignature(keyType, hashWord, data, input)) return status;
    if (const int status = run(kSign, input.mechanism, key, input.bytes, made)) return status;
    if (const int status = checkSignature(key, keyType, made)) return status;
    signature = std::move(made);
    return LARK_OK;
}

int NvCryptoki::checkSignature(Handle key, CK_ULONG keyType, ByteView signature) {
    if (signature.empty()) return fail(LARK_ERR_SIGN, "The token gave an empty signature.");
    if (keyType != CKK_RSA) return LARK_OK;
    // An RSA signature is an integer written in the modulus's length (RFC 8017, 8.2.1).
    size_t length = 0;
    if (const int status = readModulusLength(key, length)) return status;
    if (signature.size() == length) return LARK_OK;
    return fail(LARK_ERR_SIGN,
                formatText("The token gave a signature of %zu bytes for a modulus of %zu.", signature.size(), length));
}

int NvCryptoki::readModulusLength(Handle privateKey, size_t& length) {
    constexpr size_t kMaxModulusSize = 1024;
    ByteString modulus;
    ByteString keyID;
    Handle publicKey = CK_INVALID_HANDLE;
    // A token that keeps the modulus of the private key to itself has it on the public key of the same key ID.
    if (readAttributes(privateKey, "private key", {{CKA_MODULUS, kMaxModulusSize, modulus}}) != LARK_OK) {
        if (const int status = readAttributes(privateKey, "private key", {{CKA_ID, kMaxKeyIdSize, keyID}}))
            return status;
        if (const int status = findPublicKey(keyID, "public key", KeySource::Key, publicKey)) return status;
        if (const int status = readAttributes(publicKey, "public key", {{CKA_MODULUS, kMaxModulusSize, modulus}}))
            return status;
    }
    const auto first = std::find_if(modulus.begin(), modulus.end(), [](u8 byte) { return byte != 0; });
    length = static_cast<size_t>(modulus.end() - first);
    return LARK_OK;
}

int NvCryptoki::signInit(ByteView pin, const void* parameterBlock, ChosenKey& key) {
    if (const int status = require(C_SignInit, C_SetAttributeValue, C_GetAttributeValue)) return status;
    CK_MECHANISM mechanism{CKM_RSA_PKCS, parameterBlock, kSplitParameterSize};
    Handle chosen = CK_INVALID_HANDLE;
    if (const int status = call(LARK_ERR_SIGN, C_SignInitChoosing, m_hSession, &mechanism, &chosen)) return status;
    if (const int status = readAttributes(chosen, "keyID", {{CKA_ID, kMaxKeyIdSize, key.keyID}})) return status;
    // The certificate is read under the login, which shows the private key that it has to certify.
    if (const int status = login(pin)) return status;
    if (const int status = readCert(key.keyID, key.cert)) return status;
    key.handle = chosen;
    return LARK_OK;
}

int NvCryptoki::signFinal(int hashWord, ByteView data, Handle key, ByteString& signature) {
    if (const int status = require(C_Sign, C_SetAttributeValue, C_GetAttributeValue)) return status;
    CK_ULONG keyType = 0;
    if (const int status = prepareSigningKey(key, keyType)) return status;
    if (keyType != CKK_RSA) return fail(LARK_ERR_UNSUPPORTED_KEY_ALGORITHM);
    ByteString digestInfo;
    ByteString made;
    if (const int status = makeDigestInfo(hashWord, data, digestInfo)) return status;
    if (const int status = finish(kSign, digestInfo, made)) return status;
    if (const int status = checkSignature(key, keyType, made)) return status;
    signature = std::move(made);
    return LARK_OK;
}

int NvCryptoki::findPublicKey(ByteView keyID, const char* name, KeySource source, Handle& key) {
    key = CK_INVALID_HANDLE;
    // Anyone may create, and delete, a public key or a certificate without the PIN: the one that is used has to be the
    // pair of the key ID's own private key, which only the login shows. Without it, every public object under the key
    // ID may be a stranger's, the certificate as well as the key.
    std::vector<Handle> publicKeys;
    std::vector<Handle> certificates;
    std::vector<Handle> privateKeys;
    if (const int status = findObjects(TokenObjectKind::PublicKey, keyID, publicKeys)) return status;
    if (const int status = findObjects(TokenObjectKind::Certificate, keyID, certificates)) return status;
    if (const int status = findObjects(TokenObjectKind::PrivateKey, keyID, privateKeys)) return status;
    // Which of two the holder stored, nothing tells.
    for (const auto& [found, kind] : {std::pair{&publicKeys, "public key"}, std::pair{&certificates, "certificate"},
                                      std::pair{&privateKeys, "private key"}}) {
        if (found->size() > 1)
            return fail(LARK_ERR_TOKEN_FIND, formatText("같은 식별자의 %s 객체가 토큰에 둘 이상 있습니다.", kind));
    }
    if (privateKeys.empty()) {
        if (!isLoggedIn() && (!publicKeys.empty() || !certificates.empty()))
            return fail(LARK_ERR_TOKEN_NOT_LOGGED_IN,
                        "Only the login shows the private key that the public key pairs.");
        return failMissing(name);
    }
    // The numbers of the private key where the token shows them (RSA); else those of the public key that the token
    // proves to be its pair (KCDSA).
    ByteString reference;
    ByteString offered;
    if (keyValueOf(privateKeys.front(), reference) == LARK_OK) {
        if (!publicKeys.empty() && keyValueOf(publicKeys.front(), offered) == LARK_OK && offered == reference)
            key = publicKeys.front();
    } else if (!publicKeys.empty() && provesPair(privateKeys.front(), publicKeys.front())) {
        key = publicKeys.front();
    }
    ByteString certified;
    if (key == CK_INVALID_HANDLE && source == KeySource::KeyOrCertificate && !certificates.empty() &&
        !reference.empty() && certValueOf(certificates.front(), certified) == LARK_OK && certified == reference)
        key = certificates.front();
    return key != CK_INVALID_HANDLE ? LARK_OK : failMissing(name);
}

bool NvCryptoki::provesPair(Handle privateKey, Handle publicKey) {
    // A KCDSA private key keeps y to itself, as a token may keep an RSA private key's numbers, and the certificate
    // that anyone may replace proves nothing: the token itself has to verify, under the public key, what the private
    // key signed. A KCDSA key of 1,024 bits may sign with SHA-1 only.
    static constexpr char kChallenge[] = "Larkspur: the public key of this private key";
    CK_ULONG keyType = 0;
    if (readKeyType(privateKey, kKeyTypeName, keyType) != LARK_OK ||
        require(C_SignInit, C_Sign, C_VerifyInit, C_Verify) != LARK_OK)
        return false;
    std::vector<CK_ULONG> mechanisms;
    if (keyType == CKK_RSA) mechanisms = {CKM_RSA_PKCS};
    if (keyType == CKK_VENDOR_KCDSA) mechanisms = {CKM_VENDOR_KCDSA_SHA256, CKM_VENDOR_KCDSA_SHA1};
    const ByteView challenge(kChallenge);
    for (const CK_ULONG type : mechanisms) {
        CK_MECHANISM mechanism{type};
        ByteString signature;
        if (run(kSign, mechanism, privateKey, challenge, signature) != LARK_OK) continue;
        return invoke(C_VerifyInit, m_hSession, &mechanism, publicKey) == CKR_OK &&
               invoke(C_Verify, m_hSession, challenge.data(), lengthOf(challenge), signature.data(),
                      lengthOf(signature)) == CKR_OK;
    }
    return false;
}

int NvCryptoki::keyValueOf(Handle key, ByteString& value) {
    value.clear();
    CK_ULONG keyType = 0;
    if (const int status = readKeyType(key, kKeyTypeName, keyType)) return status;
    ByteString publicKeyInfo;
    if (keyType == CKK_RSA) {
        constexpr size_t kMaxNumberSize = 1024;
        ByteString n;
        ByteString e;
        if (const int status = readAttributes(
                key, "key", {{CKA_MODULUS, kMaxNumberSize, n}, {CKA_PUBLIC_EXPONENT, kMaxNumberSize, e}}))
            return status;
        PPublicKeyUtil util;
        util.setRSAAlgorithm();
        util.setRSAPubKey(n, e);
        if (util.makePublicKeyInfo(publicKeyInfo) != 0) return failCore(LARK_ERR_MAKE_PUBLIC_KEY_INFO, util);
    } else if (keyType == CKK_VENDOR_KCDSA) {
        // A private key keeps y to itself, and its CKA_VALUE is x: only a public key gives y, and its domain with it.
        CK_ULONG objectClass = 0;
        ByteString classValue;
        if (const int status = readAttributes(key, "key", {{CKA_CLASS, sizeof objectClass, classValue}})) return status;
        std::copy(classValue.begin(), classValue.end(), reinterpret_cast<u8*>(&objectClass));
        if (objectClass != CKO_PUBLIC_KEY) return fail(LARK_ERR_TOKEN_GET_ATTRIBUTE);
        if (const int status = makePublicKeyInfo(keyType, KeyForm::Info, key, publicKeyInfo)) return status;
    } else {
        return fail(LARK_ERR_UNSUPPORTED_KEY_ALGORITHM);
    }
    const std::optional<ByteString> values = publicKeyValues(publicKeyInfo);
    if (!values) return fail(LARK_ERR_BAD_PUBLIC_KEY);
    value = *values;
    return LARK_OK;
}

int NvCryptoki::certValueOf(Handle cert, ByteString& value) {
    value.clear();
    ByteString der;
    if (const int status = readAttributes(cert, "certificate", {{CKA_VALUE, 10000, der, 1 << 20}})) return status;
    return certKeyValue(der, value);
}

int NvCryptoki::certKeyValue(ByteView der, ByteString& value) {
    value.clear();
    PCertUtil parsed;
    if (parsed.parseCertificate(der) != 0) return failCore(LARK_ERR_BAD_CERT, parsed);
    ByteString algorithm;
    parsed.getSubjectPublicKeyAlgorithm(&algorithm, nullptr);
    if (parsed.status() != 0) return failCore(LARK_ERR_BAD_CERT, parsed);
    const ByteString publicKeyInfo(parsed.getSubjectPublicKeyInfo());
    if (parsed.status() != 0) return failCore(LARK_ERR_BAD_CERT, parsed);
    if (algorithm != oid::kRsaEncryption && !isKcdsaKey(algorithm)) return fail(LARK_ERR_UNSUPPORTED_KEY_ALGORITHM);
    // The key's values as isSamePublicKey compares them: RSA n and e, KCDSA p, q, g and y, however each is spelt.
    const std::optional<ByteString> values = publicKeyValues(publicKeyInfo);
    if (!values) return fail(LARK_ERR_BAD_PUBLIC_KEY);
    value = *values;
    return LARK_OK;
}

int NvCryptoki::verify(ByteView keyID, int hashWord, ByteView data, ByteView signature) {
    if (const int status = require(C_VerifyInit, C_Verify, C_GetAttributeValue)) return status;
    Handle key = CK_INVALID_HANDLE;
    CK_ULONG keyType = 0;
    if (const int status = findPublicKey(keyID, "public key or certificate", KeySource::KeyOrCertificate, key))
        return status;
    if (const int status = readKeyType(key, kKeyTypeName, keyType)) return status;
    SignatureInput input{{CKM_RSA_PKCS}, data};
    if (keyType != CKK_RSA || hashWord != 0) {
        if (const int status = chooseSignature(keyType, hashWord, data, input)) return status;
    }
    if (const int status = call(LARK_ERR_BAD_SIGNATURE, C_VerifyInit, m_hSession, &input.mechanism, key)) return status;
    return call(LARK_ERR_BAD_SIGNATURE, C_Verify, m_hSession, input.bytes.data(), lengthOf(input.bytes),
                signature.data(), lengthOf(signature));
}

int NvCryptoki::encrypt(ByteView keyID, ByteView data, ByteString& out) {
    if (const int status = require(C_EncryptInit, C_Encrypt)) return status;
    Handle key = CK_INVALID_HANDLE;
    if (const int status = findPublicKey(keyID, "public key", KeySource::KeyOrCertificate, key)) return status;
    return run(kRsaEncrypt, {CKM_RSA_PKCS}, key, data, out);
}

int NvCryptoki::decrypt(ByteView keyID, ByteView data, ByteString& out, std::optional<OaepHashes> oaep) {
    if (const int status = require(C_DecryptInit, C_Decrypt)) return status;
    CK_RSA_PKCS_OAEP_PARAMS parameters{};
    CK_MECHANISM mechanism{};
    if (const int status = choosePadding(oaep, parameters, mechanism)) return status;
    Handle key = CK_INVALID_HANDLE;
    if (const int status = needObject(TokenObjectKind::PrivateKey, keyID, "private key", key)) return status;
    return run(kRsaDecrypt, mechanism, key, data, out);
}

int NvCryptoki::choosePadding(std::optional<OaepHashes> oaep, CK_RSA_PKCS_OAEP_PARAMS& parameters,
                              CK_MECHANISM& mechanism) {
    mechanism = {CKM_RSA_PKCS};
    if (!oaep) return LARK_OK;
    const std::optional<OaepHash> hash = oaepHashOf(oaep->hash);
    const std::optional<OaepHash> mask = oaepHashOf(oaep->maskHash);
    if (!hash || !mask) return fail(LARK_ERR_UNSUPPORTED_HASH);
    parameters = {hash->digest, mask->mask, CKZ_DATA_SPECIFIED, nullptr, 0};
    mechanism = {CKM_RSA_PKCS_OAEP, &parameters, sizeof parameters};
    return LARK_OK;
}

bool NvCryptoki::offersRawRsa() {
    if (!m_rawRsa) {
        CK_MECHANISM_INFO info{};
        m_rawRsa = invoke(C_GetMechanismInfo, static_cast<CK_SLOT_ID>(m_slot), CKM_RSA_X_509, &info) == CKR_OK &&
                   (info.flags & CKF_DECRYPT) != 0;
    }
    return *m_rawRsa;
}

int NvCryptoki::openKeyBlock(ByteView keyID, const KeyBlock& request, ByteString& out) {
    if (const int status = require(C_DecryptInit, C_Decrypt)) return status;
    CK_RSA_PKCS_OAEP_PARAMS parameters{};
    CK_MECHANISM padding{};
    if (const int status = choosePadding(request.oaep, parameters, padding)) return status;
    Handle key = CK_INVALID_HANDLE;
    if (const int status = needObject(TokenObjectKind::PrivateKey, keyID, "private key", key)) return status;

    // Its length is public: only what the token makes of it may not show.
    const size_t length = std::max(request.modulusLength, request.block.size());
    const ByteString block =
        ByteString::concat({ByteString::zeros(length - request.block.size()).view(), request.block});
    // A key that the token keeps from raw RSA (CKA_ALLOWED_MECHANISMS) is refused here, whatever the block.
    CK_MECHANISM raw{CKM_RSA_X_509};
    const bool isRaw = offersRawRsa() && invoke(C_DecryptInit, m_hSession, &raw, key) == CKR_OK;
    if (!isRaw) {
        if (const int status = call(LARK_ERR_DECRYPT, C_DecryptInit, m_hSession, &padding, key)) return status;
    }
    ByteString opened;
    out.clear();
    if (complete(kRsaDecrypt, block, opened) != CKR_OK) return LARK_OK;
    if (!isRaw) {
        out = std::move(opened);
        return LARK_OK;
    }
    // Some tokens give raw RSA without its leading zeros.
    if (opened.size() > length) return LARK_OK;
    const ByteString encoded = ByteString::concat({ByteString::zeros(length - opened.size()).view(), opened.view()});
    std::optional<NvEncrypt::OaepHashes> oaep;
    if (request.oaep) oaep = NvEncrypt::OaepHashes{request.oaep->hash, request.oaep->maskHash};
    NvEncrypt decoder;
    return decoder.DecodeBlock_Asym(encoded, out, oaep) == 0 ? LARK_OK : failCore(LARK_ERR_UNSUPPORTED_HASH, decoder);
}

ByteView NvCryptoki::decoySecret(ByteView keyID) {
    static constexpr char kSignedLabel[] = "Larkspur: the key that opens these key blocks";
    const std::string name(keyID.text());
    if (const auto found = m_decoySecrets.find(name); found != m_decoySecrets.end()) return found->second;

    ByteString signature;
    Handle key = CK_INVALID_HANDLE;
    CK_MECHANISM mechanism{CKM_RSA_PKCS};
    const bool signs = require(C_SignInit, C_Sign) == LARK_OK &&
                       findObject(TokenObjectKind::PrivateKey, keyID, key) == LARK_OK && key != CK_INVALID_HANDLE &&
                       invoke(C_SignInit, m_hSession, &mechanism, key) == CKR_OK &&
                       complete(kSign, ByteView(kSignedLabel), signature) == CKR_OK && !signature.empty();
    constexpr int kSecretLength = 32;
    ByteString secret;
    if (!signs || NvMac().GenerateMAC(alg::kHmacSha256, signature, ByteView(PPrivateKey::kDecoyLabel), secret) != 0) {
        // A secret that could not be drawn is none: it is not kept, and the next call draws again.
        if (NvRandom().GenerateRandom(alg::kRandom, kSecretLength, secret) != 0 || secret.size() != kSecretLength)
            return {};
    }
    return m_decoySecrets.emplace(name, std::move(secret)).first->second;
}

ByteString NvCryptoki::padded(ByteView data, size_t blockSize, int paddingType) {
    const std::optional<size_t> bias = paddingBias(paddingType);
    if (!bias || blockSize == 0) return ByteString(data);
    const size_t count = blockSize - data.size() % blockSize;
    return ByteString::concat({data, std::string(count, static_cast<char>(count - *bias))});
}

int NvCryptoki::runCipher(const Operation& operation, const Cipher& cipher, ByteView input, ByteString& output) {
    if (const int status = require(C_CreateObject, C_DestroyObject, operation.init, operation.finish)) return status;
    if (cipher.key.empty() || cipher.iv.empty()) return fail(LARK_ERR_NO_SESSION_KEY, "you must set Key and IV");
    const std::optional<TokenCipher> known = tokenCipherOf(cipher.algorithm);
    if (!known) return fail(LARK_ERR_UNSUPPORTED_CIPHER);

    // Public, since encryption needs no login; so it must never be stored on the token.
    AttributeList attributes{{CKA_CLASS, CKO_SECRET_KEY}, {CKA_KEY_TYPE, known->keyType},
                             {CKA_TOKEN, false},          {CKA_PRIVATE, false},
                             {CKA_ENCRYPT, true},         {CKA_DECRYPT, true},
                             {CKA_VALUE, cipher.key},     {CKA_LABEL, known->label}};
    Handle key = CK_INVALID_HANDLE;
    if (const int status = createObject(attributes, "secret key", key)) return status;
    Provisional temporary(*this);
    temporary.add(key);
    return run(operation, {known->mechanism, cipher.iv.data(), lengthOf(cipher.iv)}, key, input, output);
}

int NvCryptoki::encryptSymmetric(const Cipher& cipher, ByteView data, ByteString& out) {
    return runCipher(kBlockEncrypt, cipher, padded(data, cipher.iv.size(), cipher.padding), out);
}

int NvCryptoki::decryptSymmetric(const Cipher& cipher, ByteView data, ByteString& out) {
    ByteString plain;
    if (const int status = runCipher(kBlockDecrypt, cipher, data, plain)) return status;
    size_t count = 0;
    if (const std::optional<size_t> bias = paddingBias(cipher.padding)) {
        count = plain.empty() ? 0 : plain.view().back() + *bias;
        if (count == 0 || count > std::min(cipher.iv.size(), plain.size())) return fail(LARK_ERR_DECRYPT);
    }
    out = plain.view().first(plain.size() - count);
    return LARK_OK;
}

}  // namespace Halyard
