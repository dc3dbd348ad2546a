// Key and certificate files in folders that other users share, and writers that do not live to finish.

#include <gmock/gmock.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "Util/WholeFile.h"
#include "support/Api.h"
#include "support/TestPki.h"
#include "support/peers/Process.h"

namespace Halyard::test {
namespace {

using testing::HasSubstr;

// Keys are written encrypted and later deleted under this same password, so in those tests a
// DeletePriKey that gets as far as decrypting the file does not fail on the password.
constexpr char kPassword[] = "key-password-42";
/// Somebody else: nobody.
constexpr int kOtherUid = 65534;

/// Owner and mode of a file, a link itself included, as stat prints them.
std::string ownerAndMode(const std::string& path) {
    // Without -L, stat reports on a link and not on its target. The output keeps its newline, as
    // in "0 600\n", and expected values have to end with one too.
    return runCommand("stat -c '%u %a' " + shellQuote(path));
}

// The expected result of ownerAndMode for a file of the caller's: run as root, ours("600") gives
// "0 600\n".
std::string ours(const char* mode) {
    return std::to_string(geteuid()) + ' ' + mode + '\n';
}

// The victim file has mode 666 and the caller is root, so file permissions alone would let each
// write through. A refusal therefore comes from the library's own look at the link and its folder.
class SharedFolder : public testing::Test {
protected:
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so the bodies may rely
    // on being root and on the files planted below.
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "SKIPPED LOUDLY: planting a file of another user takes chown, so this runs as root only";
        }
        // The mode given with mkdir -m is not cut down by the umask, so the folder really is 1777:
        // anybody may create names in it, and the sticky bit limits who may remove or rename them.
        runCommand("mkdir -m 1777 shared && echo victim > victim && chown " + std::to_string(kOtherUid) +
                       " victim && chmod 666 victim",
                   handle.workDir.path());
    }

    /// A link `name` in the shared folder to the other user's file, owned by `linkOwner`, in a folder of `folderOwner`.
    std::string plant(int linkOwner, int folderOwner) const {
        const std::string link = handle.workDir.path("shared/key");
        // ln runs without -f and fails on an existing name, so shared/key has to be gone before
        // each call. The -h makes chown change the link; without it the victim file would change
        // owner instead.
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
    // Three of the four pairs of owners. The fourth, the caller's link in the caller's folder, is
    // the one that is followed, and the next test covers it.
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
        // Contents alone would not show everything: a write that succeeds also leaves a file of
        // the caller's with mode 600, so owner and mode are compared as well.
        EXPECT_EQ(handle.workDir.get("victim").text(), "victim\n");
        EXPECT_EQ(ownerAndMode(handle.workDir.path("victim")), std::to_string(kOtherUid) + " 666\n");
        // Clears the name for the next round, whose ln would otherwise fail.
        runCommand("rm shared/key", handle.workDir.path());
    }
}

TEST_F(SharedFolder, TheCallersFileTakesThePlaceOfAnotherUsersFile) {
    // cp -p keeps owner and mode, so shared/key starts out as a regular file of uid 65534 with
    // mode 666.
    runCommand("cp -p victim shared/key", handle.workDir.path());
    const std::string path = handle.workDir.path("shared/key");
    ASSERT_EQ(LARK_MEDIA_DISK_WritePriKey(handle, 0, path.c_str(), nullptr, In(key)), LARK_OK);
    // The owner has changed from 65534 to the caller. Writing into the existing file would have
    // kept its owner, so this shows that a new file took over the name.
    EXPECT_EQ(ownerAndMode(path), ours("600"));
    EXPECT_EQ(readFile(path), key);

    // The caller's own link in the caller's own folder is followed, and the file it names becomes private.
    runCommand("rm shared/key && chown -R 0 shared && ln -s ../mine shared/key && echo old > mine && chmod 644 mine",
               handle.workDir.path());
    ASSERT_EQ(LARK_MEDIA_DISK_WriteCert(handle, path.c_str(), In("cert")), LARK_OK);
    EXPECT_EQ(handle.workDir.get("mine").text(), "cert");
    EXPECT_EQ(ownerAndMode(handle.workDir.path("mine")), ours("600"));
    // The path is still a link after the write: the file it names got the new contents, and the
    // link itself was not replaced by a regular file.
    EXPECT_EQ(runCommand("stat -c %F " + shellQuote(path)), "symbolic link\n");
}

