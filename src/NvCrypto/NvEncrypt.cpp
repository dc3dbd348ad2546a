/*
 * Encrypts and decrypts with symmetric ciphers and RSA, after turning the toolkit's numeric codes
 * into the engine's ids. Paired methods share one private body and pass it a Direction: crypt
 * sends the two RSA key modes to cryptWithRsa and the rest through changeCode to cryptWithKey,
 * which builds a temporary key state from the key. To chain calls, a caller makes the key state
 * once with GenerateKey and hands it, with the IV, to the _NoGenKey methods. Failures come back as
 * small site numbers, and an outer method may report its own site on top of an inner one.
 */
#include "NvCrypto/NvEncrypt.h"

#include <algorithm>

#include "CryptoCore/Engine.h"
#include "CryptoCore/Words.h"
#include "CryptoCore/cipher/Cipher.h"
#include "CryptoCore/rsa/RsaOaepPss.h"
#include "CryptoCore/rsa/RsaPkcs1.h"
#include "NvCrypto/ScratchBuffer.h"
#include "Util/Format.h"

namespace Halyard {

struct NvEncrypt::Direction {
    // The two pointers differ in their parameter lists, which is what selects the right overload
    // where the tables below give both the same name.
    int (*symmetric)(MutableBytes, const CipherSpec&, OutputBuffer&, ByteView, MutableBytes);
    int (*rsa)(ByteView, AlgorithmId, CipherMode, OutputBuffer&, ByteView);
    const char* operation;

    // The methods under which the engine's refusals are reported.
    const char* withKey;
    const char* withKeyState;
    const char* withRsa;

    const char* outerLabel;
    const char* keyStatePaddingLabel;
    // crypt and cryptWithKey return these numbers to the caller, so changing one changes a public
    // result.
    int unknownCodeSite;
    int keySite;
    int cipherSite;

    std::string label(const CipherSpec& cipher) const {
        return formatText("[%s] nAlgID = %d, nEncMode = %d", operation, static_cast<int>(cipher.id),
                          static_cast<int>(cipher.mode));
    }

    std::string label(const CipherSpec& cipher, const char* paddingLabel) const {
        return label(cipher) + formatText(", %s = %d", paddingLabel, static_cast<int>(cipher.padding));
    }

