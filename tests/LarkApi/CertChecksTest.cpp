#include "LarkApi/CertChecks.h"

#include <gmock/gmock.h>

#include "NvCrypto/AlgorithmCodes.h"
#include "support/Der.h"
#include "support/TestPki.h"

namespace Halyard::test {
namespace {

/// Bob's certificate with one extension, or none.
ByteString certificateWith(std::optional<ByteString> keyUsage) {
    const ByteString extensions =
        keyUsage ? tlv(0xA3, {tlv(0x30, {tlv(0x30, {derOid("2.5.29.15"), tlv(0x04, {*keyUsage})})})}) : ByteString();
    return derReplace(TestPki::bob().certificate, {0, 7}, extensions);
}

TEST(CertChecks, AKeyUsageLimitsThePurposes) {
    const struct {
        ByteString cert;
        int any, signing, encryption;
    } cases[] = {
        {certificateWith({}), LARK_OK, LARK_OK, LARK_OK},
        {TestPki::alice().certificate, LARK_OK, LARK_OK, LARK_ERR_NOT_ENCRYPTION_CERT},
        {TestPki::aliceKm().certificate, LARK_OK, LARK_ERR_NOT_SIGNING_CERT, LARK_OK},
        {certificateWith(hex("03 02 03 48")), LARK_OK, LARK_ERR_NOT_SIGNING_CERT, LARK_OK},
        {certificateWith(hex("03 01 00")), LARK_OK, LARK_ERR_NOT_SIGNING_CERT, LARK_ERR_NOT_ENCRYPTION_CERT},
        {certificateWith(hex("04 01 A0")), LARK_ERR_BAD_CERT, LARK_ERR_BAD_CERT, LARK_ERR_BAD_CERT},
        {hex("30 00"), LARK_ERR_BAD_CERT, LARK_ERR_BAD_CERT, LARK_ERR_BAD_CERT},
    };
    LarkApiContext ctx;
    ApiCall call(ctx, nullptr);
    for (const auto& row : cases) {
        EXPECT_EQ(checkCertKeyUsage(call, CertPurpose::Any, row.cert), row.any);
        EXPECT_EQ(checkCertKeyUsage(call, CertPurpose::Signing, row.cert), row.signing);
        EXPECT_EQ(checkCertKeyUsage(call, CertPurpose::Encryption, row.cert), row.encryption);
    }
    EXPECT_EQ(ctx.pszLastMsg, "잘못된 인증서 형식입니다.");
}

TEST(CertChecks, TheHashFollowsTheSignatureAlgorithm) {
    const std::pair<const char*, int> cases[] = {
        {"1.2.840.113549.1.1.5", alg::kSha1},  {"1.2.840.113549.1.1.13", alg::kSha512},
        {"1.2.410.200004.1.38", alg::kSha256}, {"1.2.410.200004.1.22", alg::kHas160},
        {"1.2.840.113549.1.1.4", 0},           {"1.2.840.113549.1.1.12", 0},
    };
    LarkApiContext ctx;
    ApiCall call(ctx, nullptr);
    for (const auto& [algorithm, expected] : cases) {
        const ByteString id = derOid(algorithm);
        const ByteString cert = derReplace(derReplace(TestPki::bob().certificate, {1, 0}, id), {0, 2, 0}, id);
        int hash = 0;
        EXPECT_EQ(hashAlgFromSigAlg(call, cert, hash), expected != 0 ? LARK_OK : LARK_ERR_UNSUPPORTED_HASH);
        EXPECT_EQ(hash, expected) << algorithm;
    }
    int hash = 0;
    EXPECT_EQ(hashAlgFromSigAlg(call, TestPki::bob().publicKey(), hash), LARK_ERR_BAD_CERT);
    EXPECT_EQ(hashAlgFromSigAlg(call, {}, hash), LARK_OK);
    EXPECT_EQ(hash, 1);
}

}  // namespace
}  // namespace Halyard::test
