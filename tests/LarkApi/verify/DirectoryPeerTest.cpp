// Paths and trust lists from a real directory.

#include <gmock/gmock.h>
#include <sys/resource.h>
#include <unistd.h>

#include <sys/file.h>
#include <sys/wait.h>

#include <atomic>
#include <csignal>
#include <thread>

#include <iostream>

#include "LarkApi/LarkApiContext.h"
#include "LarkApi/verify/TrustLists.h"
#include "LarkApi/verify/Verifier.h"
#include "Platform/Clock.h"
#include "Util/Base64.h"
#include "Util/WholeFile.h"
#include "support/HttpServer.h"
#include "support/peers/Process.h"
#include "support/peers/Slapd.h"

namespace Halyard::test {
namespace {

constexpr char kRootDn[] = "cn=Root CA,ou=Test,o=Larkspur,c=KR";
constexpr char kCaDn[] = "cn=Issuing CA,ou=Test,o=Larkspur,c=KR";

class Directory : public testing::Test {
protected:
    Directory() {
        const std::string url = "\nDIR_URL=ldap://127.0.0.1:" + std::to_string(slapd.port());
        verifier.configure(std::string("[VALIDATOIN_OPTION]\nCA_INFO_COUNT=2\n[CA_INFO1]\nCA_DN=") + kRootDn + url +
                           "\nCTL_DN=" + kRootDn + "\n[CA_INFO2]\nCA_DN=" + kCaDn + url + "\n");
        verifier.setTime("20210601000000Z");
    }

