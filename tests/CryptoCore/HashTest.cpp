/*
 * Checks the hash functions without outside help, by known digests of "abc" and by comparing them
 * with themselves. A message must give the same digest however it is cut and whichever CPU path
 * does the work. The last test rebuilds the Has160 seed expansion from plain Has160 digests and
 * compares the two.
 */
#include "CryptoCore/hash/Hash.h"

#include "CryptoCore/Engine.h"
#include "support/Bytes.h"
#include "support/CpuPaths.h"

namespace Halyard::test {
namespace {

TEST(Hash, DigestsWithTheHashThatAnIdentifierNames) {
    using enum AlgorithmId;
    const std::pair<std::vector<AlgorithmId>, const char*> cases[] = {
        {{Md5, Rsa2048Md5}, "900150983cd24fb0d6963f7d28e17f72"},
        {{Sha1, Rsa512Sha1, RsaOaep2048Sha1, Kcdsa1024Sha1Variant, EcdsaC2pnb163v1},
         "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {{Sha256, RsaPss1024Sha256, RsaOaep2048Sha256, EcdsaSecp224r1},
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {{Sha512, Kcdsa2048Sha512},
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
         "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
        {{Has160, Kcdsa1024Has160}, "975e810488cf2a3d49838478124afce4b1c78804"},
    };
    onEveryCpuPath([&] {
        for (const auto& [ids, expected] : cases) {
            // Signature and encryption identifiers must lead to the hash they are used with, so
            // each identifier in a row has to give the digest of the plain hash at its head.
            for (const AlgorithmId id : ids) {
                u8 room[Digest::kMaxLength];
                OutputBuffer digest(room);
                EXPECT_EQ(ZCRV_DigestData(id, digest, "abc"), 0);
                EXPECT_EQ(digest.view(), hex(expected));
            }
        }
    });
}

TEST(Hash, DoesNotMindHowTheMessageIsCut) {
    using enum HashType;
    const ByteString message = noise(1000);
    for (const HashType type : {Md5, Sha1, Sha256, Sha512, Has160}) {
        // One object serves all piece sizes without a reset in between, so finish must leave it
        // ready for a new message.
        Hash hash(type);
        for (const size_t piece : {1, 63, 64, 65, 200}) {
            // The last piece usually reaches past the end: with 63 it starts at 945, where 55
            // bytes remain, and sub has to shorten it. The empty update after each piece must
            // change nothing.
            for (size_t at = 0; at < message.size(); at += piece) hash.update(message.view().sub(at, piece)).update({});
            EXPECT_EQ(hash.finish().view(), Hash::digest(type, message).view()) << piece;
        }
    }
}

TEST(Hash, AgreesWithThePortableCodeOnEveryCpuPath) {
    // Every length up to a few blocks, both sides of each block edge, and a long message in both an even and an odd
    // number of blocks, as some paths take the blocks in pairs. The first byte is skipped to leave the data unaligned.
    constexpr size_t kMiB = 1024 * 1024;
    const ByteString message = noise(3 * kMiB + 300);
    const ByteView data = message.view().from(1);
    std::vector<size_t> lengths;
    for (size_t length = 0; length <= 300; ++length) lengths.push_back(length);
    for (size_t blocks = 5; blocks <= 40; ++blocks) {
        for (const size_t length : {64 * blocks - 1, 64 * blocks, 64 * blocks + 1}) lengths.push_back(length);
    }
    // Taking off 128 bytes removes exactly one Sha512 block, from 24578 full blocks to 24577.
    for (const size_t length : {data.size(), data.size() - 128}) lengths.push_back(length);

    using enum HashType;
    for (const HashType type : {Md5, Sha1, Sha256, Sha512, Has160}) {
        std::vector<Digest> expected;
        {
            // The mask holds only within this block. The expected digests must be complete before
            // onEveryCpuPath chooses paths of its own.
            const platform::ScopedCpuFeatureMask portable;
            for (const size_t length : lengths) expected.push_back(Hash::digest(type, data.first(length)));
        }
        onEveryCpuPath([&] {
            for (size_t i = 0; i < lengths.size(); ++i) {
                ASSERT_EQ(Hash::digest(type, data.first(lengths[i])).view(), expected[i].view())
                    << static_cast<int>(type) << ", " << lengths[i] << " bytes";
            }
        });
    }
}

TEST(Hash, ExpandsASeedFromTheLastByteBackwards) {
    ByteString digests;
    for (u8 counter = 0; counter < 7; ++counter) {
        // Each new digest goes in front, so counter 0 supplies the last 20 bytes. Seven rounds
        // give 140 bytes, more than the 129 that 1025 bits need.
        digests = ByteString::concat({Hash(HashType::Has160).update("seed").update({&counter, 1}).finish(), digests});
    }
    // The mask clears the bits above the requested length in the first byte: 100 bits take 13
    // bytes, or 104 bits, which leaves four to clear and gives 0F.
    for (const auto& [bits, mask] : {std::pair{100, 0x0F}, {160, 0xFF}, {1024, 0xFF}, {1025, 0x01}}) {
        ByteString expected(digests.view().last((bits + 7) / 8));
        expected[0] &= mask;
        u8 room[140];
        EXPECT_EQ(ByteView(room, zephHas160Expand(room, bits, "seed")), expected);
    }
}

}  // namespace
}  // namespace Halyard::test
