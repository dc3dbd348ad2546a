/*
 * Computes and checks MACs through the engine, and opens a keyed HMAC for repeated use.
 * GenerateMAC and VerifyMAC both pass their data through padded, so that the two agree on the
 * message.
 */
#include "NvCrypto/NvMac.h"

#include "CryptoCore/Engine.h"
#include "CryptoCore/cipher/Cipher.h"
#include "NvCrypto/ScratchBuffer.h"

namespace Halyard {
namespace {

/// The argument that a code naming no algorithm is reported under.
constexpr char kAlgorithmArgument[] = "nAlgID";

/// The data as the engine is to see them. It pads only a partial block of DES-MAC, so aligned data get theirs here.
ByteView padded(AlgorithmId id, ByteView data, ByteString& storage) {
    constexpr u8 kZeroBlock[kDesBlockLength] = {};
    // For DES-MAC, 16 bytes become 24 and none become 8, while 13 are left for the engine to pad.
    // Refused data go on unchanged, so that the engine reports them.
    if (id != AlgorithmId::DesMac || data.size() % sizeof kZeroBlock != 0 || checkData(data) != ZCRV_OK) return data;
    storage = ByteString::concat({data, kZeroBlock});
    return storage;
}

}  // namespace

int NvMac::GenerateMAC(int code, ByteView key, ByteView data, ByteString& mac) {
    const std::optional<AlgorithmId> id = getZCRV_AlgID(code);
    if (!id) return fail(1, kAlgorithmArgument, *this);

    // padded may return a view of this string, so it has to outlive the engine call.
    ByteString storage;
    DigestBuffer computed;
    if (const int result = ZCRV_GenerateMAC(key, *id, computed, padded(*id, data, storage))) {
        return fail(10, "ZCRV_GenerateMAC", zephResultText(result));
    }
    mac = computed.view();
    return 0;
}

int NvMac::VerifyMAC(int code, ByteView key, ByteView data, ByteView mac) {
    const std::optional<AlgorithmId> id = getZCRV_AlgID(code);
    if (!id) return fail(1, kAlgorithmArgument, *this);

    ByteString storage;
    const int result = ZCRV_VerifyMAC(key, *id, mac, padded(*id, data, storage));
    return result == 0 ? 0 : fail(2, "ZCRV_VerifyMAC", zephResultText(result));
}

std::optional<Hmac> NvMac::openHmac(int code, ByteView key) {
    m_nStatus = 0;
    const std::optional<AlgorithmId> id = getZCRV_AlgID(code);
    if (!id) {
        failStatus(1, kAlgorithmArgument, *this);
        return std::nullopt;
    }
    const std::optional<HashType> type = hmacHashOf(*id);
    // A code without an HMAC hash is refused before its key is looked at; both refusals leave
    // through the same report below.
    const ResultCode refusal = type ? checkKey(key, 0) : ZCRV_INVALID_ALGORITHM;
    if (type && refusal == ZCRV_OK) return Hmac(*type, key);
    failStatus(10, "ZCRV_GenerateMAC", zephResultText(staged(Stage::Init, refusal)));
    return std::nullopt;
}

}  // namespace Halyard