    Slapd slapd;
    const Verifier verifier;
};

TEST_F(Directory, APathIsFetchedOnceAndAgainWhenTheCacheIsSpoilt) {
    slapd.publish(kRootDn, "cACertificate", {TestPki::root().certificate});
    slapd.publish(kCaDn, "cACertificate", {TestPki::ca().certificate});
    const ByteString user = issueCertificate({}).certificate;
    Out out;
    ASSERT_EQ(LARK_UTIL_GetRootCert(verifier, In(user), out), LARK_OK) << verifier.error();
    EXPECT_EQ(out, TestPki::root().certificate);
    ASSERT_EQ(LARK_UTIL_GetCertPath(verifier, In(user), out), LARK_OK);
    EXPECT_EQ(out, testCaPubs());

    const std::vector<std::string> cached = listFiles(verifier.workDir.path("cache/CaPubs"));
    ASSERT_EQ(cached.size(), 1U);
    verifier.workDir.put("cache/CaPubs/" + cached[0], caPubsOf({foreignRoot().certificate}));
    EXPECT_EQ(verifier.verify(user), LARK_OK) << verifier.error();
    EXPECT_EQ(verifier.workDir.get("cache/CaPubs/" + cached[0]), testCaPubs());
    slapd.stop();
    EXPECT_EQ(verifier.verify(user), LARK_OK);
}

TEST_F(Directory, ATrustedRootVouchesForAnother) {
    const ByteString naming = issueTrustList({});
    const ByteString silent = issueTrustList({.subject = TestPki::ca().certificate});
    const ByteString forged = issueTrustList({.signer = foreignRoot()});
    const struct {
        std::vector<ByteString> lists;
        int verified;
        int asked;
        u8 isTrusted;
    } cases[] = {
        {{naming}, LARK_OK, LARK_OK, 1},
        {{silent}, LARK_ERR_UNTRUSTED_ROOT, LARK_OK, 0},
        {{forged}, LARK_ERR_CTL_UNTRUSTED, LARK_ERR_CTL_UNTRUSTED, 9},
        {{forged, naming}, LARK_OK, LARK_OK, 1},
        {{forged, silent}, LARK_ERR_UNTRUSTED_ROOT, LARK_OK, 0},
        {{silent, naming}, LARK_ERR_UNTRUSTED_ROOT, LARK_OK, 1},
    };
    const ByteString user = issueCertificate({.issuer = foreignRoot()}).certificate;
    verifier.setCaPubs(caPubsOf({foreignRoot().certificate}));
    for (const auto& row : cases) {
        SCOPED_TRACE(&row - cases);
        slapd.publish(kRootDn, "certificateTrustList", row.lists);
        EXPECT_EQ(verifier.verify(user), row.verified) << verifier.error();
        u8 isTrusted = 9;
        EXPECT_EQ(
            LARK_UTIL_IsTrustCert(verifier, In(TestPki::root().certificate), In(foreignRoot().certificate), &isTrusted),
            row.asked);
        EXPECT_EQ(isTrusted, row.isTrusted);
    }
    EXPECT_EQ(LARK_UTIL_IsTrustCert(verifier, nullptr, In(user), nullptr), LARK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(LARK_UTIL_IsTrustCert(verifier, In(user), nullptr, nullptr), LARK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(LARK_UTIL_IsTrustCert(verifier, In(user), In(user), nullptr), LARK_ERR_BAD_ARGUMENT);
}

/// Every list of an entry comes with the one search, however many the entry holds.
TEST_F(Directory, AnEntryOfManyListsIsReadOnce) {
    std::vector<ByteString> published;
    for (u64 sequence = 1; sequence <= 40; ++sequence) {
        published.push_back(issueTrustList({.signer = foreignRoot(), .sequence = sequence}));
    }
    published.push_back(issueTrustList({}));
    slapd.publish(kRootDn, "certificateTrustList", published);
    const ByteString user = issueCertificate({.issuer = foreignRoot()}).certificate;
    verifier.setCaPubs(caPubsOf({foreignRoot().certificate}));
    int before = slapd.searches();
    EXPECT_EQ(verifier.verify(user), LARK_OK) << verifier.error();
    EXPECT_EQ(slapd.searches() - before, 1);
    before = slapd.searches();
    u8 isTrusted = 9;
    EXPECT_EQ(
        LARK_UTIL_IsTrustCert(verifier, In(TestPki::root().certificate), In(foreignRoot().certificate), &isTrusted),
        LARK_OK);
    EXPECT_EQ(isTrusted, 1);
    EXPECT_EQ(slapd.searches() - before, 1);
}

/// A list that a later one replaced stays refused for a new handle on the work directory however large the later
/// one was: here its unsigned certificates carry a bulky one past the largest cache file that is read.
TEST_F(Directory, AListThatALargeLaterOneReplacedStaysRefused) {
    const std::string bulk = "1.2.3.4 = DER:04831131A7" + std::string(size_t{0x1131A7} * 2, 'A') + '\n';
    const ByteString bulky =
        issueCertificate({.issuer = TestPki::root(), .extensions = userExtensions() + bulk}).certificate;
    const ByteString seventh = issueTrustList({.sequence = 7});
    const ByteString eighth = issueTrustList({.subject = TestPki::ca().certificate, .sequence = 8, .carried = bulky});
    ASSERT_GT(eighth.size(), kMaxCacheFileSize);
    const ByteString user = issueCertificate({.issuer = foreignRoot()}).certificate;
    verifier.setCaPubs(caPubsOf({foreignRoot().certificate}));
    slapd.publish(kRootDn, "certificateTrustList", {seventh});
    ASSERT_EQ(verifier.verify(user), LARK_OK) << verifier.error();
    slapd.publish(kRootDn, "certificateTrustList", {eighth});
    ASSERT_EQ(verifier.verify(user), LARK_ERR_UNTRUSTED_ROOT) << verifier.error();

    const Verifier later;
    runCommand("cp -R " + shellQuote(verifier.workDir.path("cache")) + " .", later.workDir.path());
    later.configure(verifier.workDir.get("lark.conf").text());
    later.setTime("20210601000000Z");
    later.setCaPubs(caPubsOf({foreignRoot().certificate}));
    slapd.publish(kRootDn, "certificateTrustList", {seventh});
    EXPECT_EQ(later.verify(user), LARK_ERR_CTL_REPLAYED) << later.error();
}

/// The issuer of an indirect CRL is sought in the directory under its Name, escaped so that no value adds an RDN.
TEST_F(Directory, ACrlIssuerIsAskedForAsTheOneEntryItNames) {
    slapd.publish(kRootDn, "cACertificate", {TestPki::root().certificate});
    slapd.publish(kCaDn, "cACertificate", {TestPki::ca().certificate});
    const std::string crafted = "cn=a,o=Injected,o=Larkspur,c=KR";
    const std::string url = "\nDIR_URL=ldap://127.0.0.1:" + std::to_string(slapd.port());
    verifier.configure(std::string("[VALIDATOIN_OPTION]\nCA_INFO_COUNT=3\n[CA_INFO1]\nCA_DN=") + kRootDn + url +
                       "\n[CA_INFO2]\nCA_DN=" + kCaDn + url + "\n[CA_INFO3]\nCA_DN=" + crafted + url + "\n");
    verifier.setRange(LARK_RANGE_FULL, LARK_CHECK_CRL);
    // The issuer of the point is asked for once its list has come.
    slapd.publish(kCaDn, "certificateRevocationList", {TestPki::caCrl()});
    const std::string points =
        "crlDistributionPoints = point\n[point]\nfullname = @names\nCRLissuer = dirName:issuer\n"
        "[names]\nURI.1 = ldap://127.0.0.1:" +
        std::to_string(slapd.port()) + "/" + kCaDn + "\n[issuer]\nC=KR\nO=Larkspur\nCN=a,o=Injected\n";
    const ByteString user = issueCertificate({.extensions = userExtensions() + points}).certificate;
    EXPECT_NE(verifier.verify(user), LARK_OK);
    EXPECT_THAT(slapd.searchBases(), testing::Contains("cn=a\\2Co\\3DInjected,o=Larkspur,c=KR")) << verifier.error();
}

/// A government root's own entry holds its trust lists, sought under its Name escaped so that no value adds an RDN.
TEST_F(Directory, AGovernmentRootIsAskedForItsListsAsTheOneEntryItNames) {
    const ByteString root = issueCertificate({.subject = "/C=KR/O=Larkspur/OU=govt/CN=a,o=Injected",
                                              .issuer = std::nullopt,
                                              .key = TestPki::alice().key,
                                              .extensions = caExtensions()})
                                .certificate;
    const std::string text = "CN=a,o=Injected,OU=govt,O=Larkspur,C=KR";
    verifier.configure("[VALIDATOIN_OPTION]\nCA_INFO_COUNT=1\n[CA_INFO1]\nCA_DN=" + text +
                       "\nDIR_URL=ldap://127.0.0.1:" + std::to_string(slapd.port()) + "\n");
    u8 isTrusted = 9;
    EXPECT_EQ(LARK_UTIL_IsTrustCert(verifier, In(root), In(TestPki::root().certificate), &isTrusted),
              LARK_ERR_LDAP_SEARCH);
    EXPECT_THAT(slapd.searchBases(), testing::ElementsAre("cn=a\\2Co\\3DInjected,ou=govt,o=Larkspur,c=KR"))
        << verifier.error();
}

/// The replay records in `folder`, without the file that locks it.
std::vector<std::string> recordsIn(const std::string& folder) {
    std::vector<std::string> records = listFiles(folder);
    std::erase(records, ".lock");
    return records;
}

/// A web server in place of the directory, which answers with the next of `lists` and then with the last; an empty one
/// stands for a response cut short.
class HttpTrustList : public testing::Test {
protected:
    HttpTrustList() { prepare(verifier); }

    /// Asks `server`, where one is given, in place of `web`.
    void prepare(const Verifier& handle, const HttpServer* server = nullptr) const {
        const int port = (server ? *server : web).port();
        handle.configure(std::string("[VALIDATOIN_OPTION]\nCA_INFO_COUNT=1\n[CA_INFO1]\nCA_DN=") + kRootDn +
                         "\nDIR_URL=http://127.0.0.1:" + std::to_string(port) + "\nCTL_DN=" + kRootDn + "\n");
        handle.setTime("20210601000000Z");
        handle.setCaPubs(caPubsOf({foreignRoot().certificate}));
    }

    int isTrusted(u8& answer) const {
        answer = 9;
        return LARK_UTIL_IsTrustCert(verifier, In(TestPki::root().certificate), In(foreignRoot().certificate), &answer);
    }

    std::vector<ByteString> lists;
    HttpServer web{[this](const HttpRequest&) {
        const ByteString body = lists.front();
        if (lists.size() > 1) lists.erase(lists.begin());
        return body.empty() ? ByteString(httpResponse(naming).view().first(40)) : httpResponse(body);
    }};
    const Verifier verifier;
    const ByteString user = issueCertificate({.issuer = foreignRoot()}).certificate;
    const ByteString naming = issueTrustList({});
};

TEST_F(HttpTrustList, IsAskedForOnceMoreAfterAnUnusableList) {
    const ByteString silent = issueTrustList({.subject = TestPki::ca().certificate});
    const ByteString forged = issueTrustList({.signer = foreignRoot()});
    const struct {
        std::vector<ByteString> lists;
        int verified;
        size_t requests;
    } cases[] = {
        {{naming}, LARK_OK, 1},
        {{base64Encode(naming)}, LARK_OK, 1},
        {{silent, naming}, LARK_ERR_UNTRUSTED_ROOT, 1},
        {{forged, naming}, LARK_OK, 2},
        {{forged, silent}, LARK_ERR_UNTRUSTED_ROOT, 2},
        {{forged, forged, naming}, LARK_ERR_UNTRUSTED_ROOT, 2},
        {{{}}, LARK_ERR_UNTRUSTED_ROOT, 1},
        {{forged, {}}, LARK_ERR_HTTP_RECEIVE, 2},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(&row - cases);
        lists = row.lists;
        const size_t before = web.requests().size();
        EXPECT_EQ(verifier.verify(user), row.verified) << verifier.error();
        EXPECT_EQ(web.requests().size() - before, row.requests);
    }
    EXPECT_EQ(web.requests().back().path, "/cn=Root%20CA,ou=Test,o=Larkspur,c=KR");

    u8 answer = 0;
    for (const auto& [served, status, trusted] :
         {std::tuple{naming, LARK_OK, 1}, {silent, LARK_OK, 0}, {forged, LARK_ERR_CTL_UNTRUSTED, 9}}) {
        lists = {served, naming};
        const size_t before = web.requests().size();
        EXPECT_EQ(isTrusted(answer), status);
        EXPECT_EQ(answer, trusted);
        EXPECT_EQ(web.requests().size() - before, 1U) << "one object, and no count";
    }
    web.stop();
    EXPECT_EQ(verifier.verify(user), LARK_ERR_UNTRUSTED_ROOT);
    EXPECT_NE(isTrusted(answer), LARK_OK);
}

TEST_F(HttpTrustList, AListThatALaterOneReplacedIsNotTakenBack) {
    const ByteString seventh = issueTrustList({.sequence = 7});
    const ByteString eighth = issueTrustList({.subject = TestPki::ca().certificate, .sequence = 8});
    const ByteString otherSigner = issueTrustList({.signer = foreignRoot(), .sequence = 1});
    const std::pair<ByteString, int> served[] = {
        {seventh, LARK_OK},
        {eighth, LARK_ERR_UNTRUSTED_ROOT},
        {seventh, LARK_ERR_CTL_REPLAYED},
        {otherSigner, LARK_ERR_UNTRUSTED_ROOT},
        {eighth, LARK_ERR_UNTRUSTED_ROOT},
    };
    for (const auto& [list, status] : served) {
        lists = {list};
        EXPECT_EQ(verifier.verify(user), status) << &list - &served[0].first << verifier.error();
    }

    // A new handle on that work directory remembers it too, by a record of the number alone. A record that cannot be
    // read refuses every list of its sequence rather than let an older one back, and so does any name in its place
    // that is no record of the caller's, or is reached through a link that another user could change: only a place
    // with no name at all holds no record.
    const std::vector<std::string> records = recordsIn(verifier.workDir.path("cache/TrustLists"));
    ASSERT_EQ(records.size(), 1U);
    const std::string recorded = "cache/TrustLists/" + records[0];
    EXPECT_EQ(verifier.workDir.get(recorded), hex("020108"));
    const struct {
        ByteString kept;
        const char* plant;  // run beside the record, R, with `kept` in the file "kept"; none puts `kept` in R
        int seventh;
        int eighth;
    } planted[] = {
        {hex("020108"), nullptr, LARK_ERR_CTL_REPLAYED, LARK_ERR_UNTRUSTED_ROOT},
        {hex("020107"), nullptr, LARK_OK, LARK_ERR_UNTRUSTED_ROOT},
        {hex("0201FF"), nullptr, LARK_ERR_FILE_READ, LARK_ERR_FILE_READ},
        {hex("02010800"), nullptr, LARK_ERR_FILE_READ, LARK_ERR_FILE_READ},
        {ByteString("junk"), nullptr, LARK_ERR_FILE_READ, LARK_ERR_FILE_READ},
        {ByteString(), nullptr, LARK_ERR_FILE_READ, LARK_ERR_FILE_READ},
        {tlv(0x02, {ByteString::zeros(size_t{1} << 20)}), nullptr, LARK_ERR_FILE_READ, LARK_ERR_FILE_READ},
        {hex("020108"), "ln -s kept R", LARK_ERR_CTL_REPLAYED, LARK_ERR_UNTRUSTED_ROOT},
        {hex("020107"), "ln -s gone R", LARK_ERR_FILE_READ, LARK_ERR_FILE_READ},
        {hex("020107"), "ln -s kept R && chown -h 4242 R", LARK_ERR_FILE_READ, LARK_ERR_FILE_READ},
        {hex("020107"), "ln -s /nonexistent R && chown -h 4242 R", LARK_ERR_FILE_READ, LARK_ERR_FILE_READ},
        {hex("020107"), "mv kept R && chown 4242 R", LARK_ERR_FILE_READ, LARK_ERR_FILE_READ},
        {hex("020107"), "chown 4242 kept && ln -s kept R", LARK_ERR_FILE_READ, LARK_ERR_FILE_READ},
        {hex("020107"), "mkdir R", LARK_ERR_FILE_READ, LARK_ERR_FILE_READ},
        {hex("020107"), "mkfifo R", LARK_ERR_FILE_READ, LARK_ERR_FILE_READ},
    };
    for (const auto& [kept, plant, seventhStatus, eighthStatus] : planted) {
        SCOPED_TRACE(plant ? plant : kept.size() < 8 ? std::string(kept.toHex().text()) : "large");
        if (plant && std::string_view(plant).find("chown") != std::string_view::npos && geteuid() != 0) {
            std::cout << "SKIPPED LOUDLY: planting a file of another user takes chown, so this runs as root only\n";
            continue;
        }
        const Verifier later;
        prepare(later);
        const std::string folder = later.workDir.path("cache/TrustLists");
        std::string place;
        if (plant) {
            std::string command = plant;
            for (size_t at; (at = command.find(" R")) != std::string::npos;) command.replace(at, 2, ' ' + records[0]);
            later.workDir.put("cache/TrustLists/kept", kept);
            runCommand(command, folder);
            place = runCommand("stat -c '%F %u %i' " + records[0], folder);
        } else {
            later.workDir.put(recorded, kept);
        }
        lists = {seventh};
        EXPECT_EQ(later.verify(user), seventhStatus) << later.error();
        lists = {eighth};
        EXPECT_EQ(later.verify(user), eighthStatus) << later.error();
        if (plant) {
            EXPECT_EQ(runCommand("stat -c '%F %u %i' " + records[0], folder), place) << "a refused name is left alone";
        } else {
            EXPECT_EQ(later.workDir.get(recorded), eighthStatus == LARK_ERR_FILE_READ ? kept : hex("020108"));
        }
    }
}

/// A full disk, as the file size limit makes one: a list whose number cannot be recorded is refused, so that after the
/// space returns the list that it would have replaced is not taken back by a later handle.
TEST_F(HttpTrustList, AListWhoseNumberCannotBeRecordedIsRefused) {
    const ByteString seventh = issueTrustList({.sequence = 7});
    const ByteString eighth = issueTrustList({.subject = TestPki::ca().certificate, .sequence = 8});
    lists = {seventh};
    ASSERT_EQ(verifier.verify(user), LARK_OK) << verifier.error();
    const std::vector<std::string> records = recordsIn(verifier.workDir.path("cache/TrustLists"));
    ASSERT_EQ(records.size(), 1U);
    const std::string recorded = "cache/TrustLists/" + records[0];
    const auto laterHandle = [&](const Verifier& later) {
        prepare(later);
        later.workDir.put(recorded, verifier.workDir.get(recorded));
    };
    {
        const rlimit full{.rlim_cur = 0, .rlim_max = RLIM_INFINITY};
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
        lists = {eighth};
        const int status = verifier.verify(user);
        const std::string error = verifier.error();
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldSignal);
        EXPECT_EQ(status, LARK_ERR_FILE_WRITE) << error;
        EXPECT_THAT(error, testing::HasSubstr(recorded));
    }
    EXPECT_EQ(verifier.workDir.get(recorded), hex("020107"));
    {
        // The eighth list was never taken, so the seventh is still the newest.
        const Verifier later;
        laterHandle(later);
        lists = {seventh};
        EXPECT_EQ(later.verify(user), LARK_OK) << later.error();
    }

    // The space back, the eighth is taken and recorded, and the seventh is refused by every later handle.
    lists = {eighth};
    EXPECT_EQ(verifier.verify(user), LARK_ERR_UNTRUSTED_ROOT) << verifier.error();
    EXPECT_EQ(verifier.workDir.get(recorded), hex("020108"));
    const Verifier later;
    laterHandle(later);
    lists = {seventh};
    EXPECT_EQ(later.verify(user), LARK_ERR_CTL_REPLAYED) << later.error();
}

/// Whoever else may write the work directory can move the record away and leave an empty folder of their own in its
/// place, so that the list it keeps out reads as never seen: in such a work directory, even with the sticky bit, under
/// which they can make the record's folders before the caller does, no record is trusted and no list taken.
TEST_F(HttpTrustList, ARecordThatAnotherUserCouldTakeAwayKeepsNoListOut) {
    const ByteString seventh = issueTrustList({.sequence = 7});
    const ByteString eighth = issueTrustList({.subject = TestPki::ca().certificate, .sequence = 8});
    lists = {seventh};
    ASSERT_EQ(verifier.verify(user), LARK_OK) << verifier.error();
    lists = {eighth};
    ASSERT_EQ(verifier.verify(user), LARK_ERR_UNTRUSTED_ROOT) << verifier.error();
    const std::vector<std::string> records = recordsIn(verifier.workDir.path("cache/TrustLists"));
    ASSERT_EQ(records.size(), 1U);
    const std::string recorded = "cache/TrustLists/" + records[0];
    const struct {
        const char* mode;
        bool isMovedAway;
        int status;
    } cases[] = {
        {"700", false, LARK_ERR_CTL_REPLAYED}, {"755", false, LARK_ERR_CTL_REPLAYED}, {"777", true, LARK_ERR_FILE_READ},
        {"775", true, LARK_ERR_FILE_READ},     {"1777", false, LARK_ERR_FILE_READ},
    };
    for (const auto& [mode, isMovedAway, status] : cases) {
        SCOPED_TRACE(mode);
        const Verifier later;
        prepare(later);
        later.workDir.put(recorded, verifier.workDir.get(recorded));
        runCommand(std::string("chmod ") + mode + " . && " +
                       (isMovedAway ? "mv cache moved && mkdir -m 777 cache cache/TrustLists" : "true"),
                   later.workDir.path());
        lists = {seventh};
        EXPECT_EQ(later.verify(user), status) << later.error();
        runCommand("chmod 700 .", later.workDir.path());
    }

    // The same holds for every folder down to the record: another user who may change cache or cache/TrustLists can
    // delete the record, so none is taken there, checked on the folders that the walk holds.
    const std::pair<const char*, int> folders[] = {
        {"chmod 755 cache cache/TrustLists", LARK_ERR_CTL_REPLAYED},
        {"chmod 777 cache", LARK_ERR_FILE_READ},
        {"chmod 775 cache", LARK_ERR_FILE_READ},
        {"chmod 1777 cache", LARK_ERR_FILE_READ},
        {"chmod 777 cache/TrustLists", LARK_ERR_FILE_READ},
        {"chmod 1777 cache/TrustLists", LARK_ERR_FILE_READ},
        {"chmod 770 cache/TrustLists", LARK_ERR_FILE_READ},
        {"chown 4242 cache", LARK_ERR_FILE_READ},
        {"chown 4242 cache/TrustLists", LARK_ERR_FILE_READ},
        {"mv cache/TrustLists kept && ln -s ../kept cache/TrustLists", LARK_ERR_FILE_READ},
    };
    for (const auto& [command, status] : folders) {
        SCOPED_TRACE(command);
        if (std::string_view(command).starts_with("chown") && geteuid() != 0) {
            std::cout << "SKIPPED LOUDLY: a folder of another user takes chown, so this runs as root only\n";
            continue;
        }
        const Verifier later;
        prepare(later);
        later.workDir.put(recorded, verifier.workDir.get(recorded));
        runCommand(command, later.workDir.path());
        lists = {seventh};
        EXPECT_EQ(later.verify(user), status) << later.error();
        lists = {eighth};
        EXPECT_EQ(later.verify(user), status == LARK_ERR_FILE_READ ? status : LARK_ERR_UNTRUSTED_ROOT);
        runCommand("chmod -R u+rwx . && chown -R $(id -u) .", later.workDir.path());
    }
}

/// The record's folder is locked by a file in it that only the caller may open, so that nobody else can hold the lock;
/// a holder of the caller's own is waited for no longer than the handle's time-out.
TEST_F(HttpTrustList, TheRecordsLockIsTheCallersAloneAndNeverWaitedForBeyondTheTimeOut) {
    const ByteString seventh = issueTrustList({.sequence = 7});
    lists = {seventh};
    ASSERT_EQ(verifier.verify(user), LARK_OK) << verifier.error();
    const std::string lock = verifier.workDir.path("cache/TrustLists/.lock");
    const auto verifyLater = [&](int timeout) {
        const Verifier later;
        prepare(later);
        static_cast<LarkApiContext*>(later)->szWorkDir = verifier.workDir.path();
        static_cast<LarkApiContext*>(later)->nOwnTimeout = timeout;
        lists = {seventh};
        const int status = later.verify(user);
        return std::pair(status, later.error());
    };
    {
        const int holder = open(lock.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(holder, 0);
        ASSERT_EQ(flock(holder, LOCK_EX), 0);
        const i64 started = platform::monotonicNanoseconds();
        const auto [status, error] = verifyLater(1);
        const i64 waited = platform::monotonicNanoseconds() - started;
        close(holder);
        EXPECT_EQ(status, LARK_ERR_FILE_WRITE) << error;
        EXPECT_THAT(error, testing::HasSubstr("cache/TrustLists/"));
        constexpr i64 kWellPastTheTimeOut = 5'000'000'000;
        EXPECT_LT(waited, kWellPastTheTimeOut);
    }
    EXPECT_EQ(verifyLater(30).first, LARK_OK);

    // Anything in the lock's place but a file that the caller alone may open is refused as a folder others can change.
    const char* const standIns[] = {
        "rm .lock && touch kept && ln -s kept .lock",
        "rm .lock && ln -s missing .lock",
        "chmod 644 .lock",
        "chmod 606 .lock",
        "rm .lock && mkdir .lock",
        "rm .lock && mkfifo -m 600 .lock",
    };
    for (const char* command : standIns) {
        SCOPED_TRACE(command);
        runCommand(command, verifier.workDir.path("cache/TrustLists"));
        const auto [status, error] = verifyLater(30);
        EXPECT_EQ(status, LARK_ERR_FILE_READ) << error;
        runCommand("rm -rf .lock kept && touch .lock && chmod 600 .lock", verifier.workDir.path("cache/TrustLists"));
        EXPECT_EQ(verifyLater(30).first, LARK_OK);
    }
}

/// Two handles on one work directory take lists 7 and 8 of one sequence at the same moment, as two threads and as two
/// processes: whichever records its number last, the record ends at 8, and a later handle refuses 7.
TEST_F(HttpTrustList, TwoListsTakenAtOnceLeaveTheHigherNumber) {
    const ByteString seventh = issueTrustList({.sequence = 7});
    const ByteString eighth = issueTrustList({.subject = TestPki::ca().certificate, .sequence = 8});
    const HttpServer servesSeventh([&](const HttpRequest&) { return httpResponse(seventh); });
    const HttpServer servesEighth([&](const HttpRequest&) { return httpResponse(eighth); });
    constexpr int kRounds = 1000;
    // One verification on a handle of the work directory at `folder`, served by `server`.
    const auto verifyIn = [&](const std::string& folder, const HttpServer& server) {
        const Verifier handle;
        prepare(handle, &server);
        static_cast<LarkApiContext*>(handle)->szWorkDir = folder;
        return handle.verify(user);
    };
    const auto expectEight = [&](const std::string& folder, int round) {
        const std::vector<std::string> records = recordsIn(folder + "/cache/TrustLists");
        ASSERT_EQ(records.size(), 1U) << round;
        ByteString record;
        ASSERT_EQ(readCacheFile(folder, "cache/TrustLists/" + records[0], record), 0);
        EXPECT_EQ(record, hex("020108")) << round;
        EXPECT_EQ(verifyIn(folder, servesSeventh), LARK_ERR_CTL_REPLAYED) << round;
    };
    int failures = 0;
    for (int round = 0; round < kRounds && failures == 0; ++round) {
        const TempDir folder;
        std::atomic<int> ready = 0;
        const auto racer = [&](const HttpServer& server) {
            ++ready;
            while (ready < 2) std::this_thread::yield();
            return verifyIn(folder.path(), server);
        };
        std::thread seventhTaker([&] { racer(servesSeventh); });
        EXPECT_EQ(racer(servesEighth), LARK_ERR_UNTRUSTED_ROOT);
        seventhTaker.join();
        expectEight(folder.path(), round);
        failures += HasFailure() ? 1 : 0;
    }
    for (int round = 0; round < kRounds && failures == 0; ++round) {
        const TempDir folder;
        int start[2];
        ASSERT_EQ(pipe(start), 0);
        pid_t children[2] = {};
        for (int child = 0; child < 2; ++child) {
            children[child] = fork();
            ASSERT_GE(children[child], 0);
            if (children[child] == 0) {
                close(start[1]);
                char go = 0;
                (void)!read(start[0], &go, 1);  // returns at the parent's close, for both children at once
                const int status = verifyIn(folder.path(), child == 0 ? servesSeventh : servesEighth);
                _exit(status == LARK_OK || status == LARK_ERR_CTL_REPLAYED || status == LARK_ERR_UNTRUSTED_ROOT ? 0
                                                                                                                : 1);
            }
        }
        close(start[0]);
        close(start[1]);
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << round;
        }
        expectEight(folder.path(), round);
        failures += HasFailure() ? 1 : 0;
    }
}

/// Two trusted certificates of one key, as a re-issued root has, with the subject key identifier that names both
/// (openssl cms -keyid). Whichever the list carries, unsigned, it counts under that key.
TEST_F(HttpTrustList, AListCountsUnderItsSignersKeyWhicheverCertificateItCarries) {
    const Identity& root = TestPki::root();
    const Identity reissued = issueCertificate({.subject = "/C=KR/O=Larkspur/OU=Test/CN=Root CA",
                                                .issuer = std::nullopt,
                                                .key = root.key,
                                                .serial = "7001",
                                                .extensions = caExtensions()});
    const Verifier trusting(reissued.certificate);
    ASSERT_EQ(LARK_CERT_AddTrustedCert(trusting, In(root.certificate)), LARK_OK);
    prepare(trusting);
    const std::string byKey = TrustListOrder().options + " -keyid";
    const std::pair<ByteString, int> served[] = {
        {issueTrustList({.sequence = 8, .options = byKey}), LARK_OK},
        {issueTrustList({.signer = reissued, .sequence = 7, .options = byKey}), LARK_ERR_CTL_REPLAYED},
        {issueTrustList({.sequence = 7, .options = byKey + " -nocerts"}), LARK_ERR_CTL_REPLAYED},
        {issueTrustList({.sequence = 7}), LARK_ERR_CTL_REPLAYED},
        {issueTrustList({.signer = reissued, .sequence = 9}), LARK_OK},
        {issueTrustList({.sequence = 8, .options = byKey}), LARK_ERR_CTL_REPLAYED},
    };
    for (const auto& [list, status] : served) {
        lists = {list};
        EXPECT_EQ(trusting.verify(user), status) << &list - &served[0].first << trusting.error();
    }
    EXPECT_EQ(recordsIn(trusting.workDir.path("cache/TrustLists")).size(), 1U);
}

/// `cert` with its rsaEncryption key spelt without the NULL parameters (RFC 3279, 2.3.1 writes NULL; a re-issuer may
/// leave it out), signed again by `signer`.
ByteString withoutKeyParameters(const ByteString& cert, const Identity& signer) {
    const OpenSsl openssl;
    const ByteString tbs = derReplace(derAt(cert, {0}), {6, 0}, tlv(0x30, {derOid("1.2.840.113549.1.1.1")}));
    openssl.put("tbs", tbs);
    openssl.put("key", signer.key);
    const ByteString signature = openssl.bytes("dgst -sha256 -keyform DER -sign key tbs");
    return tlv(0x30, {tbs, derAt(cert, {1}), tlv(0x03, {hex("00"), signature})});
}

/// One root key trusted under two spellings: a list counts under the key's values whichever spelling the certificate
/// that it carries has, in both orders, on the handle and on a new handle of its work directory. A record that an
/// earlier version filed under the octets of one spelling still holds the sequence back.
TEST_F(HttpTrustList, AListCountsUnderItsSignersKeyHoweverItIsSpelt) {
    const Identity& root = TestPki::root();
    const Identity respelt{withoutKeyParameters(issueCertificate({.subject = "/C=KR/O=Larkspur/OU=Test/CN=Root CA",
                                                                  .issuer = std::nullopt,
                                                                  .key = root.key,
                                                                  .serial = "7002",
                                                                  .extensions = caExtensions()})
                                                    .certificate,
                                                root),
                           root.key};
    ASSERT_NE(derAt(respelt.certificate, {0, 6}), derAt(root.certificate, {0, 6}));
    for (const bool respeltFirst : {false, true}) {
        SCOPED_TRACE(respeltFirst ? "the re-spelt certificate first" : "the root first");
        const Identity& first = respeltFirst ? respelt : root;
        const Identity& second = respeltFirst ? root : respelt;
        const Verifier trusting(root.certificate);
        ASSERT_EQ(LARK_CERT_AddTrustedCert(trusting, In(respelt.certificate)), LARK_OK) << trusting.error();
        prepare(trusting);
        const std::pair<ByteString, int> served[] = {
            {issueTrustList({.signer = first, .sequence = 8}), LARK_OK},
            {issueTrustList({.signer = second, .sequence = 7}), LARK_ERR_CTL_REPLAYED},
            {issueTrustList({.signer = first, .sequence = 7}), LARK_ERR_CTL_REPLAYED},
        };
        for (const auto& [list, status] : served) {
            lists = {list};
            EXPECT_EQ(trusting.verify(user), status) << &list - &served[0].first << trusting.error();
        }
        EXPECT_EQ(recordsIn(trusting.workDir.path("cache/TrustLists")).size(), 1U);

        const Verifier later(root.certificate);
        ASSERT_EQ(LARK_CERT_AddTrustedCert(later, In(respelt.certificate)), LARK_OK);
        runCommand("cp -R " + shellQuote(trusting.workDir.path("cache")) + " .", later.workDir.path());
        prepare(later);
        lists = {issueTrustList({.signer = second, .sequence = 7})};
        EXPECT_EQ(later.verify(user), LARK_ERR_CTL_REPLAYED) << later.error();
    }

    // An earlier version's record, named by the digest of one spelling's SubjectPublicKeyInfo (these lists have no
    // identifier), counts for every spelling; the next list is recorded under the key's values beside it.
    const OpenSsl openssl;
    openssl.put("spki", derAt(respelt.certificate, {0, 6}));
    const std::string legacy = toHex(openssl.bytes("dgst -sha256 -binary spki")).c_str();
    const Verifier upgraded(root.certificate);
    ASSERT_EQ(LARK_CERT_AddTrustedCert(upgraded, In(respelt.certificate)), LARK_OK);
    prepare(upgraded);
    runCommand(
        "mkdir -p -m 700 cache cache/TrustLists && chmod 700 cache && printf '\\002\\001\\010' > cache/TrustLists/" +
            legacy + ".seq",
        upgraded.workDir.path());
    lists = {issueTrustList({.sequence = 7})};
    EXPECT_EQ(upgraded.verify(user), LARK_ERR_CTL_REPLAYED) << upgraded.error();
    lists = {issueTrustList({.sequence = 9})};
    EXPECT_EQ(upgraded.verify(user), LARK_OK) << upgraded.error();
    EXPECT_EQ(recordsIn(upgraded.workDir.path("cache/TrustLists")).size(), 2U);
}

TEST_F(HttpTrustList, ASignerOutsideItsValidityVouchesForNobody) {
    const auto rootUntil = [](const char* notAfter) {
        return issueCertificate({.subject = "/C=KR/O=Larkspur/OU=Test/CN=Root CA",
                                 .issuer = std::nullopt,
                                 .key = TestPki::root().key,
                                 .notAfter = notAfter,
                                 .extensions = caExtensions()});
    };
    for (const auto& [notAfter, status] :
         {std::pair<const char*, int>{"20210522000000Z", LARK_ERR_VALIDITY_PERIOD}, {"20220101000000Z", LARK_OK}}) {
        const Identity root = rootUntil(notAfter);
        const Verifier trusting(root.certificate);
        prepare(trusting);
        lists = {issueTrustList({.signer = root})};
        EXPECT_EQ(trusting.verify(user), status) << notAfter << trusting.error();
        trusting.setCaPubs(caPubsOf({root.certificate}));
        EXPECT_EQ(trusting.verify(issueCertificate({.issuer = root, .notAfter = "20211115000000Z"}).certificate),
                  status)
            << "a path ending there";
    }
}

}  // namespace
}  // namespace Halyard::test
