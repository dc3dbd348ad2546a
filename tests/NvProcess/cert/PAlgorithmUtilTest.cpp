/*
 * Checks how numeric algorithm codes turn into AlgorithmIdentifier encodings and back, and how
 * unsupported combinations are refused. The make methods fill an identifier from codes, whose
 * encoding is compared octet by octet, and oid2code goes the other way. The two directions are not
 * exact inverses, so the table of ciphers states what each OID reads back as. Refusals are
 * compared as whole error chains, which fixes the wording, the place and the status number
 * together.
 */
#include <gtest/gtest.h>

#include "ASN1Pkix/Oids.h"
#include "NvProcess/cert/PAlgorithmUtil.h"
#include "support/Bytes.h"
#include "support/Der.h"
#include "support/ErrorChain.h"

namespace Halyard::test {
namespace {

// The identifier is shared by the calls within a test, so each successful make call has to replace
// what the last one left. The IV is 8 octets long.
class Algorithms : public ::testing::Test {
protected:
    PAlgorithmUtil util;
    RAlgorithmIdentifier id;
    const ByteString iv = hex("0102030405060708");
};

TEST_F(Algorithms, CiphersReadBackAsWritten) {
    // Codes 3090 and 3091 share one OID, so both read back as 3091. The rows with mode 6 can be
    // written but not read, which gives status 16 and leaves both outputs at 0.
    const struct {
        int cipher;
        int mode;
        const char* oid;
        int readAs;  ///< 0: not read
    } cases[] = {
        {3000, 3, "1.3.14.3.2.6", 3000},
        {3000, 4, "1.3.14.3.2.7", 3000},
        {3000, 6, "1.3.14.3.2.8", 0},
        {3011, 4, "1.2.840.113549.3.7", 3011},
        {3020, 3, "1.2.410.200004.1.3", 3020},
        {3020, 4, "1.2.410.200004.1.4", 3020},
        {3020, 6, "1.2.410.200004.1.5", 0},
        {3090, 4, "1.2.410.100001.1.20", 3091},
        {3091, 4, "1.2.410.100001.1.20", 3091},
        {3092, 4, "1.2.410.200046.1.1.7", 3092},
        {3093, 4, "1.2.410.200046.1.1.12", 3093},
        {3110, 4, "2.16.840.1.101.3.4.1.2", 3110},
        {3121, 4, "2.16.840.1.101.3.4.1.22", 3121},
        {3122, 4, "2.16.840.1.101.3.4.1.42", 3122},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.oid);
        ASSERT_EQ(util.makeSymmetricAlgID(row.cipher, row.mode, iv, id), 0);
        // The IV is written as the parameters in all rows, whatever the mode.
        EXPECT_EQ(id.toASN1Object(), tlv(0x30, {derOid(row.oid), tlv(0x04, {iv})}));
        int cipher = 0, cipherMode = 0;
        EXPECT_EQ(util.oid2code(id.getAlgorithm(), cipher, &cipherMode), row.readAs != 0 ? 0 : 16);
        EXPECT_EQ(cipher, row.readAs);
        EXPECT_EQ(cipherMode, row.readAs != 0 ? row.mode : 0);
    }
    ASSERT_EQ(util.makeSymmetricAlgID(alg::kRc2_40, mode::kEcb, iv, id), 0);
    // RC2 adds a version before the IV: 160, which RFC 2268 assigns to 40-bit keys. It is encoded
    // as 00a0, since a0 alone would be negative.
    EXPECT_EQ(id.getParameters(), hex("300e 020200a0 0408 0102030405060708"));
}

TEST_F(Algorithms, SignatureAndDigestEncodings) {
    const auto built = [&](int (PAlgorithmUtil::*make)(ByteView, int, RAlgorithmIdentifier&), ByteView key, int hash) {
        // A fresh identifier for each call keeps the parameters of one algorithm out of the next
        // encoding.
        RAlgorithmIdentifier fresh;
        EXPECT_EQ((util.*make)(key, hash, fresh), 0);
        return fresh.takeASN1Object();
    };
    const auto sign = &PAlgorithmUtil::makeSignAlgID;
    const auto digestEnc = &PAlgorithmUtil::makeDigestEncAlgID;
    EXPECT_EQ(built(sign, oid::kRsaEncryption, alg::kSha256), hex("300d 06092a864886f70d01010b 0500"));
    // For a signature the OID names RSA together with the hash, ending in 0b. For digest
    // encryption it is plain rsaEncryption, ending in 01, and the hash does not show.
    EXPECT_EQ(built(digestEnc, oid::kRsaEncryption, alg::kSha256), hex("300d 06092a864886f70d010101 0500"));
    EXPECT_EQ(built(digestEnc, oid::kKcdsa1, alg::kSha256), tlv(0x30, {derOid("1.2.410.200004.1.38")}));
    // SHA-1, MGF1 with SHA-1 and a salt of 20 octets are the defaults of PSS, and DER leaves
    // defaults out, so the parameters are an empty SEQUENCE. With SHA-256 all three are written,
    // the salt length being 32 (20 in hexadecimal), the size of the digest.
    EXPECT_EQ(built(sign, oid::kRsassaPss, alg::kSha1), hex("300d 06092a864886f70d01010a 3000"));
    EXPECT_EQ(built(sign, oid::kRsassaPss, alg::kSha256),
              hex("303d 06092a864886f70d01010a 3030 a00d 300b 0609608648016503040201"
                  "a11a 3018 06092a864886f70d010108 300b 0609608648016503040201 a203 020120"));

    ASSERT_EQ(util.makeDigestAlgID(alg::kSha1, id), 0);
    // SHA-1 goes without parameters, whereas MD5 below carries a NULL.
    EXPECT_EQ(id.toASN1Object(), hex("3007 06052b0e03021a"));
    ASSERT_EQ(util.makeDigestAlgID(alg::kMd5, id), 0);
    EXPECT_EQ(id.toASN1Object(), hex("300c 06082a864886f70d0205 0500"));
}

TEST_F(Algorithms, RefusalsNameTheirSite) {
    int code = 0, cipherMode = 0;
    ByteString text;
    util.code2oid(alg::kAria, text);
    EXPECT_EQ(errorChain(util), "PAlgorithmUtil::code2oid-nAlg(5),The encryption mode(0) dose not supported.");
    // The OID also stands for a mode, so the call fails when there is no place to put it.
    util.oid2code(oid::kDesCbc, code);
    EXPECT_EQ(errorChain(util), "PAlgorithmUtil::oid2code-bsAlgOid(2),pMode is NULL.");
    util.oid2code(oid::kRc2Cbc, code, &cipherMode, 58);
    EXPECT_EQ(errorChain(util), "PAlgorithmUtil::oid2code-nParamVer(6),nParamVer(58) is not supported.");
    util.makeRSASignAlg(alg::kRsa1024, alg::kSha512, true, code);
    EXPECT_EQ(errorChain(util), "PAlgorithmUtil::makeRSASignAlg-nKeyAlgo(2),The PSS for RSA(7077) is not supported.");
    util.makeSignAlgID(oid::kKcdsa, alg::kSha256, id);
    EXPECT_EQ(errorChain(util), "PAlgorithmUtil::makeSignAlgID-nHashAlg(5),The Hash Algorithm(1012) is not support.");
    util.makeDigestEncAlgID(oid::kKcdsa1, alg::kMd5, id);
    EXPECT_EQ(errorChain(util),
              "PAlgorithmUtil::makeDigestEncAlgID-nHashAlg(6),The Hash Algorithm(1002) dose not support.");
    util.makeSignAlgID("", alg::kSha1, id);
    EXPECT_EQ(errorChain(util), "PAlgorithmUtil::makeSignAlgID-bsAlg(17),ASymmetric Algorithm() dose not support.");
    util.makeSymmetricAlgID(alg::kAes128, mode::kEcb, iv, id);
    EXPECT_EQ(errorChain(util), "PAlgorithmUtil::makeSymmetricAlgID-pAlgOID(7),The nMode(3) does not supported.");
    util.makeSymmetricAlgID(alg::kTwoKeyTripleDes, mode::kCbc, iv, id);
    EXPECT_EQ(errorChain(util), "PAlgorithmUtil::makeSymmetricAlgID-nAlg(8),nAlg (3010) is unknown algorithm code.");
    // The IV has 5 octets where the cipher's block has 8.
    EXPECT_EQ(util.makeSymmetricAlgID(alg::kRc2_40, mode::kCbc, "short", id), 3);
    // No refused call wrote to its output.
    EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace Halyard::test
