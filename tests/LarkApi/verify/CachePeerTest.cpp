// The caches of CA certificates. These certificates name no directory, so a pass that turns to it fails there.

#include "LarkApi/verify/PathBuilder.h"
#include "LarkApi/verify/Verifier.h"
#include "NvProcess/path/PRFC3280_PathValidation.h"
#include "support/peers/Issuer.h"
#include "support/peers/OpenSsl.h"

namespace Halyard::test {
namespace {

constexpr char kCaName[] = "/C=KR/CN=CA";

Identity caUnder(std::optional<Identity> issuer, const Identity& holder, const char* notAfter = "20491201000000Z") {
    return issueCertificate({.subject = kCaName,
                             .issuer = std::move(issuer),
                             .key = holder.key,
                             .notAfter = notAfter,
                             .extensions = caExtensions()});
}

class Cache : public testing::Test {
protected:
    void putOnDisk(ByteView list) const {
        const OpenSsl openssl;
        openssl.put("name", "cn=CA,c=KR");
        verifier.workDir.put(
            "cache/CaPubs/" + std::string(openssl.bytes("dgst -sha256 -binary name").toHex().text()) + ".cpb", list);
    }

    bool turnsToTheDirectory(ByteView cert) const {
        return verifier.verify(cert) != LARK_OK &&
               verifier.error().find("인증서 경로 구축 실패 - ") != std::string::npos;
    }

    const Verifier verifier;
    const ByteString& root = TestPki::root().certificate;
    const Identity ca = caUnder(TestPki::root(), TestPki::alice());
    const ByteString user = issueCertificate({.issuer = ca}).certificate;
};

TEST_F(Cache, ThePathFromTheDiskIsKeptInOrderInMemory) {
    putOnDisk(caPubsOf({ca.certificate, root}));
    EXPECT_EQ(verifier.verify(user), LARK_OK);
    putOnDisk("junk");
    EXPECT_EQ(verifier.verify(user), LARK_OK);
    Out path;
    ASSERT_EQ(LARK_UTIL_GetCertPath(verifier, In(user), path), LARK_OK);
    EXPECT_EQ(path, caPubsOf({root, ca.certificate}));
    EXPECT_EQ(verifier.verify(user, LARK_CERT_TYPE_TIME_STAMPING), LARK_ERR_PATH_KEY_USAGE);
}

TEST_F(Cache, AListThatDoesNotComposeIsFetchedAgain) {
    putOnDisk("junk");
    EXPECT_TRUE(turnsToTheDirectory(user));
}

TEST_F(Cache, AnExpiredCaIsFetchedAgain) {
    putOnDisk(caPubsOf({root, caUnder(TestPki::root(), TestPki::alice(), "20210101000000Z").certificate}));
    verifier.setTime("20220101000000Z");
    EXPECT_TRUE(turnsToTheDirectory(user));
}

TEST_F(Cache, AHostileRootCannotBlockAnIssuer) {
    const Identity impostor = caUnder(std::nullopt, TestPki::aliceKm());
    putOnDisk(caPubsOf({impostor.certificate}));
    EXPECT_TRUE(turnsToTheDirectory(issueCertificate({.issuer = impostor}).certificate));
    EXPECT_TRUE(turnsToTheDirectory(user));

    // What the second pass composes takes the place of the impostor's path.
    const CaList fresh{caPubsOf({root, ca.certificate}), CaList::Source::Directory, "cn=CA,c=KR"};
    PRFC3280_PathValidation validator;
    ASSERT_TRUE(composePath(*static_cast<LarkApiContext*>(verifier), user, fresh, validator));
    EXPECT_EQ(verifier.verify(user), LARK_OK);
}

TEST_F(Cache, ANewKeyOfTheIssuerIsFetched) {
    putOnDisk(caPubsOf({root, ca.certificate}));
    ASSERT_EQ(verifier.verify(user), LARK_OK);
    EXPECT_TRUE(
        turnsToTheDirectory(issueCertificate({.issuer = caUnder(TestPki::root(), TestPki::aliceKm())}).certificate));
}

}  // namespace
}  // namespace Halyard::test
