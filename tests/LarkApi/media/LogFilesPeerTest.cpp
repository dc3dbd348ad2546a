// The log, its switch and the configuration file, against the users who share a folder with them and against a umask.

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <thread>

#include "Util/Log.h"
#include "support/Api.h"
#include "support/peers/Process.h"

namespace Halyard::test {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr int kOtherUid = 4242;
constexpr char kLine[] = "(IN) Mode = 1";

std::string logName() {
    return runCommand("date +lark_%Y%m%d.log | tr -d '\\n'");
}

std::string switchFor(const std::string& logPath) {
    return "[LOG_INFO]\nLOG_TYPE=FILE\nLOG_LEVEL=DEBUG\nLOG_PATH=" + logPath + '\n';
}

/// Type, owner, mode, number of names and contents of a file, as the shell sees them.
std::string fileState(const std::string& path) {
    return runCommand("stat -c '%F %u %a %h' " + shellQuote(path) + " && test -f " + shellQuote(path) +
                      " && od -An -tx1 " + shellQuote(path) + " | tr -d ' \\n'; true");
}

void skipUnlessRoot() {
    if (geteuid() != 0)
        GTEST_SKIP() << "SKIPPED LOUDLY: planting a file of another user takes chown, so this runs as root only";
}

/// A handle of its own for each case, whose work directory holds `caller/mine`, another file of the caller's (0600),
/// and `caller/open`, one that anybody may write (0666).
class LogFiles : public testing::Test {
protected:
    LogFiles() {
        handle.workDir.put("caller/mine", "the caller's own data\n");
        handle.workDir.put("caller/open", "the caller's open data\n");
        runCommand("chmod 600 caller/mine && chmod 666 caller/open", handle.workDir.path());
    }

    /// Points the log at `folder` below the work directory and logs a line.
    void logTo(const std::string& folder) const {
        handle.workDir.put("_LARK_DO_LOG", switchFor(handle.workDir.path(folder)));
        EXPECT_EQ(LARK_API_SetAPIMode(handle, 1), LARK_OK) << "the log changes no status";
    }

    std::string callersFiles() const {
        return fileState(handle.workDir.path("caller/mine")) + fileState(handle.workDir.path("caller/open"));
    }

