// Takes the input for a signature of each scheme. The keys are new in every run, so none may verify.

#include <cstdlib>
#include <vector>

#include "support/PublicKeyEngine.h"

using namespace Halyard;

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    static const auto kPublicKeys = [] {
        using enum AlgorithmId;
        std::vector<std::pair<AlgorithmId, ByteString>> keys;
        for (const AlgorithmId id : {Rsa512Sha1, RsaPss1024Sha1, Kcdsa1024Sha1, EcdsaSect163k1, EcdsaSecp160r1}) {
            keys.emplace_back(id, test::engineKeyPair(id).publicKey);
        }
        return keys;
    }();

    for (const auto& [id, publicKey] : kPublicKeys) {
        const int result = ZCRV_VerifyData(publicKey, id, {data, size}, "m");
        if (result != staged(Stage::Final, ZCRV_INVALID_SIGNATURE) &&
            result != staged(Stage::Final, ZCRV_VERIFY_FAIL)) {
            std::abort();
        }
    }
    return 0;
}
