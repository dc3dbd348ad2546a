// The caches of CA certificates. These certificates name no directory, so a pass that turns to it fails there.

#include <unistd.h>

#include "LarkApi/verify/PathBuilder.h"
#include "LarkApi/verify/Verifier.h"
#include "NvProcess/path/PRFC3280_PathValidation.h"
#include "support/peers/Issuer.h"
#include "support/peers/OpenSsl.h"

namespace Halyard::test {
namespace {

// Checks when a cached CA list is used and when verification passes it over. Each test writes a
// list under the file name derived from the issuer's name, then verifies a user certificate. With
// no directory to reach, a usable list lets the user verify, while a rejected one shows up as a
// path-building error. The test CAs share this one subject name, and so one cache file, and differ
// only in key, issuer or expiry.
constexpr char kCaName[] = "/C=KR/CN=CA";

// Takes only the key from `holder`, so two calls with different holders give CAs of the same name
// that cannot verify each other's users.
Identity caUnder(std::optional<Identity> issuer, const Identity& holder, const char* notAfter = "20491201000000Z") {
    return issueCertificate({.subject = kCaName,
                             .issuer = std::move(issuer),
                             .key = holder.key,
                             .notAfter = notAfter,
                             .extensions = caExtensions()});
}

class Cache : public testing::Test {
protected:
    /// Gives the file's name in cache/CaPubs.
    std::string putOnDisk(ByteView list, const Verifier& handle) const {
        const OpenSsl openssl;
        // The file name is the SHA-256 of the name in lower-case attribute form with the most
        // specific part first, so /C=KR/CN=CA becomes cn=CA,c=KR.
        openssl.put("name", "cn=CA,c=KR");
        const std::string name = std::string(openssl.bytes("dgst -sha256 -binary name").toHex().text()) + ".cpb";
        handle.workDir.put("cache/CaPubs/" + name, list);
        return name;
    }
    void putOnDisk(ByteView list) const { putOnDisk(list, verifier); }

    bool turnsToTheDirectory(ByteView cert, const Verifier& handle) const {
        // Failure alone proves nothing, since a bad key usage fails too; the message prefix ties
        // it to path building.
        return handle.verify(cert) != LARK_OK && handle.error().find("인증서 경로 구축 실패 - ") != std::string::npos;
    }
    bool turnsToTheDirectory(ByteView cert) const { return turnsToTheDirectory(cert, verifier); }

    const Verifier verifier;
    const ByteString& root = TestPki::root().certificate;
    const Identity ca = caUnder(TestPki::root(), TestPki::alice());
    // Members initialise in declaration order, so `ca` must stay above `user`.
    const ByteString user = issueCertificate({.issuer = ca}).certificate;
};

TEST_F(Cache, ThePathFromTheDiskIsKeptInOrderInMemory) {
    putOnDisk(caPubsOf({ca.certificate, root}));
    EXPECT_EQ(verifier.verify(user), LARK_OK);
    putOnDisk("junk");
    // The file is junk by now, so this success can come only from the path held in memory.
    EXPECT_EQ(verifier.verify(user), LARK_OK);
    Out path;
    ASSERT_EQ(LARK_UTIL_GetCertPath(verifier, In(user), path), LARK_OK);
    EXPECT_EQ(path, caPubsOf({root, ca.certificate}));
    // A path from memory does not spare the user certificate its own key usage check.
    EXPECT_EQ(verifier.verify(user, LARK_CERT_TYPE_TIME_STAMPING), LARK_ERR_PATH_KEY_USAGE);
}

TEST_F(Cache, AListThatDoesNotComposeIsFetchedAgain) {
    putOnDisk("junk");
    EXPECT_TRUE(turnsToTheDirectory(user));
}

TEST_F(Cache, AnExpiredCaIsFetchedAgain) {
    // Same name and key as `ca`, so the signature on `user` still fits and only the expiry, a year
    // before the time set below, rules the list out.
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
    ASSERT_TRUE(composePath(user, fresh, validator));
    // Needs the validator that composePath has just filled, hence the ASSERT before it.
    keepPath(*static_cast<LarkApiContext*>(verifier), fresh, validator);
    EXPECT_EQ(verifier.verify(user), LARK_OK);
}

TEST_F(Cache, ANewKeyOfTheIssuerIsFetched) {
    putOnDisk(caPubsOf({root, ca.certificate}));
    ASSERT_EQ(verifier.verify(user), LARK_OK);
    // The cached CA has the right name but the wrong key for this user's signature.
    EXPECT_TRUE(
        turnsToTheDirectory(issueCertificate({.issuer = caUnder(TestPki::root(), TestPki::aliceKm())}).certificate));
}

/// A cached list counts only when it is a file of the caller's, reached through no link that another user could change:
/// one that another user planted, however sound, is passed over for the directory.
TEST_F(Cache, AListThatAnotherUserCouldHavePlantedIsFetchedAgain) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "SKIPPED LOUDLY: planting a file of another user takes chown, so this runs as root only";
    }
    // The link's owner, its target's owner and the folder's owner and mode each decide alone; in
    // the last row a linked CaPubs is refused even though the link is the caller's own.
    const struct {
        const char* plant;  // run in cache/CaPubs, where @ is the list's file
        bool isUsed;
    } cases[] = {
        {"true", true},
        {"mv @ kept && ln -s kept @", true},
        {"chown 4242 @", false},
        {"mv @ kept && ln -s kept @ && chown -h 4242 @", false},
        {"mv @ kept && chown 4242 kept && ln -s kept @", false},
        {"mv @ kept && ln -s kept @ && chown 4242 .", false},
        {"mv @ kept && ln -s kept @ && chmod 777 .", false},
        {"cd .. && mv CaPubs real && ln -s real CaPubs", false},
    };
    for (const auto& [plant, isUsed] : cases) {
        SCOPED_TRACE(plant);
        // A new handle for each row, so no path remembered from an earlier row can hide a refusal.
        const Verifier handle;
        const std::string name = putOnDisk(caPubsOf({ca.certificate, root}), handle);
        std::string command = plant;
        // Ends because the name is hex digits and .cpb, which never bring in another @.
        for (size_t at; (at = command.find('@')) != std::string::npos;) command.replace(at, 1, name);
        runCommand(command, handle.workDir.path("cache/CaPubs"));
        if (isUsed) {
            EXPECT_EQ(handle.verify(user), LARK_OK) << handle.error();
        } else {
            EXPECT_TRUE(turnsToTheDirectory(user, handle)) << handle.error();
        }
    }
}

}  // namespace
}  // namespace Halyard::test
