#pragma once

#include "CryptoCore/cipher/CipherFamily.h"

namespace Halyard {

/// What a cipher identifier stands for.
struct CipherAlgorithm {
    AlgorithmId id;
    const CipherFamily* family;
    size_t keyLength;  ///< 0: any
};

/// A DES key keeps a parity bit in each byte; triple DES takes three keys in a row (NIST SP 800-67).
inline constexpr size_t kDesKeyLength = 8;
inline constexpr size_t kDesBlockLength = 8;
inline constexpr CipherAlgorithm kDesAlgorithm = {AlgorithmId::Des, &kDesFamily, kDesKeyLength};

/// Null unless `id` names a symmetric cipher.
const CipherAlgorithm* findCipher(AlgorithmId id);

/// A symmetric cipher with its key state, which is wiped at the end. Set a key or a key state before anything else.
class Cipher {
public:
    static constexpr size_t kMaxBlockLength = 16;
    static constexpr size_t kStateRoom = 1032;

    explicit Cipher(const CipherAlgorithm& algorithm) : m_algorithm(algorithm) {}
    Cipher(const Cipher&) = delete;
    Cipher& operator=(const Cipher&) = delete;
    ~Cipher();

    /// The key must be long enough and not empty; any more is ignored. False for a weak DES key.
    [[nodiscard]] bool setKey(ByteView key);
    /// The state must be long enough. False for one that no key of this length can have made.
    [[nodiscard]] bool setKeyState(ByteView keyState);
    ByteView keyState() const { return {m_state, m_algorithm.family->keyStateLength}; }

    /// The arguments are those of CipherPass.
    void encrypt(CipherMode mode, u8* chain, ByteView input, u8* output);
    void decrypt(CipherMode mode, u8* chain, ByteView input, u8* output);

private:
    const CipherAlgorithm& m_algorithm;
    alignas(16) u8 m_state[kStateRoom];
};

}  // namespace Halyard
