// The one-shot operations with public-key algorithms.

#include "CryptoCore/Engine.h"
#include "CryptoCore/PublicKeyAlgorithm.h"
#include "CryptoCore/cipher/Cipher.h"
#include "CryptoCore/ec/ZephEcKey.h"
#include "CryptoCore/hash/DigestMemo.h"
#include "CryptoCore/kcdsa/ZephKcdsaKey.h"
#include "CryptoCore/rsa/RsaOaepPss.h"
#include "CryptoCore/rsa/RsaPkcs1.h"

namespace Halyard {
namespace {

using enum PublicKeyScheme;

// An RSA input longer than this is refused with ZCRV_NOT_ENOUGH_BUFFER in the update stage (2103),
// however large the output buffer is.
constexpr size_t kMaxRsaInputLength = 1024;

// The RSA primitives report failure only as an empty optional, so the cause is lost here and
// becomes ZCRV_STAGED_OPERATION_FAILED. With a result, the code is whatever storing it in the
// output gives.
ResultCode deliver(const std::optional<NumberBytes>& result, OutputBuffer& output) {
    return result ? output.assign(*result) : ZCRV_STAGED_OPERATION_FAILED;
}

// Encryption

enum class Direction { Encrypt, Decrypt };

// The caller admits only PKCS#1 v1.5 and OAEP, so having a hash is what marks OAEP here. OAEP
// encrypts with the public key and decrypts with the private one. The opposite pairings give no
// result, which ends as 3110 and not as a mode error. PKCS#1 v1.5 works with either key in both
// directions.
std::optional<NumberBytes> applyRsa(const ZephRsaKey& key, const PublicKeyAlgorithm& algorithm, Direction direction,
                                    CipherMode mode, ByteView input) {
    const bool withPublicKey = mode == CipherMode::PublicKey;
    const std::optional<HashType> oaepHash = hashTypeOf(algorithm.id);
    if (direction == Direction::Encrypt) {
        if (oaepHash) return withPublicKey ? zephRsaOaepEncrypt(key, *oaepHash, input) : std::nullopt;
        return withPublicKey ? zephRsaPkcs1Encrypt(key, input) : zephRsaPkcs1PrivateEncrypt(key, input);
    }
    if (oaepHash) return withPublicKey ? std::nullopt : zephRsaOaepDecrypt(key, *oaepHash, input);
    return withPublicKey ? zephRsaPkcs1PublicDecrypt(key, input) : zephRsaPkcs1Decrypt(key, input);
}

// The order of the checks decides which stage and code a caller sees when several things are
// wrong, so moving one changes the results. For example, a null output with an undecodable key
// gives 2108, since the output is looked at before the key is decoded.
int runRsaCipher(Direction direction, ByteView keyDer, AlgorithmId id, CipherMode mode, OutputBuffer& output,
                 ByteView input) {
    const PublicKeyAlgorithm* algorithm = PublicKeyAlgorithm::find(id);
    if (!algorithm || !algorithm->isRsaEncryption()) {
        // An identifier that findCipher knows is a real algorithm used in the wrong way, hence
        // 1104. One that it does not know gives 1105.
        return staged(Stage::Init, findCipher(id) ? ZCRV_INVALID_MODE : ZCRV_INVALID_ALGORITHM);
    }
    const bool withPublicKey = mode == CipherMode::PublicKey;
    if (!withPublicKey && mode != CipherMode::PrivateKey) return staged(Stage::Init, ZCRV_INVALID_MODE);
    // The length limits come from the identifier: for Rsa1024, 136 bytes for a public key and 100
    // for a private one.
    const auto& [bits, minPublicKeyLength, minPrivateKeyLength] = algorithm->size;
    if (const ResultCode code = checkKey(keyDer, withPublicKey ? minPublicKeyLength : minPrivateKeyLength)) {
        return staged(Stage::Init, code);
    }

    if (!output.room.data()) return staged(Stage::Update, ZCRV_INVALID_DATA_POINTER);
    if (const ResultCode code = checkData(input)) return staged(Stage::Update, code);
    // This holds for decryption too: 128 bytes of ciphertext need 128 bytes of room, although the
    // plaintext is shorter.
    if (output.room.size() < input.size()) return staged(Stage::Update, ZCRV_NOT_ENOUGH_BUFFER);
    // Only the key's length was checked in the init stage. A key of sufficient length that does
    // not decode is therefore reported as 2107, whereas signing and verifying give 1107.
    const auto key = withPublicKey ? ZephRsaKey::decodePublic(keyDer) : ZephRsaKey::decodePrivate(keyDer);
    if (!key) return staged(Stage::Update, ZCRV_INVALID_KEY);
    if (input.size() > kMaxRsaInputLength) return staged(Stage::Update, ZCRV_NOT_ENOUGH_BUFFER);

    // The size is that of the identifier, not of the decoded key, so Rsa2048 asks for 256 bytes of
    // room in either direction.
    if (output.room.size() < bits / 8) return staged(Stage::Final, ZCRV_NOT_ENOUGH_BUFFER);
    return staged(Stage::Final, deliver(applyRsa(*key, *algorithm, direction, mode, input), output));
}

// Signatures

struct SignatureAlgorithm : PublicKeyAlgorithm {
    HashType hash;