/// A victim, uid 4242, whose folder holds a key, a certificate, a data file and a copy of the caller's that a killed
/// writer left there, and links on the way to it that somebody else planted or could change.
class SharedPath : public testing::Test {
protected:
    // Differs from both the caller and kOtherUid, so a link planted by 65534 leads into the folder
    // of a third user.
    static constexpr int kVictimUid = 4242;

    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "SKIPPED LOUDLY: planting a file of another user takes chown, so this runs as root only";
        }
        const std::string victimKey = handle.workDir.path("victim/key");
        handle.workDir.put("victim/cert", "victim's cert");
        handle.workDir.put("victim/data", "victim's data");
        handle.workDir.put("victim/.lark5-6", "the caller's own copy");
        // Written by the library under kPassword, so that DeletePriKey is refused because of the
        // path and not because the key cannot be decrypted. It has to happen before the folder
        // changes hands below.
        ASSERT_EQ(LARK_MEDIA_DISK_WritePriKey(handle, LARK_CIPHER_SEED, victimKey.c_str(), kPassword, In(key)),
                  LARK_OK);
        runCommand("touch -d '2 minutes ago' victim/.lark5-6 && chown " + std::to_string(kVictimUid) +
                       " victim victim/key victim/cert victim/data && chmod 600 victim/* && chmod 700 victim",
                   handle.workDir.path());
        // Taken last, once owners and modes are final, because the tests compare against it
        // exactly.
        before = victim();
    }

    /// Each file of the victim's folder with its owner, mode and contents.
    std::string victim() const {
        // The pattern .[!.]* adds the dot files without "." and "..". Contents are printed as hex
        // on one line, so "cert" would show as 63657274. A folder created here shows up too, by
        // its name, owner and mode.
        return runCommand(
            "for f in .[!.]* *; do echo \"$f $(stat -c '%u %a' \"$f\") $(od -An -tx1 \"$f\" | tr -d ' \\n')\";"
            " done",
            handle.workDir.path("victim"));
    }

    /// A folder `name` of `owner` with `mode` and in it a link "app" of `linkOwner` to `target`.
    std::string plant(const std::string& name, const char* mode, int owner, int linkOwner,
                      const char* target = "../victim") const {
        // May be called again for the same folder to point "app" elsewhere. That needs ln -n:
        // without it ln would follow the existing link and put the new one inside the folder it
        // leads to. The final chmod sets the exact mode whatever mkdir made of it.
        runCommand("mkdir -p " + name + " && ln -sfn " + target + ' ' + name + "/app && chown -h " +
                       std::to_string(linkOwner) + ' ' + name + "/app && chown " + std::to_string(owner) + ' ' + name +
                       " && chmod " + mode + ' ' + name,
                   handle.workDir.path());
        // Ends in a slash so that a file name can be appended directly: "sticky/app/" + "key"
        // leads to victim/key.
        return handle.workDir.path(name + "/app/");
    }

    /// Every call that writes or deletes a file, on `path` + a name.
    struct Call {
        const char* name;
        std::function<int(const std::string&)> run;
        // The error code expected when the path is refused. On a path that is accepted, each call
        // is expected to return LARK_OK instead.
        int refused;
    };
    std::vector<Call> calls() const {
        const auto at = [](const std::string& path, const char* name) { return path + name; };
        // The order matters where the calls succeed: the encrypted key is written after the plain
        // one, so DeletePriKey finds a key that kPassword opens, and the deletes come after the
        // writes that create their files.
        return {
            {"WritePriKey",
             [&](const std::string& path) {
                 return LARK_MEDIA_DISK_WritePriKey(handle, 0, at(path, "key").c_str(), nullptr, In(key));
             },
             LARK_ERR_KEY_WRITE},
            {"WritePriKey encrypted",
             [&](const std::string& path) {
                 return LARK_MEDIA_DISK_WritePriKey(handle, LARK_CIPHER_SEED, at(path, "key").c_str(), kPassword,
                                                    In(key));
             },
             LARK_ERR_KEY_WRITE},
            {"WriteCert",
             [&](const std::string& path) {
                 return LARK_MEDIA_DISK_WriteCert(handle, at(path, "cert").c_str(), In("cert"));
             },
             LARK_ERR_CERT_WRITE},
            {"WriteFile",
             [&](const std::string& path) {
                 return LARK_MEDIA_DISK_WriteFile(handle, at(path, "data").c_str(), In("data"));
             },
             LARK_ERR_FILE_WRITE},
            {"WriteCert in new folders",
             [&](const std::string& path) {
                 return LARK_MEDIA_DISK_WriteCert(handle, at(path, "new/sub/c.der").c_str(), In("cert"));
             },
             LARK_ERR_CERT_WRITE},
            {"WriteFile in a new folder",
             [&](const std::string& path) {
                 return LARK_MEDIA_DISK_WriteFile(handle, at(path, "new/data").c_str(), In("data"));
             },
             LARK_ERR_FILE_WRITE},
            {"DeleteCert",
             [&](const std::string& path) { return LARK_MEDIA_DISK_DeleteCert(handle, at(path, "cert").c_str()); },
             LARK_ERR_CERT_DELETE},
            {"DeletePriKey",
             [&](const std::string& path) {
                 return LARK_MEDIA_DISK_DeletePriKey(handle, kPassword, at(path, "key").c_str());
             },
             LARK_ERR_KEY_DELETE},
        };
    }

    /// Points the log at `folder` and logs a line.
    void logTo(const std::string& folder) const {
        // The configuration goes into the work directory of the handle. The status of the API call
        // is not checked here; the tests judge by which files exist and what they hold.
        handle.workDir.put("_LARK_DO_LOG", "[LOG_INFO]\nLOG_TYPE=FILE\nLOG_LEVEL=DEBUG\nLOG_PATH=" + folder + '\n');
        LARK_API_SetAPIMode(handle, 1);
    }

    // The log's file name for the current day. tr removes the newline so that the name can be
    // pasted into paths and shell commands.
    static std::string logName() { return runCommand("date +lark_%Y%m%d.log | tr -d '\\n'"); }

    Handle handle{"DEBUG"};
    const ByteString& key = TestPki::alice().key;
    std::string before;
};

