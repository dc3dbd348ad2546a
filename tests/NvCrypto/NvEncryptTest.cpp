/*
 * Checks the cipher wrapper from its code tables to its error chains. Numeric codes are first
 * compared with the library's identifiers, then messages are encrypted and decrypted, and finally
 * bad codes, keys, IVs and lengths are tried. The status tells which step failed, and errorChain
 * spells out the steps from the outermost to the innermost. What happens to the output differs by
 * failure: an unknown code leaves it as it was, while a refused key or bad padding empties it.
 */
#include "NvCrypto/NvEncrypt.h"

#include <gtest/gtest.h>

#include "support/Bytes.h"
#include "support/ErrorChain.h"

namespace Halyard::test {
namespace {

const ByteString kKey = noise(32, 1);
// Points into the bytes of kKey, so kKey must stay defined above it: objects in one source file
// are initialised in the order of their definition.
const ByteView k128 = kKey.view().first(16);  // for SEED and ARIA-128
const ByteString kIv = noise(16, 2);
// 48 bytes are a whole number of blocks for 8-byte and 16-byte ciphers alike, which the length
// checks below rely on.
const ByteString kPlain = noise(48, 3);

// Uses the fixed IV and reports a failure with its chain, but still returns the output, so the
// caller's comparison fails too.
ByteString encrypted(const CipherCodes& codes, ByteView key, ByteView plain = kPlain) {
    NvEncrypt cipher;
    ByteString output;
    EXPECT_EQ(cipher.EncryptData(codes, key, kIv, plain, output), 0) << errorChain(cipher);
    return output;
}

TEST(NvEncrypt, MapsEveryCipherCode) {
    // Different codes may share an identifier: 3090 and 3091 both become 11828.
    const struct {
        int code, id;
        size_t keyLength, blockLength;
    } cases[] = {
        {3000, 11001, 8, 8},   {3010, 11002, 16, 8},  {3011, 11003, 24, 8},  {3020, 11110, 16, 16},
        {3050, 11240, 5, 8},   {3090, 11828, 16, 16}, {3091, 11828, 16, 16}, {3092, 11892, 24, 16},
        {3093, 11856, 32, 16}, {3110, 11728, 16, 16}, {3121, 11792, 24, 16}, {3122, 11756, 32, 16},
    };
    for (const auto& c : cases) {
        CipherSpec spec;
        EXPECT_EQ(NvEncrypt().changeCode({c.code}, spec), 0);
        EXPECT_EQ(static_cast<int>(spec.id), c.id);
        EXPECT_EQ(NvEncrypt::keyLength(c.code), c.keyLength);
        EXPECT_EQ(NvEncrypt::blockLength(c.code), c.blockLength);

        // In place; empty input is a message like any other.
        const ByteView key = kKey.view().first(c.keyLength);
        for (const ByteView plain : {kPlain.view(), ByteView()}) {
            ByteString text = encrypted({c.code}, key, plain);
            // Padding fills a whole block when the input is already aligned: with 16-byte blocks,
            // 48 bytes become 64 and an empty message becomes 16.
            EXPECT_EQ(text.size(), plain.size() + c.blockLength);
            // The same object is input and output, so the wrapper must not clear its output before
            // it has read the input.
            EXPECT_EQ(NvEncrypt().DecryptData({c.code}, key, kIv, text, text), 0);
            EXPECT_EQ(text, plain);
        }

        // A key longer than the cipher's is another cipher's, never cut to fit; RC2 alone is named by an effective
        // key length that may be shorter than its key (RFC 2268).
        const bool isRc2 = c.code == alg::kRc2_40;
        const ByteString text = encrypted({c.code}, key);
        // One extra byte gives an odd length; eight can reach the length of another cipher's key,
        // as from 16 to 24.
        for (const size_t extra : {1, 8}) {
            const ByteString longer = ByteString::concat({key, noise(extra, 4)});
            NvEncrypt cipher;
            ByteString output("before");
            // The same wrong key is reported as 5 when encrypting, 6 when decrypting and 2 when
            // generating a key state. For RC2 the extra bytes leave the ciphertext as it was with
            // the 5-byte key.
            EXPECT_EQ(cipher.EncryptData({c.code}, longer, kIv, kPlain, output), isRc2 ? 0 : 5) << c.code;
            EXPECT_EQ(output, isRc2 ? text : ByteString()) << c.code;
            EXPECT_EQ(cipher.DecryptData({c.code}, longer, kIv, text, output), isRc2 ? 0 : 6) << c.code;
            EXPECT_EQ(output, isRc2 ? kPlain : ByteString()) << c.code;
            ByteString keyState;
            EXPECT_EQ(cipher.GenerateKey(c.code, longer, keyState), isRc2 ? 0 : 2) << c.code;
        }
        ByteString output;
        EXPECT_EQ(NvEncrypt().EncryptData({c.code}, key.first(c.keyLength - 1), kIv, kPlain, output), 5);  // too short
    }
    // Codes without an entry in the length tables give 0 rather than an error, so a caller has to
    // check for 0 before using the length.
    EXPECT_EQ(NvEncrypt::keyLength(alg::kRsa2048), 0U);
    EXPECT_EQ(NvEncrypt::blockLength(alg::kRc2_128), 0U);
}

TEST(NvEncrypt, MapsModesAndPaddings) {
    // The two numberings do not run in parallel: mode 1 becomes 7, while mode 4 becomes 3, the
    // nEncMode that the CBC chains below show.
    for (const auto& [code, mapped] : {std::pair{1, 7}, {2, 6}, {3, 2}, {4, 3}, {5, 4}, {6, 5}}) {
        CipherSpec spec;
        EXPECT_EQ(NvEncrypt().changeCode({alg::kDes, code}, spec), 0);
        EXPECT_EQ(static_cast<int>(spec.mode), mapped);
    }
    // Codes 3 and 4 share one library padding, so the mapping cannot be reversed.
    for (const auto& [code, mapped] : {std::pair{0, 0}, {1, 3}, {2, 8}, {3, 10}, {4, 10}}) {
        CipherSpec spec;
        EXPECT_EQ(NvEncrypt().changeCode({alg::kDes, mode::kCbc, code}, spec), 0);
        EXPECT_EQ(static_cast<int>(spec.padding), mapped);
    }
}

TEST(NvEncrypt, RunsTwoKeyTripleDesUnderK1K2K1) {
    // Writes K1 K2 K1 out in full: bytes 0 to 15 of the key, then bytes 0 to 7 again.
    const ByteString threeKeys = ByteString::concat({kKey.view().first(16), kKey.view().first(8)});
    EXPECT_EQ(encrypted({alg::kTwoKeyTripleDes}, kKey.view().first(16)), encrypted({alg::kTripleDes}, threeKeys));

    NvEncrypt cipher;
    ByteString keyState;
    // 32 bytes are refused here rather than cut to the 16 that the cipher uses.
    EXPECT_EQ(cipher.GenerateKey(alg::kTwoKeyTripleDes, kKey, keyState), 2);
    EXPECT_EQ(errorChain(cipher), "NvEncrypt::getZCRV_AlgID-ZCRV_GenerateKey(2), Invalid algorithm identifier.(105)");
}

TEST(NvEncrypt, ReportsAnUnknownCodeAndLeavesTheOutput) {
    NvEncrypt cipher;
    ByteString output("before"), keyState, iv;
    // The key is also too long for SEED, but the codes are mapped before the key is looked at, so
    // the padding is what gets reported.
    EXPECT_EQ(cipher.EncryptData({alg::kSeed, mode::kCbc, 5}, kKey, kIv, kPlain, output), 3);
    EXPECT_EQ(errorChain(cipher),
              "NvEncrypt::getZCRV_Padding-PaddingType(3),NvEncrypt::getZCRV_Padding-PaddingType(7),"
              "NvEncrypt::getZCRV_Padding-The Padding(5) is not supported.(-1)");
    EXPECT_EQ(cipher.DecryptData({alg::kSeed, 0}, kKey, kIv, kPlain, output), 1);
    EXPECT_EQ(errorChain(cipher),
              "NvEncrypt::getZCRV_EncMode-this(1),NvEncrypt::getZCRV_EncMode-Mode(2),"
              "NvEncrypt::getZCRV_EncMode-The Mode(0) is not supported.(-1)");
    EXPECT_EQ(cipher.EncryptData({4010, mode::kPublicKey}, kKey, {}, kPlain, output), 1);
    EXPECT_EQ(errorChain(cipher),
              "NvEncrypt::getZCRV_AlgID-PaddingType(1),NvEncrypt::getZCRV_AlgID-AlgorithmID(1),"
              "NvEncrypt::getZCRV_AlgID-The AlgID(4010) is not supported.(-1)");
    EXPECT_EQ(cipher.EncryptData_NoGenKey({3130}, keyState, iv, kPlain, output), 1);
    // Four failures have passed over this output without touching it.
    EXPECT_EQ(output, "before");
}

TEST(NvEncrypt, RefusesBadKeysAndOversizedIvs) {
    // The first two rows have a bad key and an oversized IV at once, and detail 101 rather than
    // 107 shows that the IV length is checked first. An empty key and one shorter than the cipher
    // needs also give 101; a key too long, or the weak DES key of fe octets, gives 107.
    const struct {
        int code;
        ByteString key, iv;
        const char* detail;
    } cases[] = {
        {alg::kSeed, kKey, noise(33), " Invalid input or output data.(101)"},
        {alg::kSeed, kKey, noise(5000), " Invalid input or output data.(101)"},
        {alg::kSeed, {}, kIv, " Invalid input or output data.(101)"},
        {alg::kTwoKeyTripleDes, noise(15), kIv, " Invalid input or output data.(101)"},
        {alg::kDes, hex("fefefefefefefefe"), kIv, " Invalid key value.(107)"},
        {alg::kSeed, kKey, kIv, " Invalid key value.(107)"},
        {alg::kTwoKeyTripleDes, noise(24), kIv, " Invalid key value.(107)"},
    };
    for (const auto& c : cases) {
        NvEncrypt cipher;
        ByteString output("before");
        EXPECT_EQ(cipher.EncryptData({c.code}, c.key, c.iv, kPlain, output), 5);
        EXPECT_EQ(errorChain(cipher), std::string("NvEncrypt::_SymEnc-ZCRV_GenerateKey(5),") + c.detail);
        // The old content is dropped once the key step has been reached.
        EXPECT_TRUE(output.empty());
        EXPECT_EQ(cipher.DecryptData({c.code}, c.key, c.iv, kPlain, output), 6);
        EXPECT_EQ(errorChain(cipher), std::string("NvEncrypt::_SymDec-ZCRV_GenerateKey(6),") + c.detail);
    }
    ByteString output;
    // 32 bytes is the longest IV accepted, although SEED needs only 16; 33 was refused above.
    EXPECT_EQ(NvEncrypt().EncryptData({alg::kSeed}, k128, noise(32), kPlain, output), 0);
}

TEST(NvEncrypt, LeavesNoPlaintextAfterAFailure) {
    NvEncrypt cipher;
    ByteString output("before");
    // Encrypted with zero filling and decrypted below with the default padding, so the error
    // appears only in the final stage, after blocks have been decrypted.
    const ByteString unpadded = encrypted({alg::kSeed, mode::kCbc, padding::kZeros}, k128);
    EXPECT_EQ(cipher.DecryptData({alg::kSeed}, k128, kIv, unpadded, output), 7);
    EXPECT_EQ(errorChain(cipher),
              "NvEncrypt::_SymDec-[ZCRV_DecryptData] nAlgID = 11110, nEncMode = 3, nPaddintType = 8(7),"
              "Final stage; Invalid encrypted data.(3114)");
    EXPECT_TRUE(output.empty());
    // Looks past the size, which is 0, at the whole buffer: decrypted bytes must be overwritten
    // and not just hidden by a shorter length.
    EXPECT_EQ(ByteView(output.data(), output.capacity()), ByteString::zeros(output.capacity()));

    // The length wraps to 16 below the end of the size_t range, where adding one block of padding
    // would come out as 0. It has to be refused before data is read.
    EXPECT_EQ(cipher.EncryptData({alg::kSeed}, k128, kIv, {kPlain.data(), static_cast<size_t>(-16)}, output), 6);
    EXPECT_EQ(errorChain(cipher),
              "NvEncrypt::_SymEnc-[ZCRV_EncryptData] nAlgID = 11110, nEncMode = 3, nPaddintType = 8(6),"
              "Update stage; Invalid input or output data.(2101)");
}

TEST(NvEncrypt, CarriesAChainThroughTheKeyStateAndIv) {
    const CipherCodes codes = {alg::kAria128, mode::kCbc, padding::kNone};
    NvEncrypt cipher;
    // The IV is a copy because the calls below advance it: after each success it holds the value
    // that the next piece chains from.
    ByteString keyState, iv = kIv, first, second;
    ASSERT_EQ(cipher.GenerateKey(codes.algorithm, k128, keyState), 0);
    ASSERT_EQ(cipher.EncryptData_NoGenKey(codes, keyState, iv, kPlain.view().first(16), first), 0);

    // Without padding, 17 bytes leave one over after the first 16-byte block, so the final stage
    // fails.
    EXPECT_EQ(cipher.EncryptData_NoGenKey(codes, keyState, iv, kPlain.view().first(17), second), 3);
    EXPECT_EQ(errorChain(cipher),
              "NvEncrypt::_EncNoGenKey-PaddingType(3),NvEncrypt::_EncNoGenKey-[ZCRV_EncryptData] nAlgID = 11828, "
              "nEncMode = 3, nPaddintType = 0(2),Final stage; Staged operation failed.(3110)");
    EXPECT_EQ(cipher.DecryptData_NoGenKey(codes, keyState, iv, kPlain.view().first(17), second), 3);
    EXPECT_EQ(errorChain(cipher),
              "NvEncrypt::_DecNoGenKey-this(3),NvEncrypt::_DecNoGenKey-[ZCRV_DecryptData] nAlgID = 11828, "
              "nEncMode = 3, nPaddingType = 0(2),Final stage; Staged operation failed.(3110)");

    // Continues with the remaining 32 bytes. The result matches a single pass only if the two
    // failed calls above left keyState and iv alone.
    ASSERT_EQ(cipher.EncryptData_NoGenKey(codes, keyState, iv, kPlain.view().from(16), second), 0);
    EXPECT_EQ(ByteString::concat({first, second}), encrypted(codes, k128));

    // In CBC the block before is the IV of the next, so decryption can start at the second block
    // with the first ciphertext block as IV. The key state made for encryption serves here too.
    iv = first;
    ASSERT_EQ(cipher.DecryptData_NoGenKey(codes, keyState, iv, second, second), 0);
    EXPECT_EQ(second, kPlain.view().from(16));
}

}  // namespace
}  // namespace Halyard::test
