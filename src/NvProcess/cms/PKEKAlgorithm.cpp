/*
 * Undoes the two CBC passes of a key wrap and gives out the content key once its checks have
 * passed. Both unwrap methods test the length first, because the shared helper cuts a block off
 * the first plaintext without looking at its size. They then compare the SHA-1 checksum at the end
 * of the second plaintext, and last test the payload's own form: octet parity for Triple DES, a
 * length octet and padding for RC2.
 */
#include "NvProcess/cms/PKEKAlgorithm.h"

#include <algorithm>
#include <bit>

#include "NvCrypto/NvEncrypt.h"
#include "NvCrypto/NvHash.h"
#include "Platform/SecureMemory.h"

namespace Halyard {
namespace {

constexpr size_t kBlockLength = 8;
constexpr size_t kChecksumLength = 8;
constexpr size_t kWrappedTripleDesLength = 40;
/// The IV, one block of payload and the checksum.
constexpr size_t kShortestWrap = 2 * kBlockLength + kChecksumLength;
constexpr u8 kOuterIv[] = {0x4A, 0xDD, 0xA2, 0x2C, 0x79, 0xE8, 0x21, 0x05};
constexpr char kWrongChecksum[] = "Checksum is different.";

ByteView payloadOf(ByteView checked) {
    return checked.first(checked.size() - kChecksumLength);
}

/// RFC 3217, 2.
bool checksumHolds(ByteView checked) {
    ByteString digest;
    NvHash().DigestData(alg::kSha1, payloadOf(checked), digest);
    return constantTimeEqual(digest.view().first(kChecksumLength), checked.last(kChecksumLength));
}

}  // namespace

int PKEKAlgorithm::unwrapTripleDESKey(ByteView wrapped, ByteString& key) {
    enter();
    if (wrapped.size() != kWrappedTripleDesLength) return fail(1, "bsTBDKey", "Encrypted Key length is not 40.");
    NvEncrypt engine;
    ByteString checked;
    if (decryptTwice(engine, alg::kTripleDes, wrapped, checked) != 0) return fail(2, "decrypt", engine);
    if (!checksumHolds(checked)) return fail(4, "bsIcv", kWrongChecksum);

    // 40 wrapped octets lose 8 to the inner IV and 8 to the checksum, which leaves a payload of
    // 24, three DES keys.
    const ByteView payload = payloadOf(checked);
    if (std::any_of(payload.begin(), payload.end(), [](u8 octet) { return std::popcount(octet) % 2 == 0; })) {
        return fail(5, "bsCek", "Odd parity is incorrect.");
    }
    key = payload;
    return 0;
}

int PKEKAlgorithm::unwrapRC2Key(ByteView wrapped, ByteString& key) {
    enter();
    if (wrapped.size() % kBlockLength != 0 || wrapped.size() < kShortestWrap) {
        return fail(1, "bsTBDKey", "Wrapped content-encryption key is not multiple of 8 octets.");
    }
    NvEncrypt engine;
    ByteString checked;
    if (const int pass = decryptTwice(engine, alg::kRc2_40, wrapped, checked)) {
        return pass == 1 ? fail(2, "decrypt", engine) : fail(3, "decrypt", "Data decryption failed.");
    }
    if (!checksumHolds(checked)) return fail(5, "ICV", kWrongChecksum);

    const size_t length = checked[0];
    const ByteView padded = payloadOf(checked).from(1);
    // The second test must precede the subtraction, which is unsigned and would wrap. A 16-octet
    // key takes 1 + 16 + 7 octets of payload: padded has 23, and 23 - 16 = 7 passes, while 8 would
    // be a needless block.
    if (length == 0 || length > padded.size() || padded.size() - length >= kBlockLength) {
        return fail(6, "bsLeckpad", "PAD length is more than 7.");
    }
    key = padded.first(length);
    return 0;
}

int PKEKAlgorithm::decryptTwice(NvEncrypt& engine, int cipher, ByteView wrapped, ByteString& checked) const {
    const CipherCodes codes{cipher, mode::kCbc, padding::kNone};
    ByteString inner;
    if (engine.DecryptData(codes, m_bsKEK, kOuterIv, wrapped, inner) != 0) return 1;
    // The whole first plaintext is reversed, IV included, so the inner IV can be read from the
    // front only after this.
    std::reverse(inner.data(), inner.data() + inner.size());
    const ByteView iv = inner.view().first(kBlockLength);
    return engine.DecryptData(codes, m_bsKEK, iv, inner.view().from(kBlockLength), checked) != 0 ? 2 : 0;
}

}  // namespace Halyard