TEST_F(SharedPath, NoCallWritesOrDeletesThroughALinkThatSomebodyElseCanChange) {
    const int root = static_cast<int>(geteuid());
    const struct {
        const char* folder;
        const char* mode;
        int owner;
        int linkOwner;
    } planted[] = {
        {"sticky", "1777", root, kOtherUid},  // the other user's link in a shared folder
        {"open", "777", root, kOtherUid},     // and in one without the sticky bit
        {"theirs", "755", kOtherUid, root},   // a link of the caller's in the other user's folder
        {"unguarded", "777", root, root},     // the caller's own, which anybody may replace
    };
    // A cache file that really exists, so that the failed read at the end of each round is due to
    // the link and not to a missing file.
    handle.workDir.put("mine/work/cache/CaPubs/list.cpb", "list");
    for (const auto& [folder, mode, owner, linkOwner] : planted) {
        SCOPED_TRACE(testing::Message() << "a link of " << linkOwner << " in a folder " << mode << " of " << owner);
        const std::string path = plant(folder, mode, owner, linkOwner);
        for (const Call& call : calls()) {
            EXPECT_EQ(call.run(path), call.refused) << call.name;
            // Compared after each call and not once per round, so that a failure names the call
            // that changed the folder.
            EXPECT_EQ(victim(), before) << call.name;
        }
        // The status is 5 for a refused write; the same call returns 0 where the links are the
        // caller's own.
        EXPECT_EQ(writeCacheFile(path + "work", "cache/CaPubs/list.cpb", "list"), 5) << "a work directory";
        logTo(path);
        EXPECT_EQ(victim(), before) << "the log";

        // Nor is a cache read through such a link, though the file that it names is the caller's.
        ByteString cached;
        // Planting again turns "app" from the victim's folder to "mine", with the same owners and
        // mode, so only the target differs from the writes above.
        EXPECT_EQ(
            readCacheFile(plant(folder, mode, owner, linkOwner, "../mine") + "work", "cache/CaPubs/list.cpb", cached),
            2);
    }
}

