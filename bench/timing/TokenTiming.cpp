// How long a token takes to open a key block, by class of block: conformant (PKCS#1 v1.5 under the token's public key)
// and refused (any other block below the modulus). Whoever can tell the two apart by time has the oracle that
// Bleichenbacher's attack needs. The classes are interleaved and timed through LARK_PKCS11_DecryptData on SoftHSM,
// with detached content, so that every call loads a key and succeeds; the two-sample Kolmogorov-Smirnov statistic
// says how far the distributions lie apart. Not a test: the figures depend on the machine.
//
//   token_timing [CALLS_A_CLASS]     default 4000

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "KolmogorovSmirnov.h"
#include "Platform/Clock.h"
#include "lark/lark.h"
#include "support/Api.h"
#include "support/Bytes.h"
#include "support/Der.h"
#include "support/TestPki.h"
#include "support/peers/SoftHsm.h"
#include "support/peers/SoftHsmRelay.h"

namespace Halyard::bench {
namespace {

using namespace test;

void require(bool succeeded, const char* what) {
    if (succeeded) return;
    std::fprintf(stderr, "token_timing: %s failed\n", what);
    std::exit(EXIT_FAILURE);
}

enum class Road { Raw, Padded, Direct };

const char* nameOf(Road road) {
    switch (road) {
        case Road::Raw: return "raw RSA (CKM_RSA_X_509), our unpadding";
        case Road::Padded: return "the token's PKCS#1 v1.5 (CKM_RSA_PKCS)";
        case Road::Direct: return "raw RSA, SoftHSM loaded directly";
    }
    return "";
}

void measure(Road road, size_t perClass) {
    const SoftHsm hsm(SoftHsm::Token::Blank);
    std::unique_ptr<SoftHsmRelay> relay;
    if (road != Road::Direct) {
        relay = std::make_unique<SoftHsmRelay>();
        relay->showsRawRsa = road == Road::Raw;
    }
    const Handle handle;
    const Identity& alice = TestPki::aliceKm();
    require(LARK_MEDIA_Load(handle, relay ? relay->path() : SoftHsm::kModule) == LARK_OK, "loading the module");
    require(LARK_PKCS11_InitToken(handle, SoftHsm::kSoPin, SoftHsm::kPin) == LARK_OK, "LARK_PKCS11_InitToken");
    require(LARK_PKCS11_OpenSession(handle, SoftHsm::kPin) == LARK_OK, "LARK_PKCS11_OpenSession");
    require(LARK_PKCS11_WriteCertAndPriKey(handle, In(alice.certificate), In(alice.key)) == LARK_OK,
            "LARK_PKCS11_WriteCertAndPriKey");
    unsigned type = 0;
    Out subject;
    Out keyId;
    require(LARK_PKCS11_GetCertInfo(handle, 0, &type, subject, keyId) == LARK_OK, "LARK_PKCS11_GetCertInfo");

    Out message;
    require(LARK_CMS_MakeEnvelopedData(handle, LARK_CMS_CONTENT_INFO, In(alice.certificate), In("content"),
                                       LARK_CIPHER_AES128, message) == LARK_OK,
            "LARK_CMS_MakeEnvelopedData");
    const ByteString detached = derReplace(message.view(), {1, 0, 2, 2}, {});
    const size_t modulusLength = derContents(derAt(message.view(), {1, 0, 1, 0, 3})).size();

    // Many blocks a class, used in turn, so that no cache favours one block.
    constexpr size_t kBlocks = 64;
    std::vector<ByteString> envelopes[2];
    for (size_t i = 0; i < kBlocks; ++i) {
        Out conformant;
        require(LARK_CRYPT_AsymEncrypt(handle, LARK_KEY_PUBLIC, In(alice.certificate),
                                       In(noise(16, static_cast<u32>(i))), conformant) == LARK_OK,
                "LARK_CRYPT_AsymEncrypt");
        const ByteString refused = ByteString::concat({hex("01"), noise(modulusLength - 1, static_cast<u32>(i))});
        envelopes[0].push_back(derReplace(detached, {1, 0, 1, 0, 3}, tlv(0x04, {conformant.view()})));
        envelopes[1].push_back(derReplace(detached, {1, 0, 1, 0, 3}, tlv(0x04, {refused})));
    }
    const auto open = [&](const ByteString& envelope) {
        constexpr double kNanosecondsPerMicrosecond = 1000;
        const i64 start = platform::monotonicNanoseconds();
        const int status = LARK_PKCS11_DecryptData(handle, keyId, In(envelope), nullptr);
        const i64 end = platform::monotonicNanoseconds();
        require(status == LARK_OK, "LARK_PKCS11_DecryptData");
        return static_cast<double>(end - start) / kNanosecondsPerMicrosecond;
    };
    for (size_t i = 0; i < kBlocks; ++i) open(envelopes[i % 2][i]);  // the decoy's secret, and warm caches

    std::vector<double> times[2];
    for (size_t i = 0; i < 2 * perClass; ++i) {
        // In turns, but not in a fixed rhythm: the class of each pair's first call follows the noise.
        const size_t first = noise(1, static_cast<u32>(i / 2))[0] & 1;
        const size_t which = (i % 2) ^ first;
        times[which].push_back(open(envelopes[which][(i / 2) % kBlocks]));
    }
    const KolmogorovSmirnov ks = compare(times[0], times[1]);
    std::printf("| %s | %zu | %.1f | %.1f | %+.1f | %.4f | %.3g |\n", nameOf(road), perClass, median(times[0]),
                median(times[1]), median(times[1]) - median(times[0]), ks.statistic, ks.p);
}

}  // namespace
}  // namespace Halyard::bench

int main(int argc, char** argv) {
    using namespace Halyard::bench;
    const size_t perClass = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 4000;
    std::puts("| road | calls a class | conformant, median us | refused, median us | difference | KS D | p |");
    std::puts("|---|--:|--:|--:|--:|--:|--:|");
    for (const Road road : {Road::Padded, Road::Raw, Road::Direct}) measure(road, perClass);
    return EXIT_SUCCESS;
}
