// Key and certificate files in folders that other users share, and writers that do not live to finish.

#include <gmock/gmock.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "support/Api.h"
#include "support/TestPki.h"
#include "support/peers/Process.h"

namespace Halyard::test {
namespace {

using testing::HasSubstr;

constexpr char kPassword[] = "key-password-42";
/// Somebody else: nobody.
constexpr int kOtherUid = 65534;

/// Owner and mode of a file, a link itself included, as stat prints them.
std::string ownerAndMode(const std::string& path) {
    return runCommand("stat -c '%u %a' " + shellQuote(path));
}

std::string ours(const char* mode) {
    return std::to_string(geteuid()) + ' ' + mode + '\n';
}

class SharedFolder : public testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "SKIPPED LOUDLY: planting a file of another user takes chown, so this runs as root only";
        }
        runCommand("mkdir -m 1777 shared && echo victim > victim && chown " + std::to_string(kOtherUid) +
                       " victim && chmod 666 victim",
                   handle.workDir.path());
    }

    /// A link `name` in the shared folder to the other user's file, owned by `linkOwner`, in a folder of `folderOwner`.
    std::string plant(int linkOwner, int folderOwner) const {
        const std::string link = handle.workDir.path("shared/key");
        runCommand("ln -s ../victim shared/key && chown -h " + std::to_string(linkOwner) + " shared/key && chown " +
                       std::to_string(folderOwner) + " shared",
                   handle.workDir.path());
        return link;
    }

    Handle handle;
    const ByteString& key = TestPki::alice().key;
};

TEST_F(SharedFolder, AKeyIsNeverWrittenThroughAnotherUsersLink) {
    const int root = static_cast<int>(geteuid());
    const struct {
        int linkOwner;
        int folderOwner;
    } planted[] = {{kOtherUid, root}, {root, kOtherUid}, {kOtherUid, kOtherUid}};
    for (const auto& [linkOwner, folderOwner] : planted) {
        SCOPED_TRACE(testing::Message() << "link of " << linkOwner << " in a folder of " << folderOwner);
        const std::string path = plant(linkOwner, folderOwner);
        EXPECT_EQ(LARK_MEDIA_DISK_WritePriKey(handle, 0, path.c_str(), nullptr, In(key)), LARK_ERR_KEY_WRITE);
        EXPECT_EQ(LARK_MEDIA_DISK_WritePriKey(handle, LARK_CIPHER_SEED, path.c_str(), kPassword, In(key)),
                  LARK_ERR_KEY_WRITE);
        EXPECT_EQ(LARK_MEDIA_DISK_WriteCert(handle, path.c_str(), In("cert")), LARK_ERR_CERT_WRITE);
        EXPECT_EQ(LARK_MEDIA_DISK_WriteFile(handle, path.c_str(), In("data")), LARK_ERR_FILE_WRITE);
        EXPECT_EQ(handle.workDir.get("victim").text(), "victim\n");
        EXPECT_EQ(ownerAndMode(handle.workDir.path("victim")), std::to_string(kOtherUid) + " 666\n");
        runCommand("rm shared/key", handle.workDir.path());
    }
}

TEST_F(SharedFolder, TheCallersFileTakesThePlaceOfAnotherUsersFile) {
    runCommand("cp -p victim shared/key", handle.workDir.path());
    const std::string path = handle.workDir.path("shared/key");
    ASSERT_EQ(LARK_MEDIA_DISK_WritePriKey(handle, 0, path.c_str(), nullptr, In(key)), LARK_OK);
    EXPECT_EQ(ownerAndMode(path), ours("600"));
    EXPECT_EQ(readFile(path), key);

    // The caller's own link in the caller's own folder is followed, and the file it names becomes private.
    runCommand("rm shared/key && chown -R 0 shared && ln -s ../mine shared/key && echo old > mine && chmod 644 mine",
               handle.workDir.path());
    ASSERT_EQ(LARK_MEDIA_DISK_WriteCert(handle, path.c_str(), In("cert")), LARK_OK);
    EXPECT_EQ(handle.workDir.get("mine").text(), "cert");
    EXPECT_EQ(ownerAndMode(handle.workDir.path("mine")), ours("600"));
    EXPECT_EQ(runCommand("stat -c %F " + shellQuote(path)), "symbolic link\n");
}