TEST_F(SharedPath, TheLogIsNeverWrittenThroughAnotherUsersLinkOrIntoAFileNotTheCallers) {
    const std::string log = logName();
    // In each command L stands for the log's path. The last case makes a hard link: the file
    // belongs to the caller, but it can also be reached under its name in the victim's folder.
    const struct {
        const char* plant;  // in a shared folder, in the log's place
        const char* shows;
    } cases[] = {
        {"ln -s ../victim/data L && chown -h 65534 L", "another user's link"},
        {"ln -s ../victim/data L", "the caller's link to another user's file"},
        {"echo theirs > L && chown 65534 L", "another user's file"},
        {"ln victim/.lark5-6 L", "a second name of a file of the caller's"},
    };
    for (const auto& [plantCommand, shows] : cases) {
        SCOPED_TRACE(shows);
        std::string command = plantCommand;
        // Replaces each " L" in turn, twice in the first command. The loop ends because the
        // inserted " shared/lark_..." has a small l and so never matches again.
        for (size_t at; (at = command.find(" L")) != std::string::npos;) command.replace(at, 2, " shared/" + log);
        runCommand("rm -rf shared && mkdir -m 1777 shared && " + command, handle.workDir.path());
        // What the planted name shows before logging, read through the link where there is one.
        // The closing "true" keeps a missing file from counting as a failed command.
        const std::string planted = runCommand("cat shared/" + log + " 2>/dev/null; true", handle.workDir.path());
        logTo(handle.workDir.path("shared"));
        EXPECT_EQ(victim(), before);
        EXPECT_EQ(runCommand("cat shared/" + log + " 2>/dev/null; true", handle.workDir.path()), planted);
    }
}

