// The files of the path cache, in a work directory that somebody else has been at, and what may go into them.

#include "LarkApi/verify/TrustLists.h"
#include "LarkApi/verify/Verifier.h"
#include "Util/WholeFile.h"
#include "support/PeakMemory.h"
#include "support/peers/Process.h"
#include "support/peers/Slapd.h"

namespace Halyard::test {
namespace {

constexpr char kRootDn[] = "cn=Root CA,ou=Test,o=Larkspur,c=KR";
constexpr char kCaDn[] = "cn=Issuing CA,ou=Test,o=Larkspur,c=KR";

class CacheFiles : public testing::Test {
protected:
    CacheFiles() {
        slapd.publish(kRootDn, "cACertificate", {TestPki::root().certificate});
        slapd.publish(kCaDn, "cACertificate", {TestPki::ca().certificate});
    }

    /// A handle in a work directory of its own that fetches paths from the directory.
    std::unique_ptr<Verifier> verifier(ByteView root = TestPki::root().certificate) const {
        auto made = std::make_unique<Verifier>(root);
        const std::string url = "\nDIR_URL=ldap://127.0.0.1:" + std::to_string(slapd.port());
        made->configure(std::string("[VALIDATOIN_OPTION]\nCA_INFO_COUNT=2\n[CA_INFO1]\nCA_DN=") + kRootDn + url +
                        "\n[CA_INFO2]\nCA_DN=" + kCaDn + url + "\n");
        made->setTime("20210601000000Z");
        return made;
    }

    /// The cache file of the test CA's path, as `openssl dgst` names it.
    static std::string cacheFile(const Verifier& verifier) {
        const OpenSsl openssl;
        openssl.put("name", "cn=Issuing CA,ou=Test,o=Larkspur,c=KR");
        return verifier.workDir.path("cache/CaPubs/" +
                                     std::string(openssl.bytes("dgst -sha256 -binary name").toHex().text()) + ".cpb");
    }

    Slapd slapd;
    const TempDir outside;
    const ByteString user = issueCertificate({}).certificate;
};

TEST_F(CacheFiles, APlantedLinkIsReplacedAndWhatItNamesStaysAsItWas) {
    const auto handle = verifier();
    const std::string file = cacheFile(*handle);
    // Another work directory's log switch.
    const std::string victim = outside.put("_LARK_DO_LOG", "[LOG_INFO]\nLOG_LEVEL=DEBUG\n");
    runCommand("mkdir -p cache/CaPubs && ln -s " + shellQuote(victim) + ' ' + shellQuote(file), handle->workDir.path());

    ASSERT_EQ(handle->verify(user), LARK_OK) << handle->error();
    EXPECT_EQ(outside.get("_LARK_DO_LOG").text(), "[LOG_INFO]\nLOG_LEVEL=DEBUG\n");
    EXPECT_EQ(runCommand("stat -c '%F %a' " + shellQuote(file)), "regular file 600\n");
    EXPECT_EQ(readFile(file), testCaPubs());
}

/// A sparse file of 256 MiB planted in the cache is not read: the path is fetched, and replaces it.
TEST_F(CacheFiles, AnOversizedFileCountsAsMissing) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer keeps freed memory, so the peak says nothing of the library";
#endif
    constexpr size_t kPlanted = size_t{256} << 20;
    const auto handle = verifier();
    const std::string file = cacheFile(*handle);
    runCommand("mkdir -p cache/CaPubs && truncate -s " + std::to_string(kPlanted) + ' ' + shellQuote(file),
               handle->workDir.path());

