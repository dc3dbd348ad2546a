/*
 * Wraps the engine's key schedule and its encrypt and decrypt calls for the tests. The constructor
 * fills the key state, and run passes it with the IV as writable memory, so each call goes on from
 * where the last one stopped.
 */
#pragma once

#include <gtest/gtest.h>

#include "CryptoCore/Engine.h"
#include "support/Bytes.h"

namespace Halyard::test {

/// A key state and an IV, as a caller of the engine keeps them from one message to the next.
struct KeyedCipher {
    KeyedCipher(const CipherSpec& cipher, ByteView key, ByteView firstIv = {}) : spec(cipher), iv(firstIv) {
        u8 room[kMaxKeyStateLength];
        OutputBuffer made(room);
        EXPECT_EQ(ZCRV_GenerateKey(made, spec.id, key), ZCRV_OK);
        keyState = made.view();
    }

    ByteString encrypt(ByteView input) { return run(ZCRV_EncryptData, input); }
    ByteString decrypt(ByteView input) { return run(ZCRV_DecryptData, input); }

    ByteString run(int (*operation)(MutableBytes, const CipherSpec&, OutputBuffer&, ByteView, MutableBytes),
                   ByteView input) {
        ByteString room = ByteString::zeros(input.size() + spareRoom);
        OutputBuffer output({room.data(), room.size()});
        result = operation({keyState.data(), keyState.size()}, spec, output, input, {iv.data(), iv.size()});
        return ByteString(output.view());
    }

    CipherSpec spec;
    ByteString keyState;
    ByteString iv;
    // Output room beyond the input length. It may be negative: -1 wraps in the unsigned sum to one
    // byte less than the input, which therefore must not be empty.
    int spareRoom = 16;
    int result = 0;
};

}  // namespace Halyard::test
