#include "support/PublicKeyEngine.h"

#include <vector>

#include "CryptoCore/bignum/NumberBytes.h"
#include "support/Der.h"

namespace Halyard {

void PrintTo(const ZephBigNum& number, std::ostream* out) {
    PrintTo(NumberBytes::of(number).view(), out);
}

namespace test {
namespace {

EngineOutput collect(size_t room, const std::function<int(OutputBuffer&)>& operation) {
    std::vector<u8> storage(room);
    OutputBuffer output(storage);
    const int result = operation(output);
    return {result, ByteString(output.view())};
}

}  // namespace

EngineKeyPair engineKeyPair(AlgorithmId id, ByteView parameters, size_t room) {
    std::vector<u8> storage(room);
    OutputBuffer publicKey(storage);
    const auto [result, privateKey] =
        collect(room, [&](OutputBuffer& out) { return ZCRV_GenerateKeyPair(publicKey, out, id, parameters); });
    return {result, ByteString(publicKey.view()), privateKey};
}

EngineOutput engineSign(ByteView key, AlgorithmId id, ByteView data, size_t room) {
    return collect(room, [&](OutputBuffer& out) { return ZCRV_SignData(key, id, out, data); });
}

EngineOutput engineEncrypt(ByteView key, AlgorithmId id, CipherMode mode, ByteView input, size_t room) {
    return collect(room, [&](OutputBuffer& out) { return ZCRV_EncryptData(key, id, mode, out, input); });
}

EngineOutput engineDecrypt(ByteView key, AlgorithmId id, CipherMode mode, ByteView input, size_t room) {
    return collect(room, [&](OutputBuffer& out) { return ZCRV_DecryptData(key, id, mode, out, input); });
}

EngineOutput engineAgree(ByteView key, AlgorithmId id, ByteView peerKey, size_t room) {
    return collect(room, [&](OutputBuffer& out) { return ZCRV_AgreeKey(key, id, out, peerKey); });
}

ZephBigNum bigNum(ByteView bytes) {
    return ZephBigNum::fromBoundedBytes(bytes);
}

ByteString derBigNum(const ZephBigNum& value) {
    return tlv(0x02, {hex(value.bitLength() % 8 == 0 ? "00" : ""), NumberBytes::of(value)});
}

ByteString derBigNums(std::initializer_list<ZephBigNum> values) {
    ByteString contents;
    for (const ZephBigNum& value : values) contents += derBigNum(value);
    return tlv(0x30, {contents});
}

ZephBigNum bigNumAt(ByteView sequence, size_t index) {
    return bigNum(derContents(derAt(sequence, {index})));
}

}  // namespace test
}  // namespace Halyard