TEST_F(SharedPath, TheCallersOwnLinksAndRootsAreFollowed) {
    const int root = static_cast<int>(geteuid());
    // An old copy of the caller's in the linked folder. Its absence from the listing below shows
    // that the sweep works through a link that is followed.
    runCommand("mkdir -m 700 own && echo old > own/.lark7-8 && touch -d '2 minutes ago' own/.lark7-8",
               handle.workDir.path());
    // The second folder is open to everybody but sticky: only root, who owns both folder and link,
    // may replace the link there, so it is followed just as in the 755 folder.
    for (const auto& [folder, mode] : {std::pair{"mine", "755"}, {"sticky", "1777"}}) {
        SCOPED_TRACE(folder);
        const std::string path = plant(folder, mode, root, root, "../own");
        for (const Call& call : calls()) {
            EXPECT_EQ(call.run(path), LARK_OK) << call.name;
        }
        EXPECT_EQ(writeCacheFile(path + "work", "cache/CaPubs/list.cpb", "list"), 0);
        ByteString cached;
        EXPECT_EQ(readCacheFile(path + "work", "cache/CaPubs/list.cpb", cached), 0);
        EXPECT_EQ(cached.text(), "list");
        // Each write and delete landed in the folder linked, which the sweep cleared.
        EXPECT_EQ(listFiles(handle.workDir.path("own")),
                  (std::vector<std::string>{"data", "new/data", "new/sub/c.der", "work/cache/CaPubs/list.cpb"}));
        EXPECT_EQ(ownerAndMode(handle.workDir.path("own/data")), ours("600"));
        EXPECT_EQ(ownerAndMode(handle.workDir.path("own/new/sub")), ours("700"));
        EXPECT_EQ(handle.workDir.get("own/new/sub/c.der").text(), "cert");

        // A log folder that is missing is made, and the caller's link in the log's place is followed.
        logTo(path + "logs/today");
        EXPECT_EQ(ownerAndMode(handle.workDir.path("own/logs")), ours("700"));
        EXPECT_EQ(ownerAndMode(handle.workDir.path("own/logs/today/" + logName())), ours("600"));
        // The link is dangling at first, since own has just been emptied, so the log has to be
        // created through it.
        runCommand("rm -rf own/* && ln -s ../own/log " + std::string(folder) + '/' + logName(), handle.workDir.path());
        logTo(handle.workDir.path(folder));
        EXPECT_THAT(handle.workDir.get("own/log").text(), HasSubstr("LARK_API_SetAPIMode"));
        EXPECT_EQ(ownerAndMode(handle.workDir.path("own/log")), ours("600"));
        // Empties own again, because the next round compares the complete list of its files.
        runCommand("rm -rf own/* " + std::string(folder) + '/' + logName(), handle.workDir.path());
    }
    EXPECT_EQ(victim(), before);
}

/// The umask of the process, changed for the life of the object.
class Umask {
public:
    // umask() sets the new mask and returns the previous one, which the destructor puts back, also
    // when a failed ASSERT leaves the scope early.
    explicit Umask(mode_t mask) : m_old(umask(mask)) {}
    ~Umask() { umask(m_old); }
    // A copy would restore the mask a second time, possibly in the middle of another object's
    // life.
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t m_old;
};

TEST(DiskPeer, FilesAndFoldersArePrivateWhateverTheUmask) {
    Handle handle;
    // The mask 0277 also takes the owner's write bit: a file created with 0600 would end up 0400
    // and a folder with 0700 would end up 0500. The expected 600 and 700 hold only if the modes do
    // not depend on the mask.
    for (const mode_t mask : {00, 022, 0277}) {
        SCOPED_TRACE(mask);
        const Umask umask(mask);
        // The mask is printed in decimal, so the folders are made0, made18 and made191, and each
        // round starts without one.
        const std::string folder = handle.workDir.path("made" + std::to_string(mask));
        const std::string path = folder + "/below/key";
        ASSERT_EQ(
            LARK_MEDIA_DISK_WritePriKey(handle, LARK_CIPHER_SEED, path.c_str(), kPassword, In(TestPki::alice().key)),
            LARK_OK);
        EXPECT_EQ(ownerAndMode(folder), ours("700"));
        EXPECT_EQ(ownerAndMode(folder + "/below"), ours("700"));
        EXPECT_EQ(ownerAndMode(path), ours("600"));

        // The mode of the file being replaced must not carry over to the new one, so it is
        // loosened first.
        runCommand("chmod 666 " + shellQuote(path));
        ASSERT_EQ(LARK_MEDIA_DISK_WriteFile(handle, path.c_str(), In("data")), LARK_OK);
        EXPECT_EQ(ownerAndMode(path), ours("600"));
    }
}