    /// Runs the cipher into a buffer of its own, since the input may lie in the output. Returns the engine's result.
    int run(const CipherSpec& cipher, MutableBytes keyState, MutableBytes iv, ByteView input,
            ByteString& output) const {
        // A refused input counts as empty here, so its size never enters the allocation; the
        // engine still gets the input itself and gives the result.
        const size_t inputRoom = checkData(input) == ZCRV_OK ? input.size() : 0;
        // Padding can add up to one whole block: 16 bytes under an 8-byte block may become 24.
        ByteString storage = ByteString::forOverwrite(inputRoom + Cipher::kMaxBlockLength);
        OutputBuffer buffer({storage.data(), storage.size()});
        const int result = symmetric(keyState, cipher, buffer, input, iv);
        // After a refusal the length drops to 0, so nothing the engine had already written reaches
        // the caller.
        storage.setLength(result == 0 ? static_cast<i64>(buffer.length) : 0);
        // The output is replaced only after the engine has finished reading, as the input may be a
        // view of it.
        output = std::move(storage);
        return result;
    }
};

// constinit demands compile-time initialisation, so the table is ready even for code that runs
// before main.
constinit const NvEncrypt::Direction NvEncrypt::kEncryption = {
    .symmetric = ZCRV_EncryptData,
    .rsa = ZCRV_EncryptData,
    .operation = "ZCRV_EncryptData",
    .withKey = "_SymEnc",
    .withKeyState = "_EncNoGenKey",
    .withRsa = "_AsymEnc",
    .outerLabel = "PaddingType",
    .keyStatePaddingLabel = "nPaddintType",
    .unknownCodeSite = 3,
    .keySite = 5,
    .cipherSite = 6,
};

// The sites do not line up with those of encryption: 6 is a failed cipher there, but a bad key or
// IV here.
constinit const NvEncrypt::Direction NvEncrypt::kDecryption = {
    .symmetric = ZCRV_DecryptData,
    .rsa = ZCRV_DecryptData,
    .operation = "ZCRV_DecryptData",
    .withKey = "_SymDec",
    .withKeyState = "_DecNoGenKey",
    .withRsa = "_AsymDec",
    .outerLabel = "this",
    .keyStatePaddingLabel = "nPaddingType",
    .unknownCodeSite = 1,
    .keySite = 6,
    .cipherSite = 7,
};

namespace {

using KeyStateBuffer = ScratchBuffer<kMaxKeyStateLength>;
using IvBuffer = ScratchBuffer<NvEncrypt::kMaxIvLength>;

// Its key is K1 and K2, 2 * 8 = 16 bytes. prepareKey replaces this id with TripleDes before the
// engine makes the key state.
constexpr CipherAlgorithm kTwoKeyTripleDes = {AlgorithmId::TwoKeyTripleDes, &kTripleDesFamily, 2 * kDesKeyLength};

// The two-key kind is answered from the constant above, the rest by findCipher. Callers must
// expect null, for a missing id as for one that is no symmetric cipher.
const CipherAlgorithm* cipherOf(std::optional<AlgorithmId> id) {
    if (!id) return nullptr;
    return id == kTwoKeyTripleDes.id ? &kTwoKeyTripleDes : findCipher(*id);
}

/// A cipher never runs under the first octets of a key longer than its own: that would be the key of another cipher
/// than the one it was made for. (A shorter key the engine refuses.) RC2 is named by an effective key length that may
/// be shorter than its key (RFC 2268, 2), and a cipher of any key length takes any.
bool isNoLongerKey(const CipherAlgorithm* cipher, ByteView key) {
    // No cipher means no length to compare, so the key passes and the refusal is left to a later
    // step.
    return !cipher || cipher->keyLength == 0 || cipher->family == &kRc2Family || key.size() <= cipher->keyLength;
}

/// Makes the key state. Two-key triple DES turns into the three-key kind under K1, K2, K1.
ResultCode prepareKey(CipherSpec& cipher, ByteView key, OutputBuffer& keyState) {
    // This must precede the change of id: a 24-byte key is too long for the two-key kind but would
    // pass as a TripleDes key.
    if (!isNoLongerKey(cipherOf(cipher.id), key)) return ZCRV_INVALID_KEY;
    if (cipher.id != kTwoKeyTripleDes.id) return ZCRV_GenerateKey(keyState, cipher.id, key);
    // The change reaches the caller's spec, which then runs the cipher, and labels its failures,
    // as TripleDes.
    cipher.id = AlgorithmId::TripleDes;
    // The two first() calls below need 16 bytes to cut from, so a short key has to be refused
    // here.
    if (checkKey(key, kTwoKeyTripleDes.keyLength) != ZCRV_OK) return ZCRV_INVALID_DATA;
    // Bytes 0 to 7, 8 to 15, then 0 to 7 again make the 24 bytes of a three-key key.
    const ByteString threeKeys = ByteString::concat({key.first(kTwoKeyTripleDes.keyLength), key.first(kDesKeyLength)});
    return ZCRV_GenerateKey(keyState, cipher.id, threeKeys);
}

}  // namespace

// A cipher that takes a key of any length has 0 here too, so 0 alone does not prove that the code
// is unknown.
size_t NvEncrypt::keyLength(int code) {
    const CipherAlgorithm* cipher = cipherOf(findAlgorithm(code));
    return cipher ? cipher->keyLength : 0;
}

size_t NvEncrypt::blockLength(int code) {
    const CipherAlgorithm* cipher = cipherOf(findAlgorithm(code));
    return cipher ? cipher->family->blockLength : 0;
}

size_t NvEncrypt::paddingLength(ByteView plain, size_t blockLength) {
    // This early return depends on lengths alone, so its timing tells nothing about the bytes of
    // the padding.
    if (blockLength == 0 || blockLength > Cipher::kMaxBlockLength || plain.empty() || plain.size() % blockLength != 0)
        return 0;
    // All ones if a < b, else 0, without a branch; both are small.
    const auto below = [](u32 a, u32 b) { return 0 - settled((a - b) >> 31); };
    const ByteView last = plain.last(blockLength);
    const u32 size = static_cast<u32>(blockLength);
    const u32 count = last.back();
    // With blocks of 8, a last byte of 9 or of 0 sets every bit of `wrong`.
    u32 wrong = below(size, count) | below(count, 1);
    // The loop visits the whole block whatever the count is, so its time does not show it. For an
    // end of 03 03 03 the first mask covers i = 0 to 2 and each byte matches; for 05 03 03 the
    // byte at i = 2 differs and sets `wrong`.
    for (u32 i = 0; i < size; ++i) wrong |= below(i, count) & ~below(last[size - 1 - i] ^ count, 1);
    // Gives the count, 3 in the first case, or 0 once `wrong` is all ones, again without a branch.
    return count & ~wrong;
}

bool NvEncrypt::isKeyState(int code, ByteView keyState) {
    const CipherAlgorithm* cipher = cipherOf(findAlgorithm(code));
    // The length is compared first, so setKeyState only ever sees a state of its family's size.
    return cipher && keyState.size() == cipher->family->keyStateLength && Cipher(*cipher).setKeyState(keyState);
}

int NvEncrypt::changeCode(const CipherCodes& codes, CipherSpec& cipher) {
    // The mapping assigns the whole spec and so resets the padding, which therefore has to be set
    // after it.
    if (const int site = mapAlgorithmAndMode(codes.algorithm, codes.mode, cipher)) return site;
    const std::optional<PaddingType> type = getZCRV_Padding(codes.padding);
    if (!type) return fail(7, "PaddingType", *this);
    cipher.padding = *type;
    return 0;
}

int NvEncrypt::EncryptData(const CipherCodes& codes, ByteView key, ByteView iv, ByteView input, ByteString& output) {
    return crypt(kEncryption, codes, key, iv, input, output);
}

int NvEncrypt::DecryptData(const CipherCodes& codes, ByteView key, ByteView iv, ByteView input, ByteString& output) {
    return crypt(kDecryption, codes, key, iv, input, output);
}

int NvEncrypt::EncryptData_Asym(int code, int modeCode, ByteView key, ByteView input, ByteString& output) {
    return cryptWithRsa(kEncryption, code, modeCode, key, input, output);
}

int NvEncrypt::DecryptData_Asym(int code, int modeCode, ByteView key, ByteView input, ByteString& output) {
    return cryptWithRsa(kDecryption, code, modeCode, key, input, output);
}

// Calls the engine directly, because cryptWithRsa would write a text on refusal. The return value
// is 0 even then, so a caller has to look at `output`, where a refusal and an empty message look
// the same.
int NvEncrypt::DecryptBlock_Asym(int code, ByteView privateKey, ByteView input, ByteString& output) {
    CipherSpec cipher;
    if (mapAlgorithmAndMode(code, mode::kPrivateKey, cipher) != 0) return fail(1, kDecryption.outerLabel, *this);
    PublicKeyResultBuffer made;
    const bool refused = kDecryption.rsa(privateKey, cipher.id, cipher.mode, made, input) != 0;
    // A refusal only changes the length that is copied; both outcomes run the same statements.
    output = made.view().first(refused ? 0 : made.view().size());
    return 0;
}

int NvEncrypt::DecodeBlock_Asym(ByteView block, ByteString& output, std::optional<OaepHashes> oaep) {
    std::optional<NumberBytes> message;
    if (oaep) {
        const auto typeOf = [](int code) {
            const std::optional<AlgorithmId> id = findAlgorithm(code);
            const std::optional<HashType> type = id ? hashTypeOf(*id) : std::nullopt;
            // MD5 and HAS-160 become "no hash", and so end in the same failure as a code that
            // names none.
            return type == HashType::Md5 || type == HashType::Has160 ? std::nullopt : type;
        };
        const std::optional<HashType> hash = typeOf(oaep->hash);
        const std::optional<HashType> maskHash = typeOf(oaep->maskHash);
        // This depends on the caller's codes and not on the block, so writing a text reveals
        // nothing about the block.
        if (!hash || !maskHash) return fail(1, "OaepHashes", "RSAES-OAEP takes SHA-1, SHA-256 or SHA-512.");
        message = zephRsaOaepDecode(*hash, *maskHash, block);
    } else {
        message = zephRsaPkcs1Unpad(block);
    }
    output = message ? message->view() : ByteView();
    return 0;
}

int NvEncrypt::GenerateKey(int code, ByteView key, ByteString& keyState) {
    const std::optional<AlgorithmId> id = getZCRV_AlgID(code);
    if (!id) return fail(1, kLicenseCheck, *this);

    // A key that is too long shares site 2 with the engine's own refusals, and `keyState` is still
    // untouched.
    if (!isNoLongerKey(findCipher(*id), key)) return fail(2, "ZCRV_GenerateKey", zephResultText(ZCRV_INVALID_KEY));
    KeyStateBuffer made;
    if (const int result = ZCRV_GenerateKey(made, *id, key)) return fail(2, "ZCRV_GenerateKey", zephResultText(result));
    keyState = made.view();
    return 0;
}

int NvEncrypt::EncryptData_NoGenKey(const CipherCodes& codes, ByteString& keyState, ByteString& iv, ByteView input,
                                    ByteString& output) {
    return cryptWithKeyState(kEncryption, codes, keyState, iv, input, output);
}

int NvEncrypt::DecryptData_NoGenKey(const CipherCodes& codes, ByteString& keyState, ByteString& iv, ByteView input,
                                    ByteString& output) {
    return cryptWithKeyState(kDecryption, codes, keyState, iv, input, output);
}

int NvEncrypt::mapAlgorithmAndMode(int code, int modeCode, CipherSpec& cipher) {
    const std::optional<AlgorithmId> id = getZCRV_AlgID(code);
    if (!id) return fail(1, "AlgorithmID", *this);
    const std::optional<CipherMode> cipherMode = getZCRV_EncMode(modeCode);
    if (!cipherMode) return fail(2, "Mode", *this);
    // Reached only when both codes are known, so a failure leaves `cipher` as it was.
    cipher = {*id, *cipherMode};
    return 0;
}

int NvEncrypt::crypt(const Direction& way, const CipherCodes& codes, ByteView key, ByteView iv, ByteView input,
                     ByteString& output) {
    // Tested on the raw mode, before changeCode, so RSA needs no valid padding code; the IV is
    // ignored as well.
    if (codes.mode == mode::kPrivateKey || codes.mode == mode::kPublicKey) {
        return cryptWithRsa(way, codes.algorithm, codes.mode, key, input, output);
    }
    CipherSpec cipher;
    // The inner site is replaced: for an unknown padding changeCode gives 7, but EncryptData
    // returns 3 and DecryptData 1.
    if (changeCode(codes, cipher) != 0) return fail(way.unknownCodeSite, way.outerLabel, *this);
    return cryptWithKey(way, cipher, key, iv, input, output);
}

// `cipher` is taken by value because prepareKey may change its id.
int NvEncrypt::cryptWithKey(const Direction& way, CipherSpec cipher, ByteView key, ByteView iv, ByteView input,
                            ByteString& output) {
    enter(way.withKey);
    KeyStateBuffer keyState;
    IvBuffer chain;
    // The engine works on this copy of the IV, so the caller's bytes stay as they are.
    const bool ivFits = checkData(iv) == ZCRV_OK && chain.assign(iv) == ZCRV_OK;
    // A bad IV skips the key and is reported at the key's site, as invalid data.
    if (const int result = ivFits ? prepareKey(cipher, key, keyState) : ZCRV_INVALID_DATA) {
        // run, which would empty the output on a refusal, is not reached on this path.
        output.clear();
        return fail(way.keySite, "ZCRV_GenerateKey", zephResultText(result));
    }
    const int result = way.run(cipher, keyState.bytes(), chain.bytes(), input, output);
    return result == 0 ? 0 : fail(way.cipherSite, way.label(cipher, "nPaddintType").c_str(), zephResultText(result));
}

int NvEncrypt::cryptWithKeyState(const Direction& way, const CipherCodes& codes, ByteString& keyState, ByteString& iv,
                                 ByteView input, ByteString& output) {
    CipherSpec cipher;
    if (changeCode(codes, cipher) != 0) return fail(1, "this", *this);

    enter(way.withKeyState);
    // The views lie over the caller's own strings, so the engine's updates of key state and IV
    // carry over to the next call.
    const int result = way.run(cipher, {keyState.data(), keyState.size()}, {iv.data(), iv.size()}, input, output);
    if (result == 0) return 0;
    // The result, 2, is dropped: this call records the engine's reason, and the next gives the
    // site that is returned.
    fail(2, way.label(cipher, way.keyStatePaddingLabel).c_str(), zephResultText(result));
    return fail(3, way.outerLabel, *this);
}

int NvEncrypt::cryptWithRsa(const Direction& way, int code, int modeCode, ByteView key, ByteView input,
                            ByteString& output) {
    CipherSpec cipher;
    if (mapAlgorithmAndMode(code, modeCode, cipher) != 0) return fail(1, way.outerLabel, *this);

    // Entered after the mapping, so that only the engine's refusals are reported under this name.
    enter(way.withRsa);
    PublicKeyResultBuffer made;
    if (const int result = way.rsa(key, cipher.id, cipher.mode, made, input)) {
        return fail(1, way.label(cipher).c_str(), zephResultText(result));
    }
    // The copy out of the scratch buffer comes last, so a failure leaves `output` alone and
    // `input` may be a view of it.
    output = made.view();
    return 0;
}

}  // namespace Halyard