    // Joins the table row with the identifier's hash, so that a SignatureAlgorithm always has one.
    // OAEP identifiers have a hash as well, which is why their scheme must be turned away
    // explicitly.
    static std::optional<SignatureAlgorithm> find(AlgorithmId id) {
        const PublicKeyAlgorithm* algorithm = PublicKeyAlgorithm::find(id);
        const std::optional<HashType> hash = hashTypeOf(id);
        if (!algorithm || !hash || algorithm->scheme == RsaOaep) return std::nullopt;
        return SignatureAlgorithm{*algorithm, *hash};
    }

    // Covers the signature schemes alone; the RSA encryption and key pair schemes give false.
    bool isRsa() const { return scheme == RsaPkcs1Signature || scheme == RsaPss; }
    KcdsaForm kcdsaForm() const { return scheme == KcdsaVariant ? KcdsaForm::Variant : KcdsaForm::Standard; }

    // The type of the decoded key selects among the sign overloads, and likewise for verify. RSA
    // and elliptic-curve keys work on a finished digest.
    ResultCode sign(const ZephRsaKey& key, ByteView data, OutputBuffer& signature) const {
        const Digest digest = Hash::digest(hash, data);
        return deliver(scheme == RsaPss ? zephRsaPssSign(key, hash, digest) : zephRsaSign(key, hash, digest),
                       signature);
    }
    // The key gets the data itself and the hash to use, not a digest. Hashing the data beforehand
    // would sign something else.
    ResultCode sign(const ZephKcdsaKey& key, ByteView data, OutputBuffer& signature) const {
        return key.sign(hash, kcdsaForm(), data, signature);
    }
    ResultCode sign(const ZephEcKey& key, ByteView data, OutputBuffer& signature) const {
        return key.sign(Hash::digest(hash, data), signature);
    }