/// The umask of the process, changed for the life of the object.
class Umask {
public:
    explicit Umask(mode_t mask) : m_old(umask(mask)) {}
    ~Umask() { umask(m_old); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t m_old;
};

TEST(DiskPeer, FilesAndFoldersArePrivateWhateverTheUmask) {
    Handle handle;
    for (const mode_t mask : {00, 022, 0277}) {
        SCOPED_TRACE(mask);
        const Umask umask(mask);
        const std::string folder = handle.workDir.path("made" + std::to_string(mask));
        const std::string path = folder + "/below/key";
        ASSERT_EQ(
            LARK_MEDIA_DISK_WritePriKey(handle, LARK_CIPHER_SEED, path.c_str(), kPassword, In(TestPki::alice().key)),
            LARK_OK);
        EXPECT_EQ(ownerAndMode(folder), ours("700"));
        EXPECT_EQ(ownerAndMode(folder + "/below"), ours("700"));
        EXPECT_EQ(ownerAndMode(path), ours("600"));

        runCommand("chmod 666 " + shellQuote(path));
        ASSERT_EQ(LARK_MEDIA_DISK_WriteFile(handle, path.c_str(), In("data")), LARK_OK);
        EXPECT_EQ(ownerAndMode(path), ours("600"));
    }
}

TEST(DiskPeer, AKilledWriterLeavesNoCopy) {
    Handle handle;
    const std::string path = handle.workDir.put("folder/key", "old");
    const ByteString large = ByteString::zeros(16 << 20);
    for (const int delayMs : {0, 5, 20, 60}) {
        SCOPED_TRACE(delayMs);
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            for (;;) LARK_MEDIA_DISK_WriteFile(handle, path.c_str(), In(large));
        }
        usleep(static_cast<useconds_t>(delayMs) * 1000);
        kill(writer, SIGKILL);
        int status = 0;
        waitpid(writer, &status, 0);
        EXPECT_EQ(listFiles(handle.workDir.path("folder")), std::vector<std::string>{"key"});
        const ByteString left = readFile(path);
        EXPECT_TRUE(left == "old" || left == large) << left.size();
    }
}

TEST(DiskPeer, CopiesOfKilledWritersGoAtTheNextWriteInTheFolder) {
    Handle handle;
    const std::string folder = handle.workDir.path("keys");
    const std::vector<std::string> leftovers = {".lark12-345", ".lark7-1"};
    // A live writer's copy is young; the others are no names of the library, or no files of the caller.
    std::vector<std::string> others = {".lark1-2", ".lark-1", ".larkX-1", ".lark1-", "lark1-2", "other"};
    if (geteuid() == 0) others.push_back(".lark9-9");
    std::vector<std::string> kept = others;
    const auto plant = [&] {
        for (const std::string& name : leftovers) writeFile(folder + '/' + name, "copy of a key");
        for (const std::string& name : others) writeFile(folder + '/' + name, "copy of a key");
        runCommand("touch -d '2 minutes ago' .lark* lark1-2 other && touch .lark1-2", folder);
        if (geteuid() == 0) runCommand("chown " + std::to_string(kOtherUid) + " .lark9-9", folder);
    };
    const auto sorted = [](std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::string key = folder + "/key";

    plant();
    ASSERT_EQ(LARK_MEDIA_DISK_WritePriKey(handle, 0, key.c_str(), nullptr, In("key")), LARK_OK);
    kept.push_back("key");
    EXPECT_EQ(listFiles(folder), sorted(kept));

    plant();
    ASSERT_EQ(LARK_MEDIA_DISK_WritePriKey(handle, LARK_CIPHER_SEED, key.c_str(), kPassword, In(TestPki::alice().key)),
              LARK_OK);
    plant();
    ASSERT_EQ(LARK_MEDIA_DISK_DeletePriKey(handle, kPassword, key.c_str()), LARK_OK);
    kept.pop_back();
    EXPECT_EQ(listFiles(folder), sorted(kept));

    plant();
    ASSERT_EQ(LARK_MEDIA_DISK_DeleteCert(handle, (folder + "/other").c_str()), LARK_OK);
    std::erase(kept, std::string("other"));
    EXPECT_EQ(listFiles(folder), sorted(kept));
}

TEST(DiskPeer, KeyAndCertificateFilesOverTheLimitAreNotRead) {
    Handle handle;
    const std::string path = handle.workDir.path("sparse");
    const struct {
        const char* size;
        bool isRead;
    } cases[] = {{"1048576", true}, {"1048577", false}, {"1900M", false}, {"20G", false}};
    for (const auto& [size, isRead] : cases) {
        SCOPED_TRACE(size);
        runCommand(std::string("rm -f sparse && truncate -s ") + size + " sparse", handle.workDir.path());
        Out out;
        EXPECT_EQ(LARK_MEDIA_DISK_ReadCert(handle, path.c_str(), out), isRead ? LARK_OK : LARK_ERR_CERT_READ);
        EXPECT_EQ(LARK_MEDIA_DISK_ReadPriKey(handle, path.c_str(), nullptr, out), isRead ? LARK_OK : LARK_ERR_KEY_READ);
        EXPECT_EQ(LARK_MEDIA_DISK_ReadPriKey(handle, path.c_str(), kPassword, out),
                  isRead ? LARK_ERR_BAD_ENCRYPTED_KEY : LARK_ERR_KEY_READ);
        EXPECT_EQ(LARK_MEDIA_DISK_DeletePriKey(handle, kPassword, path.c_str()),
                  isRead ? LARK_ERR_BAD_ENCRYPTED_KEY : LARK_ERR_KEY_READ);
        if (!isRead) {
            EXPECT_THAT(handle.error(), HasSubstr("1048576 바이트를 넘는 파일입니다."));
        }
    }
}

}  // namespace
}  // namespace Halyard::test
