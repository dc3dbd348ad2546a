// How long a key file takes to be refused, by class of splice. The IV of a PBES2 file is in the clear, so whoever can
// change the file makes its first block the head of one element that swallows the blocks after it, c0 || X || c1, and
// X decides the last octet of the padding: 01 (good) or 00 (bad). Whoever can tell the two classes apart by time
// decrypts the file a block at a time. The classes are interleaved and timed through LARK_PRIKEY_Decrypt, at one
// iteration of PBKDF2 so that the derivation does not hide the rest; the two-sample Kolmogorov-Smirnov statistic says
// how far the distributions lie apart. Not a test: the figures depend on the machine.
//
//   keyfile_timing [CALLS_A_CLASS]     default 20000

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "KolmogorovSmirnov.h"
#include "Platform/Clock.h"
#include "lark/lark.h"
#include "support/Api.h"
#include "support/Bytes.h"
#include "support/Der.h"
#include "support/TestPki.h"
#include "support/peers/OpenSsl.h"

namespace Halyard::bench {
namespace {

using namespace test;

void require(bool succeeded, const char* what) {
    if (succeeded) return;
    std::fprintf(stderr, "keyfile_timing: %s failed\n", what);
    std::exit(EXIT_FAILURE);
}

void measure(const char* cipher, size_t perClass) {
    constexpr size_t kBlock = 16;
    const Identity& alice = TestPki::alice();
    const OpenSsl openssl;
    openssl.putIdentity("alice", alice);
    const ByteString file = openssl.bytes(std::string("pkcs8 -topk8 -iter 1 -v2 ") + cipher +
                                          " -in alice.key -outform DER -passout pass:secret");
    const ByteString ciphertext = derContents(derAt(file, {1}));
    const ByteString iv = derContents(derAt(file, {0, 1, 1, 1}));

    // 30 2D 02 01 00 30 03 06 01 00 04 23: one element of 47 octets, up to a padding of 01.
    const ByteString head = hex("302D02010030030601000423");
    ByteString forgedIv(iv);
    for (size_t i = 0; i < head.size(); ++i) forgedIv[i] ^= alice.key[i] ^ head[i];
    const auto spliced = [&](u8 pad, size_t variant) {
        ByteString x(ciphertext.view().first(kBlock));
        x[kBlock - 1] ^= alice.key[2 * kBlock - 1] ^ pad;
        x[0] ^= static_cast<u8>(variant);  // moves the first octet of the last block, and nothing of the padding
        const ByteString changed =
            ByteString::concat({ciphertext.view().first(kBlock), x, ciphertext.view().sub(kBlock, kBlock)});
        return derReplace(derReplace(file, {1}, tlv(0x04, {changed})), {0, 1, 1, 1}, tlv(0x04, {forgedIv}));
    };

    const Handle handle;
    Out opened;
    require(LARK_PRIKEY_Decrypt(handle, "secret", In(file), opened) == LARK_OK, "LARK_PRIKEY_Decrypt");
    constexpr size_t kFiles = 64;
    std::vector<ByteString> files[2];
    for (size_t i = 0; i < kFiles; ++i) {
        files[0].push_back(spliced(0x01, i));
        files[1].push_back(spliced(0x00, i));
    }
    int statuses[2] = {};
    const auto open = [&](size_t which, size_t i) {
        constexpr double kNanosecondsPerMicrosecond = 1000;
        Out key;
        const i64 start = platform::monotonicNanoseconds();
        const int status = LARK_PRIKEY_Decrypt(handle, "secret", In(files[which][i]), key);
        const i64 end = platform::monotonicNanoseconds();
        statuses[which] = status;
        return static_cast<double>(end - start) / kNanosecondsPerMicrosecond;
    };
    for (size_t i = 0; i < kFiles; ++i) open(i % 2, i);  // warm caches

    std::vector<double> times[2];
    for (size_t i = 0; i < 2 * perClass; ++i) {
        // In turns, but not in a fixed rhythm: the class of each pair's first call follows the noise.
        const size_t first = noise(1, static_cast<u32>(i / 2))[0] & 1;
        const size_t which = (i % 2) ^ first;
        times[which].push_back(open(which, (i / 2) % kFiles));
    }
    require(statuses[0] == LARK_ERR_WRONG_KEY_PASSWORD && statuses[1] == LARK_ERR_WRONG_KEY_PASSWORD,
            "the refusal of both classes");
    const KolmogorovSmirnov ks = compare(times[0], times[1]);
    std::printf("| PBES2 %s, forged IV | %zu | %.2f | %.2f | %+.2f | %.4f | %.3g |\n", cipher, perClass,
                median(times[0]), median(times[1]), median(times[1]) - median(times[0]), ks.statistic, ks.p);
}

}  // namespace
}  // namespace Halyard::bench

int main(int argc, char** argv) {
    using namespace Halyard::bench;
    const size_t perClass = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20000;
    std::puts("| file | calls a class | good padding, median us | bad padding, median us | difference | KS D | p |");
    std::puts("|---|--:|--:|--:|--:|--:|--:|");
    for (const char* cipher : {"aes-128-cbc", "aria-128-cbc"}) measure(cipher, perClass);
    return EXIT_SUCCESS;
}