    // The memo is optional; without one the data is hashed afresh.
    Digest digestOf(ByteView data, DigestMemo* memo) const {
        return memo ? memo->digest(hash, data) : Hash::digest(hash, data);
    }
    ResultCode verify(const ZephRsaKey& key, ByteView data, ByteView signature, DigestMemo* memo,
                      const PssParameters* pss) const {
        const Digest digest = digestOf(data, memo);
        if (scheme != RsaPss) return zephRsaVerify(key, hash, digest, signature) ? ZCRV_OK : ZCRV_VERIFY_FAIL;
        // Given parameters replace both defaults together. Without them the mask uses the
        // signature's own hash and the salt is as long as the digest, 32 bytes for SHA-256.
        const PssParameters parameters = pss ? *pss : PssParameters{.maskHash = hash, .saltLength = digest.size()};
        return zephRsaPssVerify(key, hash, parameters, digest, signature) ? ZCRV_OK : ZCRV_VERIFY_FAIL;
    }
    // The memo and the PSS parameters have no use here. They are accepted so that ZCRV_VerifyData
    // can make the same call for each key type.
    ResultCode verify(const ZephKcdsaKey& key, ByteView data, ByteView signature, DigestMemo* /*memo*/,
                      const PssParameters* /*pss*/) const {
        return key.verify(hash, kcdsaForm(), data, signature);
    }
    ResultCode verify(const ZephEcKey& key, ByteView data, ByteView signature, DigestMemo* memo,
                      const PssParameters* /*pss*/) const {
        return key.verify(digestOf(data, memo), signature);
    }
};

// Key pairs

template <class Key>
ResultCode encodeKeyPair(const std::optional<Key>& key, OutputBuffer& publicKey, OutputBuffer& privateKey) {
    if (!key) return ZCRV_STAGED_OPERATION_FAILED;
    // The public key is written first. If encoding the private key then fails, publicKey may
    // already be filled, so callers must go by the returned code.
    if (const ResultCode code = key->encodePublic(publicKey)) return code;
    return key->encodePrivate(privateKey);
}

/// A new domain takes a 160-bit q beside a 1024-bit p, and a 256-bit q beside a longer one.
std::optional<ZephKcdsaKey> generateKcdsaKeyAndDomain(size_t pBits) {
    constexpr size_t kShortPBits = 1024, kShortQBits = 160, kLongQBits = 256;
    // The comparison is exact: 1024 gives a 160-bit q, and any other size, such as 2048, a 256-bit
    // one. Failure to find a domain or a key comes back empty, which encodeKeyPair turns into an
    // error.
    const std::optional<KcdsaDomain> domain =
        KcdsaDomain::generate(pBits, pBits == kShortPBits ? kShortQBits : kLongQBits);
    return domain ? ZephKcdsaKey::generate(*domain) : std::nullopt;
}

}  // namespace

int ZCRV_EncryptData(ByteView key, AlgorithmId id, CipherMode mode, OutputBuffer& output, ByteView input) {
    return runRsaCipher(Direction::Encrypt, key, id, mode, output, input);
}

int ZCRV_DecryptData(ByteView key, AlgorithmId id, CipherMode mode, OutputBuffer& output, ByteView input) {
    return runRsaCipher(Direction::Decrypt, key, id, mode, output, input);
}

int ZCRV_SignData(ByteView privateKey, AlgorithmId id, OutputBuffer& signature, ByteView data) {
    const std::optional<SignatureAlgorithm> algorithm = SignatureAlgorithm::find(id);
    if (!algorithm) return staged(Stage::Init, ZCRV_INVALID_ALGORITHM);
    // No minimum length from the table is applied to a private key here, unlike the public key in
    // ZCRV_VerifyData.
    if (const ResultCode code = checkKey(privateKey, 0)) return staged(Stage::Init, code);

    // One generic body serves all three key types, keeping the order of errors the same: key in
    // the init stage, data in the update stage, output in the final stage.
    const auto signWith = [&](const auto& key) {
        if (!key) return staged(Stage::Init, ZCRV_INVALID_KEY);
        if (const ResultCode code = checkData(data)) return staged(Stage::Update, code);
        if (!signature.room.data()) return staged(Stage::Final, ZCRV_INVALID_DATA_POINTER);
        return staged(Stage::Final, algorithm->sign(*key, data, signature));
    };
    if (algorithm->isRsa()) return signWith(ZephRsaKey::decodePrivate(privateKey));
    if (algorithm->scheme == Ecdsa) return signWith(ZephEcKey::decodePrivate(algorithm->curve, privateKey));
    // What is neither RSA nor Ecdsa is taken as KCDSA. A new signature scheme needs its own branch
    // before this line.
    return signWith(ZephKcdsaKey::decodePrivate(privateKey));
}

int ZCRV_VerifyData(ByteView publicKey, AlgorithmId id, ByteView signature, ByteView data, DigestMemo* memo,
                    const PssParameters* pss) {
    const std::optional<SignatureAlgorithm> algorithm = SignatureAlgorithm::find(id);
    if (!algorithm) return staged(Stage::Init, ZCRV_INVALID_ALGORITHM);
    if (const ResultCode code = checkKey(publicKey, algorithm->size.minPublicKeyLength)) {
        return staged(Stage::Init, code);
    }

    const auto verifyWith = [&](const auto& key) {
        if (!key) return staged(Stage::Init, ZCRV_INVALID_KEY);
        if (const ResultCode code = checkData(data)) return staged(Stage::Update, code);
        // A bad signature argument is reported in the final stage and bad data in the update
        // stage, so the caller can tell them apart. A signature that does not match gives 3116.
        if (const ResultCode code = checkData(signature)) return staged(Stage::Final, code);
        return staged(Stage::Final, algorithm->verify(*key, data, signature, memo, pss));
    };
    if (algorithm->isRsa()) return verifyWith(ZephRsaKey::decodePublic(publicKey));
    if (algorithm->scheme == Ecdsa) return verifyWith(ZephEcKey::decodePublic(algorithm->curve, publicKey));
    return verifyWith(ZephKcdsaKey::decodePublic(publicKey));
}

// Takes KCDSA identifiers only and returns plain codes without a stage. ZCRV_VERIFY_FAIL means
// that the key was decoded but its public value does not fit.
ResultCode ZCRV_CheckKeyPair(ByteView privateKey, AlgorithmId id) {
    const std::optional<SignatureAlgorithm> algorithm = SignatureAlgorithm::find(id);
    if (!algorithm || algorithm->isRsa() || algorithm->scheme == Ecdsa) return ZCRV_INVALID_ALGORITHM;
    if (const ResultCode code = checkKey(privateKey, 0)) return code;
    const std::optional<ZephKcdsaKey> key = ZephKcdsaKey::decodePrivate(privateKey);
    if (!key) return ZCRV_INVALID_KEY;
    return key->holdsItsPublicValue() ? ZCRV_OK : ZCRV_VERIFY_FAIL;
}

ResultCode ZCRV_CheckRsaPrivateKey(ByteView privateKey) {
    if (const ResultCode code = checkKey(privateKey, 0)) return code;
    // The RSAPrivateKey and nothing after it.
    DerReader whole(privateKey);
    whole.sequence();
    if (!whole.finished()) return ZCRV_INVALID_KEY;
    const std::optional<ZephRsaKey> key = ZephRsaKey::decodePrivate(privateKey);
    return key && key->isConsistent() ? ZCRV_OK : ZCRV_INVALID_KEY;
}

ResultCode ZCRV_CheckRsaPublicExponent(ByteView exponent) {
    // The conversion below has no way to report failure, so the length must be limited before it.
    if (exponent.size() > ZephBigNum::kMaxBytes) return ZCRV_INVALID_KEY;
    return ZephRsaKey::isTakenPublicExponent(ZephBigNum::fromBoundedBytes(exponent)) ? ZCRV_OK : ZCRV_INVALID_KEY;
}

ResultCode ZCRV_CheckRsaPublicKey(ByteView publicKey) {
    if (const ResultCode code = checkKey(publicKey, 0)) return code;
    return ZephRsaKey::decodePublic(publicKey) ? ZCRV_OK : ZCRV_INVALID_KEY;
}

// The domain numbers are plain bytes, while x and y are DER integers. An empty y means that none
// was given.
ResultCode ZCRV_CheckKcdsaPrivateKey(const KcdsaDomainBytes& domain, ByteView x, ByteView y) {
    for (const ByteView number : {domain.p, domain.q, domain.g}) {
        if (number.empty() || number.size() > ZephBigNum::kMaxBytes) return ZCRV_INVALID_KEY;
    }
    DerReader xIn(x);
    DerReader yIn(y);
    ZephKcdsaKey key{.domain = {ZephBigNum::fromBoundedBytes(domain.p), ZephBigNum::fromBoundedBytes(domain.q),
                                ZephBigNum::fromBoundedBytes(domain.g)},
                     .x = xIn.integer(),
                     .y = y.empty() ? ZephBigNum() : yIn.integer()};
    // Bytes left over after either integer make the key invalid.
    if (!xIn.finished() || !yIn.finished()) return ZCRV_INVALID_KEY;
    // The flag says whether y was given, since the number standing in for a missing y must not be
    // judged as a public value.
    return key.isConsistentPrivate(!y.empty()) ? ZCRV_OK : ZCRV_INVALID_KEY;
}

// The meaning of the parameters depends on the scheme: an encoded domain for KcdsaGivenDomain, a
// public exponent for RSA. The other schemes ignore them, yet they must still pass checkData.
ResultCode ZCRV_GenerateKeyPair(OutputBuffer& publicKey, OutputBuffer& privateKey, AlgorithmId id,
                                ByteView parameters) {
    const PublicKeyAlgorithm* algorithm = PublicKeyAlgorithm::find(id);
    if (!algorithm) return ZCRV_INVALID_ALGORITHM;
    if (!publicKey.room.data() || !privateKey.room.data()) return ZCRV_INVALID_KEY_POINTER;
    if (const ResultCode code = checkData(parameters)) return code;

    switch (algorithm->scheme) {
        case KcdsaGivenDomain: {
            const std::optional<KcdsaDomain> domain = KcdsaDomain::decode(parameters);
            if (!domain) return ZCRV_ASN1_OPERATION_FAILED;
            // The domain comes from the caller, so it is validated before a key is generated in
            // it.
            if (const ResultCode code = domain->validate()) return code;
            return encodeKeyPair(ZephKcdsaKey::generate(*domain), publicKey, privateKey);
        }
        case Kcdsa:
        case KcdsaVariant: return encodeKeyPair(generateKcdsaKeyAndDomain(algorithm->size.bits), publicKey, privateKey);
        case Ecdsa:
        case Ecdh: return encodeKeyPair(ZephEcKey::generate(algorithm->curve), publicKey, privateKey);
        // All RSA schemes arrive here, so an encryption or signature identifier generates a key
        // pair just as RsaKeyPair does.
        default: {
            const u32 exponent = zephRsaParseExponent(parameters);
            // An even exponent, zero included, has no inverse modulo the even p - 1, and 1 would
            // leave messages unchanged. 3 and 65537 pass.
            if (exponent % 2 == 0 || exponent == 1) return ZCRV_INVALID_DATA;
            return encodeKeyPair(ZephRsaKey::generate(algorithm->size.bits, exponent), publicKey, privateKey);
        }
    }
}

ResultCode ZCRV_AgreeKey(ByteView privateKey, AlgorithmId id, OutputBuffer& secret, ByteView peerPublicKey) {
    const PublicKeyAlgorithm* algorithm = PublicKeyAlgorithm::find(id);
    if (!algorithm || algorithm->scheme != Ecdh) return ZCRV_INVALID_ALGORITHM;
    if (const ResultCode code = checkKey(privateKey, algorithm->size.minPrivateKeyLength)) return code;
    const std::optional<ZephEcKey> key = ZephEcKey::decodePrivate(algorithm->curve, privateKey);
    if (!key) return ZCRV_INVALID_KEY;

    if (!secret.room.data()) return ZCRV_INVALID_DATA_POINTER;
    if (const ResultCode code = checkData(peerPublicKey)) return code;
    const std::optional<ZephEcKey> peer = ZephEcKey::decodePublic(algorithm->curve, peerPublicKey);
    // Both keys are decoded on the identifier's curve. An undecodable peer key gives
    // ZCRV_ASN1_OPERATION_FAILED, an undecodable own key ZCRV_INVALID_KEY.
    return peer ? key->agree(*peer, secret) : ZCRV_ASN1_OPERATION_FAILED;
}

}  // namespace Halyard