    const PeakMemory peak;
    ASSERT_EQ(handle->verify(user), LARK_OK) << handle->error();
    EXPECT_LT(peak.timesOf(kPlanted), 0.1);
    EXPECT_EQ(readFile(file), testCaPubs());
}

TEST_F(CacheFiles, ALinkedCacheFolderIsRefused) {
    for (const char* linked : {"cache", "cache/CaPubs"}) {
        SCOPED_TRACE(linked);
        const auto handle = verifier();
        runCommand("mkdir -p cache && ln -s " + shellQuote(outside.path()) + ' ' + linked, handle->workDir.path());
        EXPECT_EQ(handle->verify(user), LARK_OK) << handle->error();
        EXPECT_EQ(outside.files(), std::vector<std::string>{});
    }
}

TEST_F(CacheFiles, NothingIsKeptThatFailedToVerify) {
    // A look-alike of the issuer with another key, made large.
    const std::string bulk = "1.2.3.4 = DER:0482FFFF" + std::string(0xFFFF * 2, 'A') + '\n';
    const ByteString lookAlike = issueCertificate({.subject = "/C=KR/O=Larkspur/OU=Test/CN=Issuing CA",
                                                   .issuer = std::nullopt,
                                                   .key = TestPki::alice().key,
                                                   .extensions = caExtensions() + bulk})
                                     .certificate;
    const struct {
        ByteString published;
        ByteView trusted;
        int checks;
        int status;
    } cases[] = {
        {lookAlike, TestPki::root().certificate, LARK_CHECK_NONE, LARK_ERR_PATH_BUILD},
        {foreignRoot().certificate, TestPki::root().certificate, LARK_CHECK_NONE, LARK_ERR_PATH_BUILD},
        {TestPki::ca().certificate, foreignRoot().certificate, LARK_CHECK_NONE, LARK_ERR_UNTRUSTED_ROOT},
        // A sound path whose subject's revocation cannot be told: the verification fails, so nothing of it is kept.
        {TestPki::ca().certificate, TestPki::root().certificate, LARK_CHECK_OCSP, LARK_ERR_NO_OCSP_URL},
    };
    for (const auto& [published, trusted, checks, status] : cases) {
        SCOPED_TRACE(status);
        slapd.publish(kCaDn, "cACertificate", {published});
        const auto handle = verifier(trusted);
        handle->setRange(LARK_RANGE_FULL, checks);
        EXPECT_EQ(handle->verify(user), status) << handle->error();
        EXPECT_EQ(listFiles(handle->workDir.path("cache")), std::vector<std::string>{});
        // Nor in the handle: the next call asks the directory again.
        if (checks != LARK_CHECK_NONE) {
            const int searches = slapd.searches();
            handle->setRange(LARK_RANGE_FULL);
            EXPECT_EQ(handle->verify(user), LARK_OK) << handle->error();
            EXPECT_GT(slapd.searches(), searches);
        }
    }
    // What verifies is kept.
    slapd.publish(kCaDn, "cACertificate", {TestPki::ca().certificate});
    const auto handle = verifier();
    ASSERT_EQ(handle->verify(user), LARK_OK) << handle->error();
    EXPECT_EQ(readFile(cacheFile(*handle)), testCaPubs());
}

/// A call that verifies no path (here LARK_UTIL_GetCertPath) keeps a list from the directory only where the certificate
/// above the subject verifies the subject: a directory that makes lists up for issuer after issuer leaves nothing on
/// disk. Nothing is kept that the cache would not read back.
TEST_F(CacheFiles, ACallThatVerifiesNoPathKeepsOnlyAListHoldingTheIssuer) {
    const ByteString lookAlike = issueCertificate({.subject = "/C=KR/O=Larkspur/OU=Test/CN=Issuing CA",
                                                   .issuer = std::nullopt,
                                                   .key = TestPki::alice().key,
                                                   .extensions = caExtensions()})
                                     .certificate;
    const std::pair<ByteString, bool> cases[] = {
        {lookAlike, false},
        {foreignRoot().certificate, false},
        {TestPki::ca().certificate, true},
    };
    for (const auto& [published, isKept] : cases) {
        SCOPED_TRACE(isKept);
        slapd.publish(kCaDn, "cACertificate", {published});
        const auto handle = verifier();
        Out path;
        LARK_UTIL_GetCertPath(*handle, In(user), path);
        EXPECT_EQ(listFiles(handle->workDir.path("cache")).size(), isKept ? 1U : 0U);
        if (isKept) {
            EXPECT_EQ(readFile(cacheFile(*handle)), testCaPubs());
        }
    }

    const TempDir work;
    const std::string large(kMaxCacheFileSize + 1, '0');
    EXPECT_EQ(writeCacheFile(work.path(), "cache/CaPubs/large.cpb", large), 6);
    EXPECT_EQ(writeCacheFile(work.path(), "cache/CaPubs/large.cpb", ByteView(large).first(kMaxCacheFileSize)), 0);
    ByteString read;
    EXPECT_EQ(readCacheFile(work.path(), "cache/CaPubs/large.cpb", read), 0);
    EXPECT_EQ(read.size(), kMaxCacheFileSize);
}

}  // namespace
}  // namespace Halyard::test
