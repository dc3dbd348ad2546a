#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LarkApi/LarkApiContext.h"
#include "NvCrypto/NvHash.h"
#include "Platform/File.h"
#include "Util/UProfile.h"
#include "Util/WholeFile.h"
#include "support/Api.h"
#include "support/CaPubs.h"
#include "support/Files.h"

namespace Halyard::test {
namespace {

namespace fs = std::filesystem;

/// The CA-list cache file of the test CA's subjects, as the path builder names it.
std::string caListFile() {
    ByteString digest;
    NvHash().DigestData(alg::kSha256, ByteView("cn=Issuing CA,ou=Test,o=Larkspur,c=KR"), digest);
    return std::string("cache/CaPubs/") + digest.toHex().c_str() + ".cpb";
}

/// A folder name of exactly `length` octets below `base`, in names of at most 100.
std::string folderOfLength(const std::string& base, size_t length) {
    std::string name = base;
    while (name.size() + 1 < length) name += '/' + std::string(std::min<size_t>(100, length - name.size() - 1), 'd');
    name.resize(length, 'd');
    return name;
}

/// A work directory holds the log switch, the log, the CA-list cache and the trust-list record where its name says:
/// a handle verifies from the cached list, logs, and keeps its record there. The test reaches the files through the
/// library's own file layer, which takes every length: the system's C++ library on Windows stops at MAX_PATH.
void useWorkDir(const std::string& given) {
    SCOPED_TRACE(given + " (" + std::to_string(given.size()) + " octets)");
    // ERROR, for the banner alone: on Windows each line walks the folders of a long path afresh.
    ASSERT_EQ(writeCacheFile(given, "_LARK_DO_LOG", ByteView("[LOG_INFO]\nLOG_TYPE=FILE\nLOG_LEVEL=ERROR\n")), 0);
    ASSERT_EQ(writeCacheFile(given, caListFile(), testCaPubs()), 0);

    LarkApiContext* ctx = nullptr;
    ASSERT_EQ(LARK_API_Init(&ctx, given.c_str()), LARK_OK);
    EXPECT_NE(ctx->ucLogLevel, 0);
    EXPECT_EQ(LARK_CERT_AddTrustedCert(ctx, In(TestPki::root().certificate)), LARK_OK);
    EXPECT_EQ(LARK_CERT_SetVerifyEnv1(ctx, LARK_RANGE_FULL, LARK_CHECK_NONE, 0, nullptr), LARK_OK);
    EXPECT_EQ(LARK_CERT_Verify(ctx, In(TestPki::alice().certificate), LARK_CERT_TYPE_ANY, nullptr, 0, nullptr, nullptr),
              LARK_OK);

    // The trust-list record, its lock and its folder, as a list's check takes them.
    const std::string base = ctx->szWorkDir.empty() ? "/" : ctx->szWorkDir;
    const std::string log = ctx->szProcessLogPath;
    {
        const platform::LockedFolder lock(base.c_str(), "cache/TrustLists", 1);
        EXPECT_EQ(lock.state(), platform::LockedFolder::State::Locked);
        EXPECT_EQ(writeCacheFile(ctx->szWorkDir, "cache/TrustLists/record.seq", ByteView("\x02\x01\x07")), 0);
    }
    LARK_API_Finish(&ctx);

    ByteString record;
    EXPECT_EQ(readCacheFile(given, "cache/TrustLists/record.seq", record), 0);
    EXPECT_EQ(record, ByteView("\x02\x01\x07"));
    EXPECT_TRUE(log.starts_with(base == "/" ? "/lark_" : base + "/lark_")) << log;
    const platform::InputFile written(log.c_str());
    EXPECT_GT(written.size().value_or(0), 0U);

    for (const std::string name : {"_LARK_DO_LOG", "cache/TrustLists/record.seq"}) {
        platform::removeFile((base == "/" ? "/" + name : base + '/' + name).c_str());
    }
    platform::removeFile(log.c_str());
}

TEST(WorkDir, EveryLengthThatInitTakesHoldsItsCachesRecordAndLog) {
    const TempDir top;
    for (size_t length = 150; length <= 255; ++length) {
        if (length <= top.path().size() + 1) continue;
        const std::string given = folderOfLength(top.path(std::to_string(length)), length);
        ASSERT_EQ(given.size(), length);
        useWorkDir(given);
    }
}

/// A file is written and read back at every length of its path, well past Windows' MAX_PATH: the library's temporary
/// name beside it always fits.
TEST(WorkDir, AFileIsWrittenAtEveryLengthOfItsPath) {
    const Handle handle;
    const ByteString& cert = TestPki::alice().certificate;
    for (size_t length = 200; length <= 300; ++length) {
        SCOPED_TRACE(length);
        const std::string path = folderOfLength(handle.workDir.path(std::to_string(length)), length);
        fs::create_directories(fs::path(path).parent_path());
        ASSERT_EQ(LARK_MEDIA_DISK_WriteCert(handle, path.c_str(), In(cert)), LARK_OK) << handle.error();
        ASSERT_EQ(LARK_MEDIA_DISK_WriteCert(handle, path.c_str(), In(cert)), LARK_OK) << handle.error();
        Out read;
        ASSERT_EQ(LARK_MEDIA_DISK_ReadCert(handle, path.c_str(), read), LARK_OK) << handle.error();
        EXPECT_EQ(read, cert);
    }
}

#ifdef _WIN32
/// The current folder for a test that uses a drive's root, restored after it.
class OnDriveC {
public:
    OnDriveC() : m_kept(fs::current_path()) { fs::current_path("C:\\"); }
    ~OnDriveC() { fs::current_path(m_kept); }
    OnDriveC(const OnDriveC&) = delete;
    OnDriveC& operator=(const OnDriveC&) = delete;

private:
    fs::path m_kept;
};

/// "\" and "/" name the current drive's root, as "C:\" does: never the share "\\cache\CaPubs" that a second
/// separator before "cache" would name.
TEST(WorkDir, TheRootIsTheDrivesOwn) {
    const OnDriveC drive;
    for (const char* given :
         {"\\", "/", "C:\\", "C:/", "C:", "C:\\larkspur-root-test", "\\larkspur-root-test", "C:larkspur-root-test"}) {
        useWorkDir(given);
    }
    // The root's files are where "C:\" names them, never on a share.
    EXPECT_EQ(readFile("C:\\cache\\CaPubs\\" + caListFile().substr(13)), testCaPubs());
    std::error_code ignored;
    fs::remove_all("C:\\larkspur-root-test", ignored);
}

/// A share, a device or a long form is no work directory, nor a place below one: refused before anything is opened.
TEST(WorkDir, AShareOrADeviceIsRefused) {
    const OnDriveC drive;
    for (const char* given : {"\\\\cache\\CaPubs", "//cache/CaPubs", "\\/cache", "\\\\?\\C:\\w",
                              "\\\\.\\C:", "\\\\?\\UNC\\host\\share", "C:\\NUL", "C:\\w\\con.txt", "C:\\w\\COM1\\x",
                              "lpt9", "C:\\w\\nul:", "C:\\w\\aux:x", "C:\\w\\com0", "C:\\w\\LPT0.log",
                              // COM\u00b9 and LPT\u00b3 in the code page 1252 of the test's system.
                              "C:\\w\\COM\xb9", "C:\\w\\lpt\xb3.txt"}) {
        SCOPED_TRACE(given);
        LarkApiContext* ctx = nullptr;
        EXPECT_EQ(LARK_API_Init(&ctx, given), LARK_ERR_BAD_WORK_DIR);
        EXPECT_EQ(ctx, nullptr);
    }
    // The layer below refuses them for every path it is given, whoever joins it.
    ByteString read;
    for (const char* base : {"\\\\host\\share", "\\\\.\\pipe", "C:\\w\\aux"}) {
        SCOPED_TRACE(base);
        EXPECT_EQ(platform::replaceFileBelow(base, "cache/x", ByteView("x")), platform::WriteResult::CannotCreate);
        EXPECT_FALSE(platform::InputFile(base, "cache/x").isOpen());
        EXPECT_NE(platform::LockedFolder(base, "cache", 0).state(), platform::LockedFolder::State::Locked);
    }
    EXPECT_FALSE(platform::fileExists("\\\\host\\share\\lark.conf"));
    EXPECT_FALSE(platform::appendToFile("\\\\host\\share\\lark.log", ByteView("x")));
}

/// The configuration file is checked and read at one path: "\lark.conf" is the drive's root, both times.
TEST(WorkDir, TheConfigurationFileIsCheckedAndReadAtOnePath) {
    const OnDriveC drive;
    writeFile("C:\\larkspur-test.conf", "[S]\nKEY=read\n");
    UProfile profile;
    // "C:name" is below the current folder of drive C (here its root), never a stream "name" of a file "C".
    for (const char* given : {"\\larkspur-test.conf", "C:larkspur-test.conf", "/larkspur-test.conf"}) {
        SCOPED_TRACE(given);
        EXPECT_EQ(profile.load(given), 0);
        EXPECT_EQ(profile.value("S", "KEY"), "read");
    }
    fs::remove("C:\\larkspur-test.conf");
}
#endif

}  // namespace
}  // namespace Halyard::test