TEST(DiskPeer, AMissingLogFolderIsMadePrivate) {
    // The working directory belongs to the whole process and is put back to this after each call.
    const std::string here = std::filesystem::current_path();
    for (const mode_t mask : {00, 022}) {
        for (const bool isRelative : {false, true}) {
            SCOPED_TRACE(testing::Message() << mask << (isRelative ? " relative" : " absolute"));
            const Umask umask(mask);
            const Handle handle("INFO");
            // Made under the umask 0 the work directory would be one that anybody may write, where no folder is made.
            std::filesystem::permissions(handle.workDir.path(), std::filesystem::perms(0700));
            const std::string folder = handle.workDir.path("logs");
            // A relative LOG_PATH is taken from the working directory.
            handle.workDir.put("_LARK_DO_LOG", "[LOG_INFO]\nLOG_TYPE=FILE\nLOG_LEVEL=INFO\nLOG_PATH=" +
                                                   (isRelative ? std::string("logs") : folder) + "/today\n");
            std::filesystem::current_path(handle.workDir.path());
            const int status = LARK_API_SetAPIMode(handle, 1);
            // Restored before the status is asserted, because a failed ASSERT returns at once and
            // would leave later tests in this handle's work directory.
            std::filesystem::current_path(here);
            ASSERT_EQ(status, LARK_OK);
            EXPECT_EQ(ownerAndMode(folder), ours("700"));
            EXPECT_EQ(ownerAndMode(folder + "/today"), ours("700"));
            // The names are relative to the folder, so the single entry is "today/" followed by
            // the log's name.
            const std::vector<std::string> files = listFiles(folder);
            ASSERT_EQ(files.size(), 1U);
            EXPECT_EQ(ownerAndMode(folder + '/' + files[0]), ours("600"));
            EXPECT_THAT(handle.workDir.get("logs/" + files[0]).text(), HasSubstr("(IN) Mode = 1"));
        }
    }
}

TEST(DiskPeer, AKilledWriterLeavesNoCopy) {
    Handle handle;
    const std::string path = handle.workDir.put("folder/key", "old");
    // 16 << 20 is 16777216 bytes, enough for a write to take a while, so that a kill can land in
    // the middle of one.
    const ByteString large = ByteString::zeros(16 << 20);
    for (const int delayMs : {0, 5, 20, 60}) {
        SCOPED_TRACE(delayMs);
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            // The child never leaves this loop, so it cannot go on to run the rest of the test or
            // its cleanup; only the signal ends it.
            for (;;) LARK_MEDIA_DISK_WriteFile(handle, path.c_str(), In(large));
        }
        usleep(static_cast<useconds_t>(delayMs) * 1000);
        kill(writer, SIGKILL);
        int status = 0;
        // Waits until the writer is really gone. Before that the folder could still change under
        // the checks below.
        waitpid(writer, &status, 0);
        const ByteString left = readFile(path);
        // Either the old contents or the new, never a mixture. Once a round has completed a write,
        // later rounds start from the large contents.
        EXPECT_TRUE(left == "old" || left == large) << left.size();
        // Replacing a file takes a name for the new one an instant before the rename: a writer killed in between
        // leaves that copy whole, for the next write to sweep. Never a part of one.
        std::vector<std::string> files = listFiles(handle.workDir.path("folder"));
        // This relies on a sorted list: '.' sorts before 'k', so a leftover copy comes first and
        // the key last.
        ASSERT_EQ(files.back(), "key");
        files.pop_back();
        ASSERT_LE(files.size(), 1U);
        for (const std::string& copy : files) {
            EXPECT_TRUE(copy.starts_with(".lark")) << copy;
            EXPECT_TRUE(readFile(handle.workDir.path("folder/" + copy)) == large);
            // The copy is too young for the sweep to take, so it is removed by hand; otherwise the
            // next round could count two.
            std::filesystem::remove(handle.workDir.path("folder/" + copy));
        }
    }
}

