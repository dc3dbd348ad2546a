/*
 * Translates the API's cipher codes to the toolkit's and back, and checks that keys, IVs and saved
 * chain states fit the cipher. Each check begins with lookUp in one table and then compares
 * against what NvEncrypt says of the algorithm found. A saved state is a six-octet header followed
 * by the engine's key state; the same function builds the header for saving and for checking, so
 * the two cannot drift apart.
 */
#include "LarkApi/crypt/ApiCipher.h"

#include "NvCrypto/NvEncrypt.h"
#include "Util/Format.h"

namespace Halyard {
namespace {

// Key length depends on the variant and IV length does not, hence two names: AES 192 takes a key
// of 24 bytes, but the 16-byte IV of all AES.
struct ApiCipher {
    unsigned apiCode;
    int algorithm;
    const char* name;    ///< in messages about the key
    const char* family;  ///< in messages about the IV
};

constexpr ApiCipher kCiphers[] = {
    {LARK_CIPHER_DES, alg::kDes, "DES", "DES"},
    {LARK_CIPHER_3DES, alg::kTripleDes, "3DES", "3DES"},
    {LARK_CIPHER_SEED, alg::kSeed, "SEED", "SEED"},
    {LARK_CIPHER_ARIA128, alg::kAria, "ARIA", "ARIA"},
    {LARK_CIPHER_ARIA192, alg::kAria192, "ARIA 192", "ARIA"},
    {LARK_CIPHER_ARIA256, alg::kAria256, "ARIA 256", "ARIA"},
    {LARK_CIPHER_AES128, alg::kAes128, "AES", "AES"},
    {LARK_CIPHER_AES192, alg::kAes192, "AES 192", "AES"},
    {LARK_CIPHER_AES256, alg::kAes256, "AES 256", "AES"},
};

/// Null, after reporting it, for an unknown code.
const ApiCipher* lookUp(ApiCall& call, unsigned apiCode, int& algorithm) {
    // `algorithm` is written on a match and otherwise keeps the caller's value. The pointer
    // returned goes into the constant table, so it stays valid.
    for (const ApiCipher& cipher : kCiphers) {
        if (cipher.apiCode != apiCode) continue;
        algorithm = cipher.algorithm;
        return &cipher;
    }
    call.fail(LARK_ERR_UNSUPPORTED_CIPHER);
    return nullptr;
}

int checkIv(ApiCall& call, const ApiCipher& cipher, ByteView iv) {
    const size_t length = NvEncrypt::blockLength(cipher.algorithm);
    if (iv.size() == length) return LARK_OK;
    return call.fail(LARK_ERR_BAD_IV_LENGTH,
                     formatText("%s 알고리즘은 %zu바이트의 IV가 필요합니다.", cipher.family, length));
}

}  // namespace

int checkSymmetricKeyIV(ApiCall& call, unsigned apiCode, int& algorithm) {
    return lookUp(call, apiCode, algorithm) ? LARK_OK : LARK_ERR_UNSUPPORTED_CIPHER;
}

int checkSymmetricKeyIV(ApiCall& call, unsigned apiCode, int& algorithm, ByteView key, ByteView iv) {
    const ApiCipher* cipher = lookUp(call, apiCode, algorithm);
    if (!cipher) return LARK_ERR_UNSUPPORTED_CIPHER;
    // The key is checked before the IV, so when both are wrong the caller hears about the key.
    if (const size_t length = NvEncrypt::keyLength(algorithm); key.size() != length) {
        return call.fail(LARK_ERR_BAD_KEY_LENGTH,
                         formatText("%s 알고리즘은 %zu바이트의 Key가 필요합니다.", cipher->name, length));
    }
    return checkIv(call, *cipher, iv);
}

namespace {

// The octet is part of the header comparison in checkKeyStateAndIV, so raising it refuses every
// state saved under the old number.
constexpr u8 kSavedStateVersion = 1;
constexpr size_t kSavedStateHeader = 6;

// A cipher code of 0x0123 with mode 2 would give the octets 01 00 00 01 23 02. Shifting makes the
// order the same on every platform.
ByteString savedStateHeader(int algorithm, int mode) {
    const auto code = static_cast<u32>(algorithm);
    const u8 header[kSavedStateHeader] = {kSavedStateVersion,          static_cast<u8>(code >> 24),
                                          static_cast<u8>(code >> 16), static_cast<u8>(code >> 8),
                                          static_cast<u8>(code),       static_cast<u8>(mode)};
    return ByteString(ByteView(header, sizeof header));
}

}  // namespace

ByteString savedKeyState(int algorithm, int mode, ByteView keyState) {
    return ByteString::concat({savedStateHeader(algorithm, mode), keyState});
}

int checkKeyStateAndIV(ApiCall& call, unsigned apiCode, int& algorithm, ByteView saved, ByteView iv,
                       ByteView& keyState) {
    const ApiCipher* cipher = lookUp(call, apiCode, algorithm);
    if (!cipher) return LARK_ERR_UNSUPPORTED_CIPHER;
    // Every cipher of the API chains in CBC, so a state names that mode or is another's.
    const bool namesThisCipher =
        saved.size() > kSavedStateHeader && saved.first(kSavedStateHeader) == savedStateHeader(algorithm, mode::kCbc);
    // A state of exactly six octets has nothing behind its header and is refused. `keyState` is
    // set before isKeyState judges it, so it counts only after LARK_OK.
    keyState = namesThisCipher ? saved.from(kSavedStateHeader) : ByteView();
    if (!namesThisCipher || !NvEncrypt::isKeyState(algorithm, keyState)) {
        return call.fail(LARK_ERR_BAD_KEY_LENGTH, formatText("%s 알고리즘의 ChangedKey가 아닙니다.", cipher->name));
    }
    return checkIv(call, *cipher, iv);
}

std::optional<unsigned> apiCipherOf(int algorithm) {
    // The table lists LARK_CIPHER_ARIA128 under alg::kAria, so alg::kAria128 needs this line to
    // reach the same API code. The way back through lookUp yields alg::kAria.
    if (algorithm == alg::kAria128) return LARK_CIPHER_ARIA128;
    for (const ApiCipher& cipher : kCiphers) {
        if (cipher.algorithm == algorithm) return cipher.apiCode;
    }
    return std::nullopt;
}

}  // namespace Halyard
