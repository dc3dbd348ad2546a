/*
 * Compares the hashes and HMAC with published test vectors, and Has160 with the rhash program. The
 * vectors are read from files through readVectors, and a failure prints the origin of the vector.
 * For Has160, the same message is hashed in memory and written to a temporary folder, where the
 * command reads it.
 */
#include "CryptoCore/mac/Hmac.h"
#include "support/CpuPaths.h"
#include "support/peers/Process.h"
#include "support/peers/Vectors.h"

namespace Halyard::test {
namespace {

using enum HashType;

TEST(HashVectors, Digests) {
    const std::pair<HashType, std::string> files[] = {
        {Md5, "MD5/rfc-1321.txt"},           {Sha1, "SHA1/SHA1ShortMsg.rsp"},    {Sha1, "SHA1/SHA1LongMsg.rsp"},
        {Sha256, "SHA2/SHA256ShortMsg.rsp"}, {Sha256, "SHA2/SHA256LongMsg.rsp"}, {Sha512, "SHA2/SHA512ShortMsg.rsp"},
        {Sha512, "SHA2/SHA512LongMsg.rsp"},
    };
    for (const auto& file : files) {
        for (const TestVector& v : readVectors("hashes/" + file.second)) {
            // Len counts bits. The cut matters for the empty message, which the NIST files list as
            // Len = 0 with a Msg of 00.
            const ByteString message(v.bytes("Msg").view().first(v.number("Len") / 8));
            onEveryCpuPath([&] { EXPECT_EQ(Hash::digest(file.first, message).view(), v.bytes("MD")) << v.origin; });
        }
    }
}

TEST(HashVectors, Hmac) {
    const std::pair<HashType, std::string> files[] = {
        {Md5, "2202-md5"}, {Sha1, "2202-sha1"}, {Sha256, "4231-sha256"}, {Sha512, "4231-sha512"}};
    for (const auto& [type, name] : files) {
        for (const TestVector& v : readVectors("HMAC/rfc-" + name + ".txt")) {
            const Hmac hmac(type, v.bytes("Key"));
            const ByteString message = v.bytes("Msg");
            EXPECT_EQ(hmac.compute(message).view(), v.bytes("MD")) << v.origin;
            // The message passed in two parts, split after 3 bytes, must give the same MAC as in
            // one.
            EXPECT_EQ(hmac.compute(message.view().first(3), message.view().from(3)).view(), v.bytes("MD")) << v.origin;
        }
    }
}

TEST(HashPeer, Has160AgreesWithRhash) {
    const TempDir folder;
    // A 64-byte block must also hold the byte 80 and an 8-byte length, so 55 bytes still fit into
    // one block and 56 need a second. 119 and 120 are the same edge one block later.
    for (const size_t length : {0, 1, 55, 56, 63, 64, 65, 119, 120, 100000}) {
        const ByteString message = noise(length);
        folder.put("message", message);
        EXPECT_EQ(Hash::digest(Has160, message).view(), hex(runCommand("rhash -p '%{has160}' message", folder.path())));
    }
}

}  // namespace
}  // namespace Halyard::test
