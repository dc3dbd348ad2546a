#include "Util/UProfile.h"

#include <gtest/gtest.h>

#include "support/Files.h"

namespace Halyard::test {
namespace {

TEST(UProfile, FollowsTheGrammar) {
    struct Case {
        const char* file;
        int result;
        const char* value = "untouched";
        size_t size = UProfile::kAnySize;
    };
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
        {"[S]\nKEY=abc\r\n", UProfile::kTooLong, "untouched", 4},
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

    EXPECT_EQ(snapshot.load(folder.path("missing").c_str()), UProfile::kNoFile);
    EXPECT_EQ(snapshot.value("S", "KEY"), "");
}

TEST(UProfile, LimitsThePath) {
    const TempDir folder;
    const auto setFile = [&](size_t directoryLength, size_t nameLength) {
        const std::string directory(directoryLength - folder.path().size() - 2, 'd');
        return UProfile().setFile(folder.put(directory + '/' + std::string(nameLength, 'f'), "x").c_str());
    };
    EXPECT_EQ(setFile(245, 10), 0);
    EXPECT_EQ(setFile(245, 11), UProfile::kPathTooLong);
    EXPECT_EQ(setFile(246, 1), UProfile::kDirectoryTooLong);
    EXPECT_EQ(UProfile().setFile(""), UProfile::kNoFile);
}

}  // namespace
}  // namespace Halyard::test
