// The one-shot operations of the symmetric ciphers.

#include <algorithm>

#include "CryptoCore/Engine.h"
#include "CryptoCore/PublicKeyAlgorithm.h"
#include "CryptoCore/cipher/Cipher.h"
#include "CryptoCore/cipher/Padding.h"
#include "Platform/SecureMemory.h"

namespace Halyard {
namespace {

/// One message through a cipher. It works on copies of the key state and the IV, so a failure leaves the caller's be.
class CipherOperation {
public:
    CipherOperation(const CipherAlgorithm& algorithm, const CipherSpec& spec)
        : m_family(*algorithm.family), m_spec(spec), m_cipher(algorithm) {}
    CipherOperation(const CipherOperation&) = delete;
    CipherOperation& operator=(const CipherOperation&) = delete;
    // Runs on every way out of an operation, so neither the chaining value nor the message's last
    // bytes stay in memory.
    ~CipherOperation() {
        wipe(m_chain);
        wipe(m_lastBlock);
    }

    // The order of the checks decides which stage a failure names. The caller's key state and IV
    // are written only after the cipher work has succeeded.
    int run(CipherDirection direction, MutableBytes keyState, OutputBuffer& output, ByteView input, MutableBytes iv) {
        if (const ResultCode code = init(keyState, iv)) return staged(Stage::Init, code);
        if (const ResultCode code = checkData(input)) return staged(Stage::Update, code);
        // encrypt and decrypt subtract the body length from the room. Without this check the
        // unsigned difference would wrap for a smaller room, and their own checks would pass.
        if (output.room.size() < input.size()) return staged(Stage::Update, ZCRV_NOT_ENOUGH_BUFFER);
        if (!m_cipher.setKeyState(keyState)) return staged(Stage::Update, ZCRV_INVALID_KEY);

        const bool encrypting = direction == CipherDirection::Encrypt;
        if (const ResultCode code = encrypting ? encrypt(output, input) : decrypt(output, input)) {
            return staged(Stage::Final, code);
        }
        // A stream cipher such as RC4 moves its state on with each byte, so the state goes back as
        // well as the IV. init has made sure that both buffers are long enough.
        std::copy_n(m_cipher.keyState().data(), m_family.keyStateLength, keyState.data());
        std::copy_n(m_chain, ivLength(), iv.data());
        return 0;
    }

private:
    size_t ivLength() const { return m_family.ivLength(m_spec.mode); }

    // ECB and CBC work on whole blocks only; the other modes take any length.
    bool accepts(size_t length) const {
        const bool needsWholeBlocks = m_spec.mode == CipherMode::Ecb || m_spec.mode == CipherMode::Cbc;
        return !needsWholeBlocks || length % m_family.blockLength == 0;
    }

    // Longer buffers pass, and only the leading bytes that the cipher needs are used.
    ResultCode init(ByteView keyState, ByteView iv) {
        if (!m_family.offers(m_spec.mode)) return ZCRV_INVALID_MODE;
        if (const ResultCode code = checkKey(keyState, m_family.keyStateLength)) return code;
        if (iv.size() < ivLength()) return ZCRV_INVALID_INIT_VECTOR;
        std::copy_n(iv.data(), ivLength(), m_chain);
        return ZCRV_OK;
    }

    // Whole blocks go straight from the input, and the rest is padded in m_lastBlock. With 16-byte
    // blocks and Pkcs5, 20 bytes split into 16 and 4, twelve bytes of 0C are added, and 32 come
    // out; 32 bytes get a whole block more and become 48.
    ResultCode encrypt(OutputBuffer& output, ByteView input) {
        const size_t blockLength = m_family.blockLength;
        const ByteView rest = input.last(input.size() % blockLength);
        const ByteView body = input.first(input.size() - rest.size());
        // Asks for a further block even if the padding adds nothing: 16 bytes without padding
        // still need room for 32.
        if (output.room.size() - body.size() < blockLength) return ZCRV_NOT_ENOUGH_BUFFER;

        std::copy(rest.begin(), rest.end(), m_lastBlock);
        const std::optional<size_t> padded = zephAddPadding({m_lastBlock, blockLength}, rest.size(), m_spec.padding);
        // Tested before anything is encrypted. Without padding, CBC fails here when bytes are left
        // over.
        if (!padded || !accepts(*padded)) return ZCRV_STAGED_OPERATION_FAILED;

        m_cipher.encrypt(m_spec.mode, m_chain, body, output.room.data());
        // Continues from the m_chain that the first call left, so the two calls must keep this
        // order.
        m_cipher.encrypt(m_spec.mode, m_chain, {m_lastBlock, *padded}, output.room.data() + body.size());
        output.length = body.size() + *padded;
        return ZCRV_OK;
    }