TEST(DiskPeer, CopiesOfKilledWritersGoAtTheNextWriteInTheFolder) {
    Handle handle;
    const std::string folder = handle.workDir.path("keys");
    // Names of the swept form: ".lark", digits, a dash, digits.
    const std::vector<std::string> leftovers = {".lark12-345", ".lark7-1"};
    // A live writer's copy is young; the others are no names of the library, or no files of the caller.
    std::vector<std::string> others = {".lark1-2", ".lark-1", ".larkX-1", ".lark1-", "lark1-2", "other"};
    // Well formed and old, but handed to another user in plant(), which only root can do.
    if (geteuid() == 0) others.push_back(".lark9-9");
    std::vector<std::string> kept = others;
    const auto plant = [&] {
        for (const std::string& name : leftovers) writeFile(folder + '/' + name, "copy of a key");
        for (const std::string& name : others) writeFile(folder + '/' + name, "copy of a key");
        // The order matters: the first touch ages .lark1-2 along with the rest, and the second
        // makes it young again.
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
    // The write above has already swept the folder, so the leftovers are planted anew to show that
    // a delete sweeps too. The key had to be rewritten encrypted because DeletePriKey gets a
    // password here.
    plant();
    ASSERT_EQ(LARK_MEDIA_DISK_DeletePriKey(handle, kPassword, key.c_str()), LARK_OK);
    kept.pop_back();
    EXPECT_EQ(listFiles(folder), sorted(kept));

    plant();
    // DeleteCert removes this file although it holds no certificate, and it sweeps the folder as
    // the key calls do.
    ASSERT_EQ(LARK_MEDIA_DISK_DeleteCert(handle, (folder + "/other").c_str()), LARK_OK);
    std::erase(kept, std::string("other"));
    EXPECT_EQ(listFiles(folder), sorted(kept));
}

TEST(DiskPeer, KeyAndCertificateFilesOverTheLimitAreNotRead) {
    Handle handle;
    const std::string path = handle.workDir.path("sparse");
    const struct {
        const char* size;
        // The limit is inclusive: 1048576 bytes, 1 MiB, are still read and one more is not. 1900M
        // lies just below 2^31, while 20G is 5 * 2^32, whose low 32 bits are zero, so a size cut
        // to 32 bits would pass for an empty file.
        bool isRead;
    } cases[] = {{"1048576", true}, {"1048577", false}, {"1900M", false}, {"20G", false}};
    for (const auto& [size, isRead] : cases) {
        SCOPED_TRACE(size);
        // truncate makes a sparse file, which reads as zeros and takes next to no disk space even
        // at 20G.
        runCommand(std::string("rm -f sparse && truncate -s ") + size + " sparse", handle.workDir.path());
        Out out;
        EXPECT_EQ(LARK_MEDIA_DISK_ReadCert(handle, path.c_str(), out), isRead ? LARK_OK : LARK_ERR_CERT_READ);
        EXPECT_EQ(LARK_MEDIA_DISK_ReadPriKey(handle, path.c_str(), nullptr, out), isRead ? LARK_OK : LARK_ERR_KEY_READ);
        // The two errors tell how far the call got: zeros that were read fail as an encrypted key,
        // while a file over the limit fails before any decryption.
        EXPECT_EQ(LARK_MEDIA_DISK_ReadPriKey(handle, path.c_str(), kPassword, out),
                  isRead ? LARK_ERR_BAD_ENCRYPTED_KEY : LARK_ERR_KEY_READ);
        // Deleting with a password reads the key first, so the limit applies here too and gives
        // the read error, not LARK_ERR_KEY_DELETE.
        EXPECT_EQ(LARK_MEDIA_DISK_DeletePriKey(handle, kPassword, path.c_str()),
                  isRead ? LARK_ERR_BAD_ENCRYPTED_KEY : LARK_ERR_KEY_READ);
        if (!isRead) {
            EXPECT_THAT(handle.error(), HasSubstr("1048576 바이트를 넘는 파일입니다."));
        }
    }
}

}  // namespace
}  // namespace Halyard::test
