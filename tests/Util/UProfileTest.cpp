/*
 * Checks how UProfile finds a value by section and key in a configuration file. A table of small
 * files fixes the grammar and the result codes; the other tests cover when the file is read, how
 * long its path may be and how large it may grow. setFile names a file that later lookups read,
 * while load takes the contents at once.
 */
#include "Util/UProfile.h"

#include <gtest/gtest.h>

#include "support/Files.h"

namespace Halyard::test {
namespace {

TEST(UProfile, FollowsTheGrammar) {
    // The default value is what the output string holds beforehand, so a failing case also checks
    // that the output was not touched.
    struct Case {
        const char* file;
        int result;
        const char* value = "untouched";
        size_t size = UProfile::kAnySize;
    };
    // Section and key must start their line and match in case, and the first match decides: a
    // second [S] is not searched. Text after the closing bracket is ignored. A key ends at a space
    // or the equals sign, not at a tab, and whatever stands between it and the first equals sign
    // is skipped, so "KEY x=" still matches KEY. A size of 4 admits three characters: "abc" fits
    // and "abcd" is too long.
    const Case cases[] = {
        {"[S]\r\nKEY = DEBUG\r\n", 0, "DEBUG"},
        {"[T]\nKEY=0\n[S] remark\nKEYS=1\nKEY x=\t a=b c \t\nKEY=3", 0, "a=b c"},
        {"x[S]\nKEY=1\n[S]\nA=[\nKEY=2", 0, "2"},
        {"", UProfile::kUnreadable},
        {" [S]\nKEY=1", UProfile::kNoSection},
        {"[s]\nKEY=1\n[SS]\nKEY=1", UProfile::kNoSection},
        {"[S]KEY=1", UProfile::kNoKey},
        {"[S]\n KEY=1\nKEY\t=1\nkey=1\nKEY", UProfile::kNoKey},
        {"[S]\n[T]\nKEY=1\n[S]\nKEY=1", UProfile::kNoKey},
        {"[S]\nKEY 1\nKEY=1", UProfile::kNoEquals},
        {"[S]\nKEY=", UProfile::kEmpty},
        {"[S]\nKEY= \t\r\n", UProfile::kEmpty, "untouched", 1},
        {"[S]\nKEY=  abc\n", 0, "abc", 4},
        // The limit counts the value alone, whatever blanks and CR end its line.
        {"[S]\nKEY=abc\n", 0, "abc", 4},
        {"[S]\nKEY=abc\r\n", 0, "abc", 4},
        {"[S]\nKEY = abc \t \r\n", 0, "abc", 4},
        {"[S]\nKEY=abc  ", 0, "abc", 4},
        {"[S]\nKEY=abcd\r\n", UProfile::kTooLong, "untouched", 4},
        {"[S]\nKEY = a b \r\n", 0, "a b", 4},
    };
    const TempDir folder;
    for (const Case& c : cases) {
        UProfile profile;
        ASSERT_EQ(profile.setFile(folder.put("conf", c.file).c_str()), 0);
        std::string value = "untouched";
        EXPECT_EQ(profile.getValue("S", "KEY", value, c.size), c.result) << c.file;
        EXPECT_EQ(value, c.value) << c.file;
    }
}

TEST(UProfile, SetFileSeesEditsAndLoadDoesNot) {
    const TempDir folder;
    const std::string path = folder.put("conf", "[S]\nKEY=old");
    UProfile live;
    UProfile snapshot;
    ASSERT_EQ(live.setFile(path.c_str()), 0);
    ASSERT_EQ(snapshot.load(path.c_str()), 0);
    folder.put("conf", "[S]\nKEY=new");
    EXPECT_EQ(live.value("S", "KEY"), "new");
    EXPECT_EQ(snapshot.value("S", "KEY"), "old");

    // A failed load also drops the contents loaded before, so the lookup below gives "" and not
    // "old".
    EXPECT_EQ(snapshot.load(folder.path("missing").c_str()), UProfile::kNoFile);
    EXPECT_EQ(snapshot.value("S", "KEY"), "");
}

/// The calls that take a path bound it; the reader reads whatever they take, wherever its folder ends, and on Linux
/// any longer path too. (On Windows the test writes its file through the system's C++ library, which stops at
/// MAX_PATH.)
TEST(UProfile, ReadsAPathOfAnyLength) {
#ifdef _WIN32
    constexpr std::pair<size_t, size_t> kLongest{250, 5};
#else
    constexpr std::pair<size_t, size_t> kLongest{300, 200};
#endif
    const TempDir folder;
    for (const auto& [directoryLength, nameLength] :
         {std::pair<size_t, size_t>{245, 10}, {245, 11}, {246, 1}, {254, 1}, kLongest}) {
        SCOPED_TRACE(testing::Message() << directoryLength << ' ' << nameLength);
        // Subtracting 2 leaves room for a separator on either side of the new part.
        std::string directory(directoryLength - folder.path().size() - 2, 'd');
        // A slash at every hundredth position keeps each directory name below the 255 bytes that
        // common file systems allow.
        for (size_t at = 100; at < directory.size(); at += 100) directory[at] = '/';
        const std::string path = folder.put(directory + '/' + std::string(nameLength, 'f'), "[S]\nKEY=read\n");
        UProfile profile;
        ASSERT_EQ(profile.setFile(path.c_str()), 0);
        EXPECT_EQ(profile.value("S", "KEY"), "read");
    }
    EXPECT_EQ(UProfile().setFile(""), UProfile::kNoFile);
}

/// Within a size bound, refused before reading.
TEST(UProfile, ReadsOnlyABoundedFileOfTheCallers) {
    const TempDir folder;
    // The text comes first and takes 13 bytes, so the file exceeds the limit by 13 while its value
    // lies well within it.
    const ByteString large =
        ByteString::concat({ByteView("[S]\nKEY=read\n"), ByteString::zeros(UProfile::kMaxFileSize)});
    UProfile oversized;
    // setFile accepts the oversized file; the refusal shows only in the lookup, as an empty value.
    ASSERT_EQ(oversized.setFile(folder.put("large", large).c_str()), 0);
    EXPECT_EQ(oversized.value("S", "KEY"), "");
    UProfile exact;
    // The limit is inclusive: a file of exactly kMaxFileSize bytes is still read.
    ASSERT_EQ(exact.setFile(folder.put("exact", large.view().first(UProfile::kMaxFileSize)).c_str()), 0);
    EXPECT_EQ(exact.value("S", "KEY"), "read");
}

}  // namespace
}  // namespace Halyard::test