    ResultCode decrypt(OutputBuffer& output, ByteView input) {
        const size_t blockLength = m_family.blockLength;
        // The tail is the last whole block and any partial one after it, so the body stays a
        // multiple of the block. With 16-byte blocks, 32 bytes give a tail of 16, 37 give 21, and
        // 5 are all tail.
        const size_t tailLength = std::min(input.size(), blockLength + input.size() % blockLength);
        const size_t bodyLength = input.size() - tailLength;
        if (output.room.size() - bodyLength < blockLength) return ZCRV_NOT_ENOUGH_BUFFER;
        if (!accepts(input.size())) return ZCRV_STAGED_OPERATION_FAILED;

        m_cipher.decrypt(m_spec.mode, m_chain, input, output.room.data());
        const std::optional<size_t> kept =
            zephStripPadding(output.room.subspan(bodyLength, tailLength), blockLength, m_spec.padding);
        if (!kept) {
            // The whole message is already decrypted into the caller's buffer, so it is cleared
            // when the padding turns out bad.
            wipe(output.room.data(), input.size());
            return ZCRV_INVALID_ENCRYPTED_DATA;
        }
        // The padding stays in the buffer but outside the length: 32 bytes that end in 5 bytes of
        // padding give 16 + 11 = 27.
        output.length = bodyLength + *kept;
        return ZCRV_OK;
    }

    const CipherFamily& m_family;
    CipherSpec m_spec;
    Cipher m_cipher;
    u8 m_chain[Cipher::kMaxBlockLength] = {};
    u8 m_lastBlock[Cipher::kMaxBlockLength] = {};
};

/// An RSA identifier names a cipher too, but none that has a symmetric mode.
int refuse(AlgorithmId id) {
    const PublicKeyAlgorithm* algorithm = PublicKeyAlgorithm::find(id);
    return staged(Stage::Init, algorithm && algorithm->isRsaEncryption() ? ZCRV_INVALID_MODE : ZCRV_INVALID_ALGORITHM);
}

}  // namespace

ResultCode ZCRV_GenerateKey(OutputBuffer& keyState, AlgorithmId id, ByteView key) {
    const CipherAlgorithm* algorithm = findCipher(id);
    if (!algorithm) return ZCRV_INVALID_ALGORITHM;
    if (keyState.room.size() < algorithm->family->keyStateLength) return ZCRV_NOT_ENOUGH_BUFFER;
    if (const ResultCode code = checkData(key)) return code;
    // The test for an empty key stands by itself, so it holds even for a cipher whose key length
    // is 0.
    if (key.empty() || key.size() < algorithm->keyLength) return ZCRV_INVALID_DATA;

    Cipher cipher(*algorithm);
    return cipher.setKey(key) ? keyState.assign(cipher.keyState()) : ZCRV_INVALID_KEY;
}

int ZCRV_EncryptData(MutableBytes keyState, const CipherSpec& cipher, OutputBuffer& output, ByteView input,
                     MutableBytes iv) {
    const CipherAlgorithm* algorithm = findCipher(cipher.id);
    if (!algorithm) return refuse(cipher.id);
    return CipherOperation(*algorithm, cipher).run(CipherDirection::Encrypt, keyState, output, input, iv);
}

int ZCRV_DecryptData(MutableBytes keyState, const CipherSpec& cipher, OutputBuffer& output, ByteView input,
                     MutableBytes iv) {
    const CipherAlgorithm* algorithm = findCipher(cipher.id);
    if (!algorithm) return refuse(cipher.id);
    return CipherOperation(*algorithm, cipher).run(CipherDirection::Decrypt, keyState, output, input, iv);
}

}  // namespace Halyard
