// The one-shot digests, random bytes and MACs.

#include "CryptoCore/Engine.h"

#include "CryptoCore/mac/DesMac.h"
#include "CryptoCore/mac/Hmac.h"
#include "CryptoCore/random/Random.h"

namespace Halyard {
namespace {

/// The Init and Update stages, which making and checking a MAC share.
int computeMac(ByteView key, AlgorithmId id, ByteView data, Digest& mac) {
    const std::optional<HashType> hash = hmacHashOf(id);
    if (!hash && id != AlgorithmId::DesMac) return staged(Stage::Init, ZCRV_INVALID_ALGORITHM);
    // HMAC takes a key of any length, even an empty one; only DES-MAC has a minimum.
    if (const ResultCode code = checkKey(key, hash ? 0 : DesMac::kKeyLength)) return staged(Stage::Init, code);

    DesMac desMac;
    if (!hash && !desMac.setKey(key)) return staged(Stage::Init, ZCRV_STAGED_OPERATION_FAILED);
    // The key comes before the data, so when both are bad the result names the Init stage.
    if (const ResultCode code = checkData(data)) return staged(Stage::Update, code);
    mac = hash ? Hmac(*hash, key).compute(data) : desMac.compute(data);
    return 0;
}

}  // namespace

int ZCRV_DigestData(AlgorithmId id, OutputBuffer& digest, ByteView data) {
    const std::optional<HashType> type = hashTypeOf(id);
    if (!type) return staged(Stage::Init, ZCRV_INVALID_ALGORITHM);
    if (const ResultCode code = checkData(data)) return staged(Stage::Update, code);
    // A buffer too small for the digest shows up only here, as a failure of the Final stage.
    return staged(Stage::Final, digest.assign(Hash::digest(*type, data)));
}

// There are no stages here, so the bare code is returned.
ResultCode ZCRV_GenerateRandom(AlgorithmId id, MutableBytes output) {
    if (id != AlgorithmId::FipsRandom && id != AlgorithmId::DesRandom) return ZCRV_INVALID_ALGORITHM;
    const bool filled = id == AlgorithmId::FipsRandom ? zephFipsRandom(output) : zephDesRandom(output);
    return filled ? ZCRV_OK : ZCRV_STAGED_OPERATION_FAILED;
}

int ZCRV_GenerateMAC(ByteView key, AlgorithmId id, OutputBuffer& mac, ByteView data) {
    Digest computed;
    if (const int result = computeMac(key, id, data, computed)) return result;
    return staged(Stage::Final, mac.assign(computed));
}

int ZCRV_VerifyMAC(ByteView key, AlgorithmId id, ByteView mac, ByteView data) {
    Digest computed;
    // Errors in the key, the identifier or the data are reported before the given MAC is looked
    // at.
    if (const int result = computeMac(key, id, data, computed)) return result;
    if (const ResultCode code = checkData(mac)) return staged(Stage::Final, code);
    // Only a MAC that is too short is invalid data. For HMAC-SHA-256, which makes 32 bytes, 31
    // bytes give 3101, while 33 bytes go on to the comparison and give 3116.
    if (mac.size() < computed.size()) return staged(Stage::Final, ZCRV_INVALID_DATA);
    return staged(Stage::Final, constantTimeEqual(mac, computed) ? ZCRV_OK : ZCRV_VERIFY_FAIL);
}

}  // namespace Halyard
