#include "NvProcess/containers/PasswordPlaintext.h"

#include <optional>

#include "ASN1/ASN1Object.h"
#include "NvCrypto/NvEncrypt.h"

namespace Halyard {
namespace {

/// 1 when the two are equal, else 0, without a branch.
unsigned equalBit(size_t a, size_t b) {
    const size_t difference = a ^ b;
    return static_cast<unsigned>(((difference | (0 - difference)) >> (sizeof(size_t) * 8 - 1)) ^ 1);
}

/// 1 when a < b, else 0, without a branch; both below 2^63.
unsigned belowBit(size_t a, size_t b) {
    return static_cast<unsigned>((a - b) >> (sizeof(size_t) * 8 - 1));
}

}  // namespace

bool openPasswordPlaintext(const CipherCodes& cipher, ByteView key, ByteView iv, ByteView ciphertext,
                           PlaintextTest sound, ByteString& plain) {
    const size_t blockLength = NvEncrypt::blockLength(cipher.algorithm);
    CipherCodes whole = cipher;
    whole.padding = padding::kNone;
    ByteString decrypted;
    // What fails here depends on lengths and names alone, which the file shows to anyone.
    if (blockLength == 0 || NvEncrypt().DecryptData(whole, key, iv, ciphertext, decrypted) != 0) return false;

    // The element's header is in the first block, which the IV of the file makes whatever its writer likes: where it
    // says the element ends is no secret to that writer, so the work below may follow it.
    const std::optional<ASN1Object::DefiniteElement> first = ASN1Object::definiteElement(decrypted);
    const ByteView element = first ? decrypted.view().first(decrypted.size() - first->rest.size()) : decrypted.view();
    // The padding octets themselves are never looked at, only where the element says they begin: one to a block of
    // them. Were their values checked, a last block spliced after a block that the plaintext does not read, an
    // attribute's free text, a random, would open exactly when it ends in 01, a padding oracle that no reading of
    // the element can close; the element alone says whether the password was right.
    const size_t padding = decrypted.size() - element.size();
    const unsigned inLastBlock = (1 ^ equalBit(padding, 0)) & (1 ^ belowBit(blockLength, padding));
    const unsigned agrees = sound(element) ? 1U : 0U;
    if ((inLastBlock & (first ? 1U : 0U) & agrees) == 0) return false;
    plain = ByteString(element);
    return true;
}

}  // namespace Halyard
