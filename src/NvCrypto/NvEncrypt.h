#pragma once

#include "NvCrypto/NvCryptoBase.h"

namespace Halyard {

/// Symmetric and public-key encryption. The symmetric operations write straight from the input into one new buffer;
/// when the engine refuses, they leave the output empty. An unknown code leaves it untouched.
class NvEncrypt : public NvCryptoBase {
public:
    static constexpr size_t kMaxIvLength = 32;

    NvEncrypt() : NvCryptoBase("NvEncrypt") {}

    /// The key and block (and so IV) lengths of a symmetric cipher; 0 for any other code.
    static size_t keyLength(int code);
    static size_t blockLength(int code);
    /// Whether bytes from outside have the form of what GenerateKey makes for this cipher.
    static bool isKeyState(int code, ByteView keyState);

    /// Maps the three codes. 1, 2, 7: unknown algorithm, mode, padding.
    int changeCode(const CipherCodes& codes, CipherSpec& cipher);

    /// A key that is too long is cut. mode::kPrivateKey and mode::kPublicKey lead to EncryptData_Asym.
    /// 3: unknown code; 5: a bad key, or an IV beyond kMaxIvLength; 6: the encryption failed.
    int EncryptData(const CipherCodes& codes, ByteView key, ByteView iv, ByteView input, ByteString& output);
    /// 1: unknown code; 6: a bad key, or an IV beyond kMaxIvLength; 7: the decryption failed, as it does on a wrong
    /// padding.
    int DecryptData(const CipherCodes& codes, ByteView key, ByteView iv, ByteView input, ByteString& output);

    /// The length of the PKCS#5 padding (RFC 8018, 6.1.1) that ends `plain`, found in constant time; 0 for a wrong one,
    /// or when `plain` is not whole blocks of `blockLength`.
    static size_t paddingLength(ByteView plain, size_t blockLength);

    /// RSA with the DER key that the mode names. `output` changes only on success. 1: any failure.
    int EncryptData_Asym(int code, int modeCode, ByteView key, ByteView input, ByteString& output);
    int DecryptData_Asym(int code, int modeCode, ByteView key, ByteView input, ByteString& output);
    /// The same with the private key, for a block that anyone may have made: the engine's refusal writes no text and
    /// leaves `output` empty, so that it costs what a success does (RFC 3218, 2.3.2). 1: unknown code.
    int DecryptBlock_Asym(int code, ByteView privateKey, ByteView input, ByteString& output);

    /// The hashes of RSAES-OAEP and of its mask function, in the toolkit's codes.
    struct OaepHashes {
        int hash;
        int maskHash;
    };
    /// The unpadding of DecryptBlock_Asym alone, for a block as long as the modulus that a token's raw RSA gave: PKCS#1
    /// v1.5, or RSAES-OAEP with an empty label under `oaep`. A refused block leaves `output` empty and writes no text,
    /// in the time that a good one takes. 1: a hash that is not SHA-1, SHA-256 or SHA-512.
    int DecodeBlock_Asym(ByteView block, ByteString& output, std::optional<OaepHashes> oaep = std::nullopt);

    /// The key state for the two methods below. 1: unknown code; 2: the engine refused.
    int GenerateKey(int code, ByteView key, ByteString& keyState);
    /// On success `keyState` and `iv` are ready to continue the chain; on failure they are unchanged.
    /// 1: unknown code; 3: the engine refused.
    int EncryptData_NoGenKey(const CipherCodes& codes, ByteString& keyState, ByteString& iv, ByteView input,
                             ByteString& output);
    int DecryptData_NoGenKey(const CipherCodes& codes, ByteString& keyState, ByteString& iv, ByteView input,
                             ByteString& output);

private:
    /// What encryption and decryption differ in: the engine's operation, and the labels and sites of their failures.
    struct Direction;
    static const Direction kEncryption;
    static const Direction kDecryption;

    int mapAlgorithmAndMode(int code, int modeCode, CipherSpec& cipher);
    int crypt(const Direction& way, const CipherCodes& codes, ByteView key, ByteView iv, ByteView input,
              ByteString& output);
    int cryptWithKey(const Direction& way, CipherSpec cipher, ByteView key, ByteView iv, ByteView input,
                     ByteString& output);
    int cryptWithKeyState(const Direction& way, const CipherCodes& codes, ByteString& keyState, ByteString& iv,
                          ByteView input, ByteString& output);
    int cryptWithRsa(const Direction& way, int code, int modeCode, ByteView key, ByteView input, ByteString& output);
};

}  // namespace Halyard
