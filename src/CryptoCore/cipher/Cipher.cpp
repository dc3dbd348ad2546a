/*
 * Maps algorithm identifiers to cipher families and runs the chosen family on a key state held
 * inside the Cipher object. A caller looks up an entry with findCipher, builds a Cipher on it,
 * then fills the state from a key or from stored state bytes. Encryption and decryption only pack
 * their arguments into a CipherPass and hand it to the family's `run`, which updates the caller's
 * chain where the mode uses one.
 */
#include "CryptoCore/cipher/Cipher.h"

#include <algorithm>

#include "Platform/SecureMemory.h"

namespace Halyard {
namespace {

constexpr CipherAlgorithm kAlgorithms[] = {
    kDesAlgorithm,
    {AlgorithmId::TripleDes, &kTripleDesFamily, 3 * kDesKeyLength},
    {AlgorithmId::Seed, &kSeedFamily, 16},
    {AlgorithmId::Aria128, &kAriaFamily, 16},
    {AlgorithmId::Aria192, &kAriaFamily, 24},
    {AlgorithmId::Aria256, &kAriaFamily, 32},
    {AlgorithmId::Aes128, &kAesFamily, 16},
    {AlgorithmId::Aes192, &kAesFamily, 24},
    {AlgorithmId::Aes256, &kAesFamily, 32},
    {AlgorithmId::Rc2_40, &kRc2Family, 5},
    {AlgorithmId::Rc2_64, &kRc2Family, 8},
    {AlgorithmId::Rc2_128, &kRc2Family, 16},
    {AlgorithmId::Rc2_192, &kRc2Family, 24},
    {AlgorithmId::Rc2_256, &kRc2Family, 32},
    {AlgorithmId::Rc4, &kRc4Family, 0},
};

}  // namespace

const CipherAlgorithm* findCipher(AlgorithmId id) {
    for (const CipherAlgorithm& algorithm : kAlgorithms) {
        if (algorithm.id == id) return &algorithm;
    }
    return nullptr;
}

Cipher::~Cipher() {
    wipe(m_state, m_algorithm.family->keyStateLength);
}

bool Cipher::setKey(ByteView key) {
    return m_algorithm.family->schedule(m_state, m_algorithm.keyLength == 0 ? key : key.first(m_algorithm.keyLength));
}

bool Cipher::setKeyState(ByteView keyState) {
    const CipherFamily& family = *m_algorithm.family;
    // The bytes are copied before they are judged, so a refused state stays in `m_state` until it
    // is replaced or wiped. After false, do not encrypt or decrypt.
    std::memcpy(m_state, keyState.data(), family.keyStateLength);
    if (!family.isSound(m_state, m_algorithm.keyLength)) return false;
    // The states of two families can be of one length (DES's and SEED's are). One that another family knows for the
    // schedule of its own key is that family's, and never runs as this one's.
    return std::none_of(std::begin(kAlgorithms), std::end(kAlgorithms), [&](const CipherAlgorithm& other) {
        // Only exact families get a say, since an inexact check could claim bytes that its family
        // never made.
        return other.family != &family && other.family->isSoundExact &&
               other.family->keyStateLength == family.keyStateLength && other.family->isSound(m_state, other.keyLength);
    });
}

void Cipher::encrypt(CipherMode mode, u8* chain, ByteView input, u8* output) {
    m_algorithm.family->run(m_state, {CipherDirection::Encrypt, mode, chain, input, output});
}

void Cipher::decrypt(CipherMode mode, u8* chain, ByteView input, u8* output) {
    m_algorithm.family->run(m_state, {CipherDirection::Decrypt, mode, chain, input, output});
}

}  // namespace Halyard
