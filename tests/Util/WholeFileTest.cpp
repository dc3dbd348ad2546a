/*
 * Checks that whole files and cache files are written, replaced and read back byte for byte, and
 * that each kind of failure has its own result code. Each test works in a temporary directory and
 * also looks at which files are left there.
 */
#include "Util/WholeFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/Files.h"

namespace Halyard::test {
namespace {

TEST(WholeFile, MakesDirectoriesReplacesAndReadsBack) {
    const TempDir folder;
    const std::string path = folder.path("cache/CRL/a.crl");
    ByteString read("old");
    // The first contents hold bytes that a text mode could alter, such as 0D0A and 1A. The sizes
    // then go from 6 to 300,000 to 0, so the last write must also cut off everything the file held
    // before.
    for (const ByteString& contents : {hex("00 0A 0D0A 1A FF"), ByteString::zeros(300'000), ByteString()}) {
        ASSERT_EQ(writeWholeFile(path.c_str(), contents), 0);
        EXPECT_EQ(readFile(path), contents);
        EXPECT_EQ(readWholeFile(path.c_str(), read), 0);
        EXPECT_EQ(read, contents);
    }
    EXPECT_EQ(folder.files(), std::vector<std::string>{"cache/CRL/a.crl"});
}

TEST(WholeFile, ReportsWhatCannotBeOpened) {
    const TempDir folder;
    const std::string file = folder.put("directory/file", "x");
    ByteString read("untouched");
    EXPECT_EQ(readWholeFile(folder.path("missing").c_str(), read), 2);
    EXPECT_EQ(readWholeFile(folder.path().c_str(), read), 2);
    EXPECT_EQ(read.text(), "untouched");

    EXPECT_EQ(writeWholeFile("", "data"), 1);
    EXPECT_EQ(writeWholeFile((file + "/below").c_str(), "data"), 5);
    EXPECT_EQ(writeWholeFile(folder.path("directory").c_str(), "data"), 5);
    // The parent is the same plain file as in the "/below" case, which gives 5, so the 3 comes
    // from the length of the path.
    EXPECT_EQ(writeWholeFile((file + '/' + std::string(512, 'x')).c_str(), "data"), 3);
    EXPECT_EQ(folder.files(), std::vector<std::string>{"directory/file"});
}

/// What stands in a cache file's place: only a name that is not there at all counts as no file.
TEST(WholeFile, ACacheFileReadsBackAndAMissingOneIsToldFromOneRefused) {
    const TempDir work;
    ASSERT_EQ(writeCacheFile(work.path(), "cache/CaPubs/a.cpb", "list"), 0);
    // One byte above the largest size that is accepted.
    work.put("cache/CaPubs/large.cpb", ByteString::zeros(kMaxCacheFileSize + 1));
    work.put("cache/file", "x");
    std::filesystem::create_directories(work.path("cache/CaPubs/folder.cpb"));
    const struct {
        std::string workDir;
        const char* relative;
        int result;
    } cases[] = {
        {work.path(), "cache/CaPubs/a.cpb", 0},
        {work.path(), "cache/CaPubs/missing.cpb", kNoCacheFile},
        {work.path(), "cache/Missing/a.cpb", kNoCacheFile},
        {work.path("gone"), "cache/CaPubs/a.cpb", kNoCacheFile},
        {work.path(), "cache/CaPubs/folder.cpb", 2},
        {work.path(), "cache/file/a.cpb", 2},
        {work.path(), "cache/CaPubs/large.cpb", 4},
    };
    for (const auto& [workDir, relative, result] : cases) {
        SCOPED_TRACE(relative);
        ByteString read("untouched");
        EXPECT_EQ(readCacheFile(workDir, relative, read), result);
        // The caller's bytes change only on success; every other result leaves them as they were.
        EXPECT_EQ(read.text(), result == 0 ? "list" : "untouched");
    }
}

}  // namespace
}  // namespace Halyard::test
