/*
 * Checks file reading and writing against the operating system itself: a write cut short,
 * permissions, symbolic links, FIFOs and a huge file. Shell commands prepare and inspect a
 * temporary directory around the calls.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "Util/WholeFile.h"
#include "support/peers/Process.h"

namespace Halyard::test {
namespace {

TEST(WholeFilePeer, AFailedWriteLeavesTheStoredKey) {
    const TempDir folder;
    const std::string path = folder.put("key", "the old key");
    const auto writeToFullDisk = [&] {
        const rlimit limit{.rlim_cur = 1000, .rlim_max = 1000};
        // Passing the size limit raises this signal, which would end the process; ignored, it lets
        // the write fail with an error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(writeWholeFile(path.c_str(), ByteString::zeros(2000)));
    };
    // The lambda runs in a child process, so the limit and the ignored signal do not reach the
    // other tests.
    EXPECT_EXIT(writeToFullDisk(), testing::ExitedWithCode(6), "");
    EXPECT_EQ(folder.get("key").text(), "the old key");
    EXPECT_EQ(folder.files(), std::vector<std::string>{"key"});
}

TEST(WholeFilePeer, FilesArePrivateAndTheCallersLinksStay) {
    const TempDir folder;
    runCommand("touch old && chmod 640 old && ln -s old link", folder.path());
    ASSERT_EQ(writeWholeFile(folder.path("a\\new").c_str(), "data"), 0);
    ASSERT_EQ(writeWholeFile(folder.path("link").c_str(), "data"), 0);
    EXPECT_EQ(runCommand("stat -c %A 'a\\new' old link", folder.path()), "-rw-------\n-rw-------\nlrwxrwxrwx\n");
    EXPECT_EQ(folder.get("old").text(), "data");
}

TEST(WholeFilePeer, RefusesHugeAndSpecialFiles) {
    const TempDir folder;
    // The huge file is sparse and takes almost no disk space.
    runCommand("truncate -s 2147483647 huge && mkfifo fifo", folder.path());
    ByteString read;
    EXPECT_EQ(readWholeFile(folder.path("huge").c_str(), read), 4);
    EXPECT_EQ(readWholeFile(folder.path("fifo").c_str(), read), 2);
    EXPECT_EQ(writeWholeFile(folder.path("fifo").c_str(), "data"), 5);
}

}  // namespace
}  // namespace Halyard::test
