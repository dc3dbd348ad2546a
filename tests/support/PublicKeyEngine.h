#pragma once

#include "CryptoCore/Engine.h"
#include "CryptoCore/bignum/ZephBigNum.h"
#include "support/Bytes.h"

// The engine's public-key operations with results held by value.

namespace Halyard {

void PrintTo(const ZephBigNum& number, std::ostream* out);

namespace test {

struct EngineOutput {
    int result;
    ByteString bytes;
};

struct EngineKeyPair {
    int result;
    ByteString publicKey;
    ByteString privateKey;
};

inline constexpr size_t kAmpleRoom = 4096;

// Each output is an allocation of exactly `room` bytes, so that AddressSanitizer sees a write past it.
EngineKeyPair engineKeyPair(AlgorithmId id, ByteView parameters = {}, size_t room = kAmpleRoom);
EngineOutput engineSign(ByteView key, AlgorithmId id, ByteView data, size_t room = kAmpleRoom);
EngineOutput engineEncrypt(ByteView key, AlgorithmId id, CipherMode mode, ByteView input, size_t room = kAmpleRoom);
EngineOutput engineDecrypt(ByteView key, AlgorithmId id, CipherMode mode, ByteView input, size_t room = kAmpleRoom);
EngineOutput engineAgree(ByteView key, AlgorithmId id, ByteView peerKey, size_t room = kAmpleRoom);

ZephBigNum bigNum(ByteView bytes);
/// A whole INTEGER element, and a SEQUENCE of them.
ByteString derBigNum(const ZephBigNum& value);
ByteString derBigNums(std::initializer_list<ZephBigNum> values);
/// The value of a component of a SEQUENCE.
ZephBigNum bigNumAt(ByteView sequence, size_t index);

}  // namespace test
}  // namespace Halyard