    const Handle handle{"DEBUG"};
};

TEST_F(LogFiles, GoesOnlyIntoAFolderNobodyElseMayWriteAndIntoItsOwnFile) {
    skipUnlessRoot();
    const std::string log = logName();
    const struct {
        const char* plant;  // in the work directory, F the log's folder and L the log's name in it
        bool isWritten;
        const char* shows;
    } cases[] = {
        {"mkdir -m 700 F", true, "a private folder"},
        {"mkdir -m 755 F", true, "a folder that others may read"},
        {"mkdir -m 1777 F", false, "a shared folder with the sticky bit"},
        {"mkdir -m 777 F", false, "a shared folder"},
        {"mkdir -m 775 F", false, "a folder that its group may write"},
        {"mkdir -m 755 F && chown 4242 F", false, "another user's folder"},
        {"mkdir -m 700 F && touch F/L && chmod 600 F/L", true, "the caller's log"},
        {"mkdir -m 700 F && ln caller/mine F/L", false, "a second name of another file of the caller's"},
        {"mkdir -m 1777 F && ln caller/mine F/L", false, "the same in a shared folder"},
        {"mkdir -m 700 F && mv caller/open F/L", false, "a file of the caller's that anybody may write, renamed"},
        {"mkdir -m 1777 F && mv caller/open F/L", false, "the same in a shared folder"},
        {"mkdir -m 700 F && touch F/L && chmod 640 F/L", false, "a file of the caller's that its group may read"},
        {"mkdir -m 700 F && touch F/L && chmod 600 F/L && chown 4242 F/L", false, "another user's file"},
        {"mkdir -m 700 F && mkfifo -m 600 F/L", false, "a pipe"},
        {"mkdir -m 1777 up && mkdir -m 700 up/box && ln -s up/box F", true, "a private folder in a sticky one"},
        {"mkdir -m 777 up && mkdir -m 700 up/box && ln -s up/box F", false, "a private folder in a shared one"},
        {"mkdir -m 755 up && mkdir -m 700 up/box up/box/deep && chown 4242 up && ln -s up/box/deep F", false,
         "a private folder below another user's"},
    };
    for (const auto& [plant, isWritten, shows] : cases) {
        SCOPED_TRACE(shows);
        std::string command = plant;
        for (size_t at; (at = command.find(" F/L")) != std::string::npos;) command.replace(at, 4, " F/" + log);
        for (size_t at; (at = command.find(" F")) != std::string::npos;) command.replace(at, 2, " logs");
        runCommand("rm -rf logs up && " + command, handle.workDir.path());
        const std::string path = handle.workDir.path("logs/" + log);
        const std::string before = callersFiles() + fileState(path);
        const std::string planted = fileState(path).substr(0, fileState(path).find('\n'));
        logTo("logs");
        if (isWritten) {
            EXPECT_THAT(handle.workDir.get("logs/" + log).text(), HasSubstr(kLine));
            EXPECT_EQ(fileState(path).substr(0, fileState(path).find('\n')), "regular file 0 600 1")
                << "planted: " << planted;
        } else {
            EXPECT_EQ(callersFiles() + fileState(path), before) << "no line, and no mode changed";
        }
        runCommand(
            "rm -rf logs up && rm -f caller/* && echo \"the caller's own data\" > caller/mine && echo \"the "
            "caller's open data\" > caller/open && chmod 600 caller/mine && chmod 666 caller/open",
            handle.workDir.path());
    }
}

/// The attack of a name given to another file of the caller's by a hard link and taken away once the library has the
/// file open, so that the file has one name when it is looked at. Whoever may change the names of the log's folder
/// can time that against any check of the name, so a folder that others may write holds no log at all.
TEST_F(LogFiles, ANameTakenAwayWhileTheLogIsOpenedLeavesTheFileItNamedAlone) {
    const std::string log = logName();
    for (const char* mode : {"1777", "777", "775"}) {
        SCOPED_TRACE(mode);
        runCommand("rm -rf logs && mkdir -m " + std::string(mode) + " logs", handle.workDir.path());
        const std::string before = callersFiles();
        const std::string mine = handle.workDir.path("caller/mine");
        const std::string name = handle.workDir.path("logs/" + log);
        std::atomic<bool> done = false;
        std::atomic<int> links = 0;
        std::thread attacker([&] {
            while (!done) {
                if (link(mine.c_str(), name.c_str()) == 0) ++links;
                unlink(name.c_str());
            }
        });
        handle.workDir.put("_LARK_DO_LOG", switchFor(handle.workDir.path("logs")));
        for (int call = 0; call < 300; ++call) LARK_API_SetAPIMode(handle, 1);
        done = true;
        attacker.join();
        EXPECT_GT(links.load(), 0);
        EXPECT_EQ(callersFiles(), before);
    }
}

void checkTheUmaskTable() {
    for (const mode_t mask : {022, 0277, 0377, 0777}) {
        SCOPED_TRACE(mask);
        const Handle handle;
        const std::string folder = handle.workDir.path("logs");
        handle.workDir.put("_LARK_DO_LOG", switchFor(folder + "/today"));
        const mode_t old = umask(mask);
        LarkApiContext* ctx = nullptr;
        const int made = LARK_API_Init(&ctx, handle.workDir.path().c_str());
        const int first = LARK_API_SetAPIMode(ctx, 1);
        const int second = LARK_API_SetAPIMode(ctx, 2);
        LARK_API_Finish(&ctx);
        umask(old);
        ASSERT_EQ(made, LARK_OK);
        EXPECT_EQ(first, LARK_OK);
        EXPECT_EQ(second, LARK_OK);
        const std::string uid = std::to_string(geteuid());
        EXPECT_EQ(runCommand("stat -c '%u %a' logs logs/today logs/today/" + logName(), handle.workDir.path()),
                  uid + " 700\n" + uid + " 700\n" + uid + " 600\n");
        const std::string text(handle.workDir.get("logs/today/" + logName()).text());
        EXPECT_THAT(text, HasSubstr("(IN) Mode = 1"));
        EXPECT_THAT(text, HasSubstr("(IN) Mode = 2"));
    }
}

TEST(LogFolders, ArePrivateAndTheLogWrittenWhateverTheUmask) {
    checkTheUmaskTable();
    // Root reads and writes whatever the modes, so the table is run again by somebody else, to whom a file of mode
    // 0400 or a folder of mode 000 is shut.
    if (geteuid() != 0) return;
    // The child runs from a folder that the other user may enter: the one it came from may be closed to it (a clone
    // in root's home). Whatever throws, it ends here, and never runs the rest of the suite as that user.
    const TempDir start;
    ASSERT_EQ(chmod(start.path().c_str(), 0755), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int code = 2;
        try {
            if (chdir(start.path().c_str()) == 0 && setgid(65534) == 0 && setuid(65534) == 0) {
                checkTheUmaskTable();
                code = testing::Test::HasFailure() ? 1 : 0;
            }
        } catch (const std::exception& error) {
            std::fprintf(stderr, "as uid 65534: %s\n", error.what());
            code = 3;
        } catch (...) {
            code = 3;
        }
        std::fflush(nullptr);
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "as uid 65534: " << status;
}

/// A work directory of its own for a new handle, with the log switch and a configuration file.
class Switch : public testing::Test {
protected:
    Switch() {
        runCommand("mkdir -m 700 work mine && chmod 755 .", folder.path());
        folder.put("mine/switch", switchFor(""));
        folder.put("mine/lark.conf", "[LARK_OPTION]\nTIME_OUT = 7\n");
    }

    /// Whether a handle on `workDir`, with `conf` for its configuration file, logs; and what its log says of the
    /// time-out of an HTTP fetch.
    std::string run(const std::string& workDir, const std::string& conf = "") const {
        LarkApiContext* ctx = nullptr;
        if (LARK_API_Init(&ctx, workDir.c_str()) != LARK_OK) return "no handle";
        if (!conf.empty()) {
            EXPECT_EQ(LARK_API_SetConfFile(ctx, conf.c_str()), LARK_OK);
        }
        Out data;
        LARK_DIRX_GetDataByURL(ctx, 1, "http://127.0.0.1:1/x", data);
        LARK_API_Finish(&ctx);
        setProcessLog(0, "");
        const std::string log = folder.path("work/" + logName());
        const std::string text = runCommand("grep -ao 'TimeOut = [0-9]*' " + shellQuote(log) + "; true");
        runCommand("rm -f " + shellQuote(log));
        return text.empty() ? "no log" : text.substr(0, text.size() - 1);
    }

    const TempDir folder;
};

TEST_F(Switch, IsReadOnlyAsTheCallersOrRootsBoundedFileThroughNoLinkAnotherUserCouldChange) {
    skipUnlessRoot();
    const struct {
        const char* plant;  // in the work directory
        const char* logs;
    } cases[] = {
        {"cp ../mine/switch _LARK_DO_LOG", "TimeOut = 10"},
        {"ln -s ../mine/switch _LARK_DO_LOG", "TimeOut = 10"},
        {"ln -s ../mine/switch _LARK_DO_LOG && chown -h 4242 _LARK_DO_LOG", "no log"},
        {"cp ../mine/switch _LARK_DO_LOG && chown 4242 _LARK_DO_LOG", "no log"},
        {"cp ../mine/switch _LARK_DO_LOG && truncate -s 1048576 _LARK_DO_LOG", "TimeOut = 10"},
        {"cp ../mine/switch _LARK_DO_LOG && truncate -s 1048577 _LARK_DO_LOG", "no log"},
        {"cp ../mine/switch _LARK_DO_LOG && truncate -s 1500M _LARK_DO_LOG", "no log"},
        {"mkfifo _LARK_DO_LOG", "no log"},
        {"ln -s /dev/zero _LARK_DO_LOG", "no log"},
    };
    for (const auto& [plant, logs] : cases) {
        SCOPED_TRACE(plant);
        runCommand("rm -f _LARK_DO_LOG && " + std::string(plant), folder.path("work"));
        EXPECT_EQ(run(folder.path("work")), logs);
    }

    // The work directory through another user's link in a shared folder: that user's switch is no switch.
    runCommand("rm -f _LARK_DO_LOG && cp ../mine/switch _LARK_DO_LOG", folder.path("work"));
    runCommand("mkdir -m 1777 shared && ln -s ../work shared/app && chown -h 4242 shared/app", folder.path());
    EXPECT_EQ(run(folder.path("shared/app")), "no log");
    runCommand("chown -h 0 shared/app", folder.path());
    EXPECT_EQ(run(folder.path("shared/app")), "TimeOut = 10");
}

TEST_F(Switch, TheConfigurationIsReadOnlyAsTheCallersOrRootsBoundedFileThroughNoLinkAnotherUserCouldChange) {
    skipUnlessRoot();
    folder.put("work/_LARK_DO_LOG", switchFor(""));
    const struct {
        const char* plant;  // in the folder "mine", C the configuration's name
        const char* logs;
    } cases[] = {
        {"cp lark.conf C", "TimeOut = 7"},
        {"ln -s lark.conf C", "TimeOut = 7"},
        {"ln -s lark.conf C && chown -h 4242 C", "TimeOut = 10"},
        {"cp lark.conf C && chown 4242 C", "TimeOut = 10"},
        {"cp lark.conf C && truncate -s 1048576 C", "TimeOut = 7"},
        {"cp lark.conf C && truncate -s 1048577 C", "TimeOut = 10"},
        {"mkdir -m 1777 S && ln -s ../lark.conf S/C && chown -h 4242 S/C", "TimeOut = 10"},
        {"mkdir -m 1777 S && ln -s ../lark.conf S/C", "TimeOut = 7"},
        {"mkfifo C", "TimeOut = 10"},
        {"ln -s /dev/zero C", "TimeOut = 10"},
        {"ln -s /proc/self/fd/0 C", "TimeOut = 10"},
    };
    for (const auto& [plant, logs] : cases) {
        SCOPED_TRACE(plant);
        std::string command = plant;
        const bool isShared = command.find(" S/C") != std::string::npos;
        for (size_t at; (at = command.find(" C")) != std::string::npos;) command.replace(at, 2, " conf");
        for (size_t at; (at = command.find(" S/C")) != std::string::npos;) command.replace(at, 4, " S/conf");
        runCommand("rm -rf conf S && " + command, folder.path("mine"));
        EXPECT_EQ(run(folder.path("work"), folder.path(isShared ? "mine/S/conf" : "mine/conf")), logs);
    }

    // A file over the bound is not read, and the log says so.
    runCommand("rm -rf conf S && cp lark.conf conf && truncate -s 1048577 conf", folder.path("mine"));
    LarkApiContext* ctx = nullptr;
    ASSERT_EQ(LARK_API_Init(&ctx, folder.path("work").c_str()), LARK_OK);
    EXPECT_EQ(LARK_API_SetConfFile(ctx, folder.path("mine/conf").c_str()), LARK_OK);
    Out data;
    LARK_DIRX_GetDataByURL(ctx, 1, "http://127.0.0.1:1/x", data);
    LARK_API_Finish(&ctx);
    setProcessLog(0, "");
    EXPECT_THAT(folder.get("work/" + logName()).text(),
                HasSubstr("설정 파일이 1048576바이트보다 커서 사용하지 않습니다."));
}

/// A folder below `base` whose path has exactly `length` bytes, made.
std::string folderOfLength(const std::string& base, size_t length) {
    std::string path = base;
    while (path.size() < length) {
        const size_t room = length - path.size() - 1;
        path += '/' + std::string(room > 201 ? 200 : room, 'd');
    }
    std::filesystem::create_directories(path);
    return path;
}

/// What the log of a handle on `workDir` shows after a call that reads the configuration `conf`: the time-out that
/// it read, and whether it says that LOG_PATH was not used; "no handle" or the status of SetConfFile when those fail.
std::string logged(const std::string& workDir, const std::string& logFolder, const std::string& conf = "") {
    LarkApiContext* ctx = nullptr;
    if (const int status = LARK_API_Init(&ctx, workDir.c_str())) return "Init " + std::to_string(status);
    std::string shown;
    if (!conf.empty()) {
        if (const int status = LARK_API_SetConfFile(ctx, conf.c_str()))
            shown = "SetConfFile " + std::to_string(status) + ", ";
    }
    Out data;
    LARK_DIRX_GetDataByURL(ctx, 1, "http://127.0.0.1:1/x", data);
    LARK_API_Finish(&ctx);
    setProcessLog(0, "");
    const std::string log = logFolder + '/' + logName();
    const std::string text(readFile(log).text());
    std::filesystem::remove(log);
    if (text.empty()) return shown + "no log";
    const size_t at = text.find("TimeOut = ");
    shown += at == std::string::npos ? "no time-out" : text.substr(at, text.find('\n', at) - at);
    if (text.find("LOG_PATH가 255바이트보다 길어 사용하지 않습니다.") != std::string::npos)
        shown += ", LOG_PATH not used";
    return shown;
}

/// Each path is taken up to its limit, wherever its folder ends, and then applied; one past the limit it is refused by
/// the call, or for LOG_PATH, not used with a line that says so.
TEST(PathLimits, WhatIsTakenIsApplied) {
    const TempDir folder;
    for (const size_t length : {size_t{255}, size_t{256}}) {
        SCOPED_TRACE(length);
        const std::string work = folderOfLength(folder.path("w" + std::to_string(length)), length);
        writeFile(work + "/_LARK_DO_LOG", switchFor(""));
        EXPECT_EQ(logged(work, work),
                  length == 255 ? "TimeOut = 10" : "Init " + std::to_string(LARK_ERR_PATH_TOO_LONG));

        const std::string confFolder = folderOfLength(folder.path("c" + std::to_string(length)), length - 2);
        const std::string conf = confFolder + "/c";
        writeFile(conf, "[LARK_OPTION]\nTIME_OUT = 7\n");
        const std::string mine = folder.path("mine");
        std::filesystem::create_directories(mine);
        writeFile(mine + "/_LARK_DO_LOG", switchFor(""));
        EXPECT_EQ(
            logged(mine, mine, conf),
            length == 255 ? "TimeOut = 7" : "SetConfFile " + std::to_string(LARK_ERR_PATH_TOO_LONG) + ", TimeOut = 10");

        const std::string logs = folderOfLength(folder.path("l" + std::to_string(length)), length);
        writeFile(mine + "/_LARK_DO_LOG", switchFor(logs));
        EXPECT_EQ(logged(mine, length == 255 ? logs : mine),
                  length == 255 ? "TimeOut = 10" : "TimeOut = 10, LOG_PATH not used");
    }
}

}  // namespace
}  // namespace Halyard::test
