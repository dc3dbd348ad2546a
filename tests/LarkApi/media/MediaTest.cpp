#include <gmock/gmock.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <set>
#include <thread>
#include <utility>

#include "LarkApi/LarkApiContext.h"
#include "LarkApi/media/ModuleKind.h"
#include "support/Api.h"
#include "support/TestCard.h"
#include "support/TestToken.h"

namespace Halyard::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Key;
using testing::Not;

constexpr const char* kPassword = "key-password-42";
constexpr const char* kPin = TestCard::kPin;

TEST(Module, AHandleHoldsOneAtATime) {
    const TestCard card;
    Handle handle("DEBUG");
    EXPECT_EQ(LARK_MEDIA_Unload(handle), LARK_OK);
    EXPECT_THAT(handle.log(), Not(HasSubstr("[LARK_MEDIA_Unload] FINISH")));
    EXPECT_EQ(LARK_MEDIA_Load(handle, ""), LARK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(LARK_MEDIA_Load(handle, "missing.dll"), LARK_ERR_MODULE_LOAD);
    EXPECT_THAT(handle.error(), HasSubstr("\"missing.dll\" DLL을 로드하는데 실패 (fnc=LoadLibrary,errcode="));
    EXPECT_EQ(LARK_MEDIA_Load(handle, card.path()), LARK_OK);
    EXPECT_EQ(LARK_MEDIA_Load(handle, card.path()), LARK_ERR_MODULE_ALREADY_LOADED);
    EXPECT_EQ(LARK_MEDIA_Unload(handle), LARK_OK);
    EXPECT_THAT(handle.log(), HasSubstr("[LARK_MEDIA_Unload] FINISH"));
    EXPECT_EQ(LARK_MEDIA_CARD_DeleteCert(handle, 0, nullptr), LARK_ERR_MODULE_NOT_LOADED);

    const std::string renamed = handle.workDir.put("ElliPK.dll", readFile(card.path()));
    EXPECT_EQ(LARK_MEDIA_Load(handle, renamed.c_str()), LARK_OK);
    EXPECT_EQ(static_cast<LarkApiContext*>(handle)->nModuleKind, moduleKind::kFixedSignFlag);
}

TEST(Module, KindFollowsTheBeginningOfTheFileName) {
    const std::pair<const char*, u32> cases[] = {{"C:\\Tokens\\EtPkcs11.DLL", 2},
                                                 {"XecureHSM.dll", 4},
                                                 {"/opt/ferntoken.dll.old", 5},
                                                 {"ellipk.dll/", 0},
                                                 {"myellipk.dll", 0}};
    for (const auto& [path, kind] : cases) EXPECT_EQ(classifyTokenModule(path), kind) << path;
}

TEST(Disk, KeepsDataAndCertificatesAsTheyAre) {
    Handle handle;
    const std::string path = handle.workDir.path("new/folder/file");
    Out out;
    ASSERT_EQ(LARK_MEDIA_DISK_WriteFile(handle, path.c_str(), In("some data")), LARK_OK);
    ASSERT_EQ(LARK_MEDIA_DISK_ReadCert(handle, path.c_str(), out), LARK_OK);
    EXPECT_EQ(out, "some data");
    ASSERT_EQ(LARK_MEDIA_DISK_WriteCert(handle, path.c_str(), In("cert")), LARK_OK);
    ASSERT_EQ(LARK_MEDIA_DISK_ReadFile(handle, path.c_str(), out), LARK_OK);
    EXPECT_EQ(out, "cert");

    const std::string belowFile = path + "/x";
    EXPECT_EQ(LARK_MEDIA_DISK_WriteFile(handle, belowFile.c_str(), In("x")), LARK_ERR_FILE_WRITE);
    EXPECT_EQ(LARK_MEDIA_DISK_WriteCert(handle, belowFile.c_str(), In("x")), LARK_ERR_CERT_WRITE);
    EXPECT_EQ(LARK_MEDIA_DISK_WritePriKey(handle, 0, belowFile.c_str(), "", In("x")), LARK_ERR_KEY_WRITE);

    writeFile(path, "");
    EXPECT_EQ(LARK_MEDIA_DISK_ReadFile(handle, path.c_str(), out), LARK_ERR_FILE_EMPTY);
    EXPECT_EQ(LARK_MEDIA_DISK_ReadCert(handle, path.c_str(), out), LARK_OK);
    EXPECT_TRUE(out.empty());

    EXPECT_EQ(LARK_MEDIA_DISK_DeleteCert(handle, path.c_str()), LARK_OK);
    EXPECT_EQ(LARK_MEDIA_DISK_DeleteCert(handle, path.c_str()), LARK_ERR_CERT_DELETE);
    EXPECT_EQ(LARK_MEDIA_DISK_ReadFile(handle, path.c_str(), out), LARK_ERR_FILE_READ);
    EXPECT_EQ(LARK_MEDIA_DISK_ReadCert(handle, path.c_str(), out), LARK_ERR_CERT_READ);
    EXPECT_EQ(handle.error(),
              "[LARK_MEDIA_DISK_ReadCert] 인증서를 읽는데 실패하였습니다. (location : " + path + ", lastError : 2)");
}

// A certificate or key file beyond what the reader takes is refused before the old file is touched.
TEST(Disk, NothingIsWrittenThatTheReaderRefuses) {
    Handle handle;
    const Identity& alice = TestPki::alice();
    const std::string cert = handle.workDir.path("cert");
    const std::string key = handle.workDir.path("key");
    const std::string sealed = handle.workDir.path("sealed");
    const auto writeGoodFiles = [&] {
        ASSERT_EQ(LARK_MEDIA_DISK_WriteCert(handle, cert.c_str(), In(alice.certificate)), LARK_OK);
        ASSERT_EQ(LARK_MEDIA_DISK_WritePriKey(handle, 0, key.c_str(), nullptr, In(alice.key)), LARK_OK);
        ASSERT_EQ(LARK_MEDIA_DISK_WritePriKey(handle, LARK_CIPHER_SEED, sealed.c_str(), kPassword, In(alice.key)),
                  LARK_OK);
    };
    for (const size_t size :
         {size_t{LARK_DISK_MAX_KEY_OR_CERT_SIZE}, size_t{LARK_DISK_MAX_KEY_OR_CERT_SIZE} + 1, size_t{4} << 20}) {
        SCOPED_TRACE(size);
        const bool fits = size <= LARK_DISK_MAX_KEY_OR_CERT_SIZE;
        const ByteString contents = noise(size);
        writeGoodFiles();
        const ByteString oldSealed = readFile(sealed);
        Out out;
        EXPECT_EQ(LARK_MEDIA_DISK_WriteCert(handle, cert.c_str(), In(contents)), fits ? LARK_OK : LARK_ERR_CERT_WRITE);
        EXPECT_EQ(LARK_MEDIA_DISK_ReadCert(handle, cert.c_str(), out), LARK_OK);
        EXPECT_EQ(out, fits ? contents.view() : alice.certificate.view());
        EXPECT_EQ(LARK_MEDIA_DISK_WritePriKey(handle, 0, key.c_str(), nullptr, In(contents)),
                  fits ? LARK_OK : LARK_ERR_KEY_WRITE);
        if (!fits) {
            EXPECT_THAT(handle.error(), HasSubstr(std::to_string(size)));
        }
        EXPECT_EQ(LARK_MEDIA_DISK_ReadPriKey(handle, key.c_str(), nullptr, out), LARK_OK);
        EXPECT_EQ(out, fits ? contents.view() : alice.key.view());

        // A sound key whose attribute alone is as large: its file is larger still.
        const ByteString large = alice.keyWithRandom(contents.view().first(size - 64));
        EXPECT_EQ(LARK_MEDIA_DISK_WritePriKey(handle, LARK_CIPHER_SEED, sealed.c_str(), kPassword, In(large)),
                  LARK_ERR_KEY_WRITE);
        EXPECT_EQ(readFile(sealed), oldSealed);
    }
}

/// A file at the caller's path is the caller's input: read where DER is due, PEM text gets the hint that says so.
TEST(Disk, APemFileGetsTheHintOfPemGiven) {
    const Handle handle;
    const std::string key = handle.workDir.put("key.pem",
                                               "-----BEGIN ENCRYPTED PRIVATE KEY-----\nAAAA\n"
                                               "-----END ENCRYPTED PRIVATE KEY-----\n");
    Out out;
    EXPECT_NE(LARK_MEDIA_DISK_ReadPriKey(handle, key.c_str(), kPassword, out), LARK_OK);
    EXPECT_THAT(handle.error(), HasSubstr("LARK_PEM_Decode"));
}

TEST(Disk, APasswordGuardsReadingAndDeleting) {
    Handle handle("DEBUG");
    const std::string name = handle.workDir.path("key");
    const char* path = name.c_str();
    const ByteString& key = TestPki::alice().key;
    Out out;
    ASSERT_EQ(LARK_MEDIA_DISK_WritePriKey(handle, 17, path, nullptr, In(key)), LARK_OK);
    EXPECT_EQ(LARK_MEDIA_DISK_ReadPriKey(handle, path, kPassword, out), LARK_ERR_BAD_ENCRYPTED_KEY);
    EXPECT_EQ(LARK_MEDIA_DISK_WritePriKey(handle, 17, path, kPassword, In(key)), LARK_ERR_UNSUPPORTED_CIPHER);
    EXPECT_EQ(LARK_MEDIA_DISK_WritePriKey(handle, LARK_CIPHER_SEED, path, kPassword, In("junk")),
              LARK_ERR_BAD_PRIVATE_KEY);
    EXPECT_EQ(readFile(name), key);

    ASSERT_EQ(LARK_MEDIA_DISK_WritePriKey(handle, LARK_CIPHER_SEED, path, kPassword, In(key)), LARK_OK);
    EXPECT_GE(readFile(name).find(hex("06 09 2a864886f70d01050d")), 0) << "PBES2";
    ASSERT_EQ(LARK_MEDIA_DISK_ReadPriKey(handle, path, "", out), LARK_OK);
    EXPECT_EQ(out, readFile(name));
    ASSERT_EQ(LARK_MEDIA_DISK_ReadPriKey(handle, path, kPassword, out), LARK_OK);
    EXPECT_EQ(out, key);

    EXPECT_EQ(LARK_MEDIA_DISK_DeletePriKey(handle, "wrong", path), LARK_ERR_WRONG_KEY_PASSWORD);
    EXPECT_EQ(LARK_MEDIA_DISK_DeletePriKey(handle, kPassword, path), LARK_OK);
    EXPECT_EQ(LARK_MEDIA_DISK_DeletePriKey(handle, kPassword, path), LARK_ERR_KEY_READ);
    EXPECT_FALSE(handle.logShows(kPassword));
    EXPECT_FALSE(handle.logShows(key.view().last(16)));
}

/// One handle deletes key A while another writes key B, under another password, to the same name: whichever comes
/// first, B is there afterwards, and the delete either removed A or gave what a B that was there first gives.
void deleteBesideAWriter(int rounds) {
    const Handle deleter;
    const Handle writer;
    const std::string name = deleter.workDir.path() + "/signPri.key";
    const char* path = name.c_str();
    const ByteString& keyA = TestPki::alice().key;
    const ByteString& keyB = TestPki::bob().key;
    std::map<int, int> statuses;
    for (int round = 0; round < rounds; ++round) {
        ASSERT_EQ(LARK_MEDIA_DISK_WritePriKey(writer, LARK_CIPHER_SEED, path, kPassword, In(keyA)), LARK_OK);
        int written = -1;
        std::thread write(
            [&] { written = LARK_MEDIA_DISK_WritePriKey(writer, LARK_CIPHER_SEED, path, "password-B", In(keyB)); });
        // The delete starts a little later each round, so that the writer's rename falls everywhere in its course.
        std::this_thread::sleep_for(std::chrono::microseconds(round % 50 * 40));
        const int deleted = LARK_MEDIA_DISK_DeletePriKey(deleter, kPassword, path);
        write.join();
#ifdef _WIN32
        // Windows replaces no file that another handle holds open, as the delete holds the key it checked: the writer
        // is then refused, and says so, while A goes as the delete says.
        if (written == LARK_ERR_KEY_WRITE && deleted == LARK_OK) {
            ++statuses[deleted];
            continue;
        }
#endif
        ASSERT_EQ(written, LARK_OK) << writer.error();
        ++statuses[deleted];
        Out read;
        ASSERT_EQ(LARK_MEDIA_DISK_ReadPriKey(deleter, path, "password-B", read), LARK_OK)
            << "round " << round << ": the delete gave " << deleted << ", and key B is gone";
        ASSERT_EQ(read, keyB);
    }
    for (const auto& [status, count] : statuses) {
        EXPECT_THAT(status, testing::AnyOf(LARK_OK, LARK_ERR_WRONG_KEY_PASSWORD)) << count << " times";
        std::printf("delete gave %d %d times\n", status, count);
    }
}

TEST(DiskDelete, KeepsTheKeyThatAnotherHandleWritesMeanwhile) {
    deleteBesideAWriter(1000);
}

// While a delete holds a key file aside, a writer of another file in the same folder sweeps the copies that killed
// writers left there, which are older than a minute: an old key file, aside, is not one of them.
TEST(DiskDelete, RemovesAnOldKeyBesideAWriterOfAnotherFile) {
    const Handle deleter;
    const Handle writer;
    const std::string name = deleter.workDir.path() + "/signPri.key";
    const std::string other = deleter.workDir.path() + "/other.bin";
    std::atomic<bool> done = false;
    std::thread sweep([&] {
        while (!done) LARK_MEDIA_DISK_WriteFile(writer, other.c_str(), In("other"));
    });
    std::map<int, int> statuses;
    for (int round = 0; round < 2000; ++round) {
        ASSERT_EQ(
            LARK_MEDIA_DISK_WritePriKey(deleter, LARK_CIPHER_SEED, name.c_str(), kPassword, In(TestPki::alice().key)),
            LARK_OK);
        std::filesystem::last_write_time(name, std::filesystem::last_write_time(name) - std::chrono::hours(1));
        ++statuses[LARK_MEDIA_DISK_DeletePriKey(deleter, kPassword, name.c_str())];
    }
    done = true;
    sweep.join();
    EXPECT_THAT(statuses, testing::ElementsAre(testing::Pair(LARK_OK, 2000)));
}

#ifndef _WIN32
// The error in the text is that of the step that failed, not one left over from an earlier step that went well.
TEST(Disk, AFailedWriteNamesTheErrorOfItsFailingStep) {
    const Handle handle;
    const TempDir folder;
    folder.put("file", "a file where a folder is asked for");
    std::filesystem::create_directories(folder.path("shared"));
    std::filesystem::permissions(folder.path("shared"), std::filesystem::perms(0777));
    std::filesystem::create_directories(folder.path("cert.der"));
    const struct {
        const char* path;
        int error;
    } rows[] = {
        {"shared/new/cert.der", EPERM},  // others may rename names there: no folder is made
        {"file/new/cert.der", ENOTDIR},
        {"cert.der", EISDIR},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(LARK_MEDIA_DISK_WriteCert(handle, folder.path(row.path).c_str(), In("cert")), LARK_ERR_CERT_WRITE);
        EXPECT_THAT(handle.error(), HasSubstr("lastError : " + std::to_string(row.error) + ")"));
    }
    std::filesystem::permissions(folder.path("shared"), std::filesystem::perms(0700));
}
#endif

class Card : public testing::Test {
protected:
    Card() { EXPECT_EQ(LARK_MEDIA_Load(handle, card.path()), LARK_OK); }

    int writeKey(int type, ByteView key) {
        return LARK_MEDIA_CARD_WritePriKey(handle, type, LARK_CIPHER_SEED, kPin, kPassword, In(key));
    }
    int readKey(int type) { return LARK_MEDIA_CARD_ReadPriKey(handle, type, kPin, kPassword, out); }

    TestCard card;
    Handle handle{"DEBUG"};
    Out out;
    const ByteString random = noise(20);
    const ByteString& bareKey = TestPki::alice().key;
    const ByteString fullKey = TestPki::alice().keyWithRandom(random);
};

TEST_F(Card, MissingArgumentsAreRefused) {
    for (const int status : {
             LARK_MEDIA_DISK_ReadFile(handle, nullptr, out),
             LARK_MEDIA_DISK_ReadFile(handle, "p", nullptr),
             LARK_MEDIA_DISK_WriteFile(handle, "", In("x")),
             LARK_MEDIA_DISK_WriteFile(handle, "p", In("")),
             LARK_MEDIA_DISK_ReadCert(handle, nullptr, out),
             LARK_MEDIA_DISK_ReadCert(handle, "p", nullptr),
             LARK_MEDIA_DISK_WriteCert(handle, nullptr, In("x")),
             LARK_MEDIA_DISK_WriteCert(handle, "p", nullptr),
             LARK_MEDIA_DISK_ReadPriKey(handle, nullptr, "", out),
             LARK_MEDIA_DISK_ReadPriKey(handle, "p", "", nullptr),
             LARK_MEDIA_DISK_WritePriKey(handle, 0, nullptr, "", In("x")),
             LARK_MEDIA_DISK_WritePriKey(handle, 0, "p", "", nullptr),
             LARK_MEDIA_DISK_DeleteCert(handle, nullptr),
             LARK_MEDIA_DISK_DeletePriKey(handle, "", "p"),
             LARK_MEDIA_DISK_DeletePriKey(handle, kPassword, nullptr),
             LARK_MEDIA_CARD_ReadCert(handle, 1, kPin, nullptr),
             LARK_MEDIA_CARD_ReadPriKey(handle, 1, kPin, "", nullptr),
             LARK_MEDIA_CARD_WriteCert(handle, 1, kPin, nullptr),
             LARK_MEDIA_CARD_WritePriKey(handle, 1, 0, kPin, "", nullptr),
             LARK_MEDIA_CARD_DeleteCert(handle, 1, nullptr),
             LARK_MEDIA_CARD_DeletePriKey(handle, 1, "", kPassword),
         })
        EXPECT_EQ(status, LARK_ERR_BAD_ARGUMENT);
    EXPECT_TRUE(card.calls.empty());
}

TEST_F(Card, TypeChoosesTheStorageCodes) {
    const int cases[][3] = {{1, 0x10, 0x20},      {2, 0x40, 0x50},      {16, 0x01, 0x02},     {0xB020, 0xB004, 0xB005},
                            {0xC001, 0x10, 0x20}, {0x1101, 0x10, 0x20}, {0x11001, 0x10, 0x20}};
    for (const auto& [type, certCode, keyCode] : cases) {
        SCOPED_TRACE(type);
        ASSERT_EQ(LARK_MEDIA_CARD_WriteCert(handle, type, kPin, In("cert")), LARK_OK);
        ASSERT_EQ(LARK_MEDIA_CARD_WritePriKey(handle, type, 0, kPin, nullptr, In("key")), LARK_OK);
        EXPECT_THAT(card.slots, ElementsAre(Key(certCode), Key(keyCode)));
        EXPECT_EQ(LARK_MEDIA_CARD_ReadCert(handle, type, kPin, out), LARK_OK);
        EXPECT_EQ(out, "cert");
        EXPECT_EQ(LARK_MEDIA_CARD_ReadPriKey(handle, type, kPin, nullptr, out), LARK_OK);
        EXPECT_EQ(out, "key");
        EXPECT_EQ(LARK_MEDIA_CARD_DeleteCert(handle, type, kPin), LARK_OK);
        EXPECT_EQ(LARK_MEDIA_CARD_DeletePriKey(handle, type, kPin, nullptr), LARK_OK);
        EXPECT_EQ(LARK_MEDIA_CARD_ReadCert(handle, type, kPin, out), LARK_ERR_FILE_EMPTY);
        EXPECT_EQ(readKey(type), LARK_ERR_FILE_EMPTY);
    }
    for (const int type : {0, 3, -255}) EXPECT_EQ(readKey(type), LARK_ERR_UNSUPPORTED_DATA_KIND) << type;
}

TEST_F(Card, TheIdentityRandomFollowsTheSigningKeyAtEveryLocation) {
    for (const int location : {0, 0x3000}) {
        const int type = location | LARK_CARD_SIGN;
        ASSERT_EQ(writeKey(type, fullKey), LARK_OK);
        EXPECT_EQ(card.slots[location | 0x30], random);
        EXPECT_GE(card.slots[location | 0x20].find(hex("06 08 2a831a8c9a44010f")), 0) << "SEED with SHA-1";
        ASSERT_EQ(readKey(type), LARK_OK);
        EXPECT_EQ(out, fullKey);

        card.refusedCalls[card.calls.size() + 1] = 1;
        EXPECT_EQ(readKey(type), location == 0 ? LARK_ERR_VID_RANDOM_READ : LARK_OK);
        EXPECT_EQ(handle.error().empty(), location != 0);
        card.slots[location | 0x30] = ByteString::zeros(20);
        ASSERT_EQ(readKey(type), LARK_OK);
        EXPECT_EQ(out, bareKey);

        EXPECT_EQ(LARK_MEDIA_CARD_DeletePriKey(handle, type, kPin, "wrong"), LARK_ERR_WRONG_KEY_PASSWORD);
        EXPECT_EQ(card.slots.size(), 2u);
        EXPECT_EQ(LARK_MEDIA_CARD_DeletePriKey(handle, type, kPin, kPassword), LARK_OK);
        EXPECT_TRUE(card.slots.empty());
    }

    card.slots[0x30] = random;
    EXPECT_EQ(LARK_MEDIA_CARD_DeletePriKey(handle, LARK_CARD_SIGN, kPin, kPassword), LARK_OK);
    EXPECT_THAT(card.slots, ElementsAre(Key(0x30))) << "there was no key to prove the password on";
    ASSERT_EQ(writeKey(LARK_CARD_SIGN, bareKey), LARK_OK);
    ASSERT_EQ(writeKey(LARK_CARD_KM, fullKey), LARK_OK);
    EXPECT_THAT(card.slots, ElementsAre(Key(0x20), Key(0x50)));
    for (const ByteView secret : {ByteView(kPin), ByteView(kPassword), random.view(), bareKey.view().last(16)})
        EXPECT_FALSE(handle.logShows(secret));
}

TEST_F(Card, AKeyComesBackOnlyWithItsOwnRandomAndNothingIsReplacedByWhatCannotBeRead) {
    const ByteString& otherKey = TestPki::bob().key;
    const ByteString otherFull = TestPki::bob().keyWithRandom(noise(20, 2));
    // Encrypted under the same password by a write that keeps no random.
    const ByteString otherSealed = [&] {
        EXPECT_EQ(writeKey(LARK_CARD_KM, otherFull), LARK_OK);
        return std::exchange(card.slots, {})[0x50];
    }();
    const ByteString oversized = noise(2049, 3);
    struct Case {
        const char* what;
        std::set<int> refusedWrites, refusedDeletes;
        std::function<int()> write;
        int status;
        /// What a read with the password gives afterwards.
        const ByteString* readBack;
    };
    const Case cases[] = {
        {"another key with its random",
         {},
         {},
         [&] { return writeKey(LARK_CARD_SIGN, otherFull); },
         LARK_OK,
         &otherFull},
        {"the random's write refused",
         {0x30},
         {},
         [&] { return writeKey(LARK_CARD_SIGN, otherFull); },
         LARK_ERR_VID_RANDOM_WRITE,
         &otherKey},
        {"the random's delete refused",
         {},
         {0x30},
         [&] { return writeKey(LARK_CARD_SIGN, otherFull); },
         LARK_ERR_VID_RANDOM_DELETE,
         &fullKey},
        {"a key without a random, the delete refused",
         {},
         {0x30},
         [&] { return writeKey(LARK_CARD_SIGN, otherKey); },
         LARK_ERR_VID_RANDOM_DELETE,
         &fullKey},
        {"a key without a random", {}, {}, [&] { return writeKey(LARK_CARD_SIGN, otherKey); }, LARK_OK, &otherKey},
        {"the key's write refused, after the random was deleted",
         {0x20},
         {},
         [&] { return writeKey(LARK_CARD_SIGN, otherFull); },
         LARK_ERR_KEY_WRITE,
         &fullKey},
        {"an encrypted key without a password",
         {},
         {},
         [&] { return LARK_MEDIA_CARD_WritePriKey(handle, LARK_CARD_SIGN, 0, kPin, nullptr, In(otherSealed)); },
         LARK_OK,
         &otherKey},
        {"a key the reader cannot take",
         {},
         {},
         [&] { return LARK_MEDIA_CARD_WritePriKey(handle, LARK_CARD_SIGN, 0, kPin, nullptr, In(oversized)); },
         LARK_ERR_KEY_WRITE,
         &fullKey},
        {"a random the reader cannot take",
         {},
         {},
         [&] { return writeKey(LARK_CARD_SIGN, TestPki::bob().keyWithRandom(noise(129, 4))); },
         LARK_ERR_VID_RANDOM_WRITE,
         &fullKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        card.slots.clear();
        card.refusedWrites.clear();
        card.refusedDeletes.clear();
        ASSERT_EQ(writeKey(LARK_CARD_SIGN, fullKey), LARK_OK);
        card.refusedWrites = c.refusedWrites;
        card.refusedDeletes = c.refusedDeletes;
        EXPECT_EQ(c.write(), c.status);
        card.refusedWrites.clear();
        ASSERT_EQ(readKey(LARK_CARD_SIGN), LARK_OK);
        EXPECT_EQ(out, *c.readBack);
    }

    // Honest writes where the random's slot holds nothing to clear: a module that will not delete a free slot. Each
    // reads back as it was written.
    const ByteString plain("plain key");
    struct Honest {
        int location;
        bool slotless;
        std::function<int(int type)> write;
        int status;
        const char* passwd;
        const ByteString* readBack;
    };
    const Honest honest[] = {
        {0x1000, false, [&](int type) { return writeKey(type, bareKey); }, LARK_OK, kPassword, &bareKey},
        {0x1000, true, [&](int type) { return writeKey(type, fullKey); }, LARK_ERR_VID_RANDOM_READ, kPassword, nullptr},
        {0x1000, false,
         [&](int type) { return LARK_MEDIA_CARD_WritePriKey(handle, type, 0, kPin, nullptr, In(plain)); }, LARK_OK,
         nullptr, &plain},
        {0, false, [&](int type) { return writeKey(type, bareKey); }, LARK_OK, kPassword, &bareKey},
        {0, false, [&](int type) { return writeKey(type, fullKey); }, LARK_OK, kPassword, &fullKey},
        {0, false, [&](int type) { return LARK_MEDIA_CARD_WritePriKey(handle, type, 0, kPin, nullptr, In(plain)); },
         LARK_OK, nullptr, &plain},
    };
    for (const Honest& c : honest) {
        SCOPED_TRACE(testing::Message() << c.location << (c.slotless ? " without a random slot" : ""));
        const int randomCode = c.location | 0x30;
        card.slots.clear();
        card.refusedReads.clear();
        card.refusedWrites.clear();
        card.refusedDeletes = {randomCode};
        if (c.slotless) {
            card.refusedReads = {randomCode};
            card.refusedWrites = {randomCode};
        }
        EXPECT_EQ(c.write(c.location | LARK_CARD_SIGN), c.status);
        if (!c.readBack) {
            // A card without a random's slot there: the slot might hold one, so nothing is written.
            EXPECT_TRUE(card.slots.empty());
            continue;
        }
        ASSERT_EQ(LARK_MEDIA_CARD_ReadPriKey(handle, c.location | LARK_CARD_SIGN, kPin, c.passwd, out), LARK_OK);
        EXPECT_EQ(out, *c.readBack);
    }
    card.refusedReads.clear();
    card.refusedWrites.clear();

    // Over nothing, and certificates; 2,048 bytes are the most that is read back, and what begins with 0 reads as a
    // free slot.
    card.slots.clear();
    card.refusedDeletes.clear();
    const ByteString blank = ByteString::concat({hex("00"), TestPki::alice().certificate});
    EXPECT_EQ(LARK_MEDIA_CARD_WriteCert(handle, LARK_CARD_SIGN, kPin, In(blank)), LARK_ERR_CERT_WRITE);
    EXPECT_EQ(LARK_MEDIA_CARD_WritePriKey(handle, LARK_CARD_SIGN, 0, kPin, nullptr, In(blank)), LARK_ERR_KEY_WRITE);
    EXPECT_TRUE(card.slots.empty());
    EXPECT_EQ(LARK_MEDIA_CARD_WritePriKey(handle, LARK_CARD_SIGN, 0, kPin, nullptr, In(oversized)), LARK_ERR_KEY_WRITE);
    EXPECT_THAT(handle.error(), HasSubstr("2049"));
    EXPECT_EQ(LARK_MEDIA_CARD_WriteCert(handle, LARK_CARD_SIGN, kPin, In(oversized)), LARK_ERR_CERT_WRITE);
    EXPECT_TRUE(card.slots.empty());
    const ByteView largest = oversized.view().first(2048);
    ASSERT_EQ(LARK_MEDIA_CARD_WriteCert(handle, LARK_CARD_SIGN, kPin, In(largest)), LARK_OK);
    EXPECT_EQ(LARK_MEDIA_CARD_WriteCert(handle, LARK_CARD_SIGN, kPin, In(oversized)), LARK_ERR_CERT_WRITE);
    ASSERT_EQ(LARK_MEDIA_CARD_ReadCert(handle, LARK_CARD_SIGN, kPin, out), LARK_OK);
    EXPECT_EQ(out, largest);
    ASSERT_EQ(LARK_MEDIA_CARD_WritePriKey(handle, LARK_CARD_SIGN, 0, kPin, nullptr, In(largest)), LARK_OK);
    ASSERT_EQ(LARK_MEDIA_CARD_ReadPriKey(handle, LARK_CARD_SIGN, kPin, nullptr, out), LARK_OK);
    EXPECT_EQ(out, largest);
}

// Whatever step of a write the card fails, at any location: a key is read back with its own random or without one,
// never with another's, and a key that stays keeps its random. Codes are those at location 0.
TEST_F(Card, ARandomIsKnownOrTheWriteStops) {
    const ByteString& otherKey = TestPki::bob().key;
    const ByteString otherFull = TestPki::bob().keyWithRandom(noise(20, 2));
    struct Case {
        const char* what;
        std::set<int> refusedReads, refusedDeletes, refusedWrites, failingWrites;
        const ByteString* written;
        int status;
        /// What a read with the password gives afterwards; null: the card is as it was, octet for octet.
        const ByteString* readBack;
    };
    const Case cases[] = {
        {"the random's read fails", {0x30}, {}, {}, {}, &otherKey, LARK_ERR_VID_RANDOM_READ, nullptr},
        {"the random's read fails, a key with its own",
         {0x30},
         {},
         {},
         {},
         &otherFull,
         LARK_ERR_VID_RANDOM_READ,
         nullptr},
        {"the random's read and delete fail", {0x30}, {0x30}, {}, {}, &otherKey, LARK_ERR_VID_RANDOM_READ, nullptr},
        {"no random's slot at all", {0x30}, {0x30}, {0x30}, {}, &otherFull, LARK_ERR_VID_RANDOM_READ, nullptr},
        {"the random's delete fails", {}, {0x30}, {}, {}, &otherKey, LARK_ERR_VID_RANDOM_DELETE, nullptr},
        {"the key's write fails", {}, {}, {0x20}, {}, &otherKey, LARK_ERR_KEY_WRITE, nullptr},
        {"the key's write fails, a key with its own", {}, {}, {0x20}, {}, &otherFull, LARK_ERR_KEY_WRITE, nullptr},
        {"the key is stored and the write reported failed",
         {},
         {},
         {},
         {0x20},
         &otherFull,
         LARK_ERR_KEY_WRITE,
         &otherKey},
        // Where the card lets nothing be known or written, the old key goes without its random, never with another.
        {"the key's write fails, and so does the read back",
         {0x20},
         {},
         {0x20},
         {},
         &otherFull,
         LARK_ERR_KEY_WRITE,
         &bareKey},
        {"the key's write fails, and so does the random's",
         {},
         {},
         {0x20, 0x30},
         {},
         &otherFull,
         LARK_ERR_KEY_WRITE,
         &bareKey},
        {"the new random's write fails", {}, {}, {0x30}, {}, &otherFull, LARK_ERR_VID_RANDOM_WRITE, &otherKey},
        {"all goes well", {}, {}, {}, {}, &otherFull, LARK_OK, &otherFull},
    };
    const auto at = [](int location, const std::set<int>& codes) {
        std::set<int> placed;
        for (const int code : codes) placed.insert(location | code);
        return placed;
    };
    for (const int location : {0, 0x1000, 0x5000, 0xB000}) {
        const int type = location | LARK_CARD_SIGN;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << " at " << location);
            card.slots.clear();
            card.refusedReads.clear();
            card.refusedDeletes.clear();
            card.refusedWrites.clear();
            card.failingWrites.clear();
            ASSERT_EQ(writeKey(type, fullKey), LARK_OK);
            const auto before = card.slots;
            card.refusedReads = at(location, c.refusedReads);
            card.refusedDeletes = at(location, c.refusedDeletes);
            card.refusedWrites = at(location, c.refusedWrites);
            card.failingWrites = at(location, c.failingWrites);
            EXPECT_EQ(writeKey(type, *c.written), c.status);
            card.refusedReads.clear();
            card.refusedWrites.clear();
            card.failingWrites.clear();
            if (!c.readBack) {
                EXPECT_EQ(card.slots, before);
            }
            ASSERT_EQ(readKey(type), LARK_OK);
            EXPECT_EQ(out, c.readBack ? *c.readBack : fullKey);
        }
    }
}

// Another handle writes key B just after the delete of key A read the slot for the last time: its write waits for the
// erase, and B is there afterwards.
TEST_F(Card, ADeleteKeepsTheKeyThatAnotherHandleWritesJustBeforeTheErase) {
    constexpr int kType = LARK_CARD_KM;
    const ByteString& keyB = TestPki::bob().key;
    ASSERT_EQ(writeKey(kType, bareKey), LARK_OK);
    card.calls.clear();
    ASSERT_EQ(LARK_MEDIA_CARD_DeletePriKey(handle, kType, kPin, kPassword), LARK_OK);
    const auto erase = std::find(card.calls.begin(), card.calls.end(), "PKI_STORAGE_Delete");
    ASSERT_NE(erase, card.calls.end());
    const auto lastRead = std::find(std::make_reverse_iterator(erase), card.calls.rend(), "PKI_STORAGE_Read");
    ASSERT_NE(lastRead, card.calls.rend());
    const size_t trigger = static_cast<size_t>(std::distance(card.calls.begin(), lastRead.base()) - 1);

    ASSERT_EQ(writeKey(kType, bareKey), LARK_OK);
    card.calls.clear();
    const Handle writer;
    ASSERT_EQ(LARK_MEDIA_Load(writer, card.path()), LARK_OK);
    std::thread write;
    std::promise<int> written;
    card.tamper = [&](const std::string& function, const Word*) {
        if (function != "PKI_STORAGE_Read" || card.calls.size() != trigger + 1) return;
        write = std::thread([&] {
            written.set_value(
                LARK_MEDIA_CARD_WritePriKey(writer, kType, LARK_CIPHER_SEED, kPin, "password-B", In(keyB)));
        });
        // Time enough for a write that nothing holds back to be done before the erase.
        written.get_future().wait_for(std::chrono::milliseconds(300));
    };
    const int deleted = LARK_MEDIA_CARD_DeletePriKey(handle, kType, kPin, kPassword);
    ASSERT_TRUE(write.joinable());
    write.join();
    card.tamper = nullptr;
    EXPECT_EQ(deleted, LARK_OK) << handle.error();
    EXPECT_EQ(LARK_MEDIA_CARD_ReadPriKey(handle, kType, kPin, "password-B", out), LARK_OK) << handle.error();
    EXPECT_EQ(out, keyB);
}

// Another handle's whole read, write or delete of the signing key, started between any two card steps of a read,
// write or delete: the card ends as one of the two orders would leave it, the key with its own random or none, and
// each call gives what it gives in that order.
TEST_F(Card, NoOtherHandlesStepComesBetweenAKeyAndItsRandom) {
    const Handle other;
    ASSERT_EQ(LARK_MEDIA_Load(other, card.path()), LARK_OK);
    constexpr const char* kOtherPassword = "password-B";
    const ByteString otherFull = TestPki::bob().keyWithRandom(noise(20, 7));
    ASSERT_EQ(writeKey(LARK_CARD_SIGN, fullKey), LARK_OK);
    const auto start = card.slots;
    using Operation = std::function<int(LarkApiContext*, Out&)>;
    const struct {
        const char* what;
        Operation run;
    } operations[] = {
        {"a read", [&](LarkApiContext* on,
                       Out& read) { return LARK_MEDIA_CARD_ReadPriKey(on, LARK_CARD_SIGN, kPin, kPassword, read); }},
        {"a write of key B",
         [&](LarkApiContext* on, Out&) {
             return LARK_MEDIA_CARD_WritePriKey(on, LARK_CARD_SIGN, LARK_CIPHER_SEED, kPin, kOtherPassword,
                                                In(otherFull));
         }},
        {"a delete with the password",
         [&](LarkApiContext* on, Out&) { return LARK_MEDIA_CARD_DeletePriKey(on, LARK_CARD_SIGN, kPin, kPassword); }},
        {"a delete without",
         [&](LarkApiContext* on, Out&) { return LARK_MEDIA_CARD_DeletePriKey(on, LARK_CARD_SIGN, kPin, nullptr); }},
    };
    // The statuses and what the calls read, then what a read with each password gives, and the random slot: a key is
    // encrypted with a fresh salt each time.
    using Outcome = std::vector<ByteString>;
    const auto observe = [&](int first, const Out& firstRead, int second, const Out& secondRead) {
        Outcome outcome{ByteString(std::to_string(first)), firstRead.copy(), ByteString(std::to_string(second)),
                        secondRead.copy()};
        for (const char* password : {kPassword, kOtherPassword}) {
            const int status = LARK_MEDIA_CARD_ReadPriKey(handle, LARK_CARD_SIGN, kPin, password, out);
            outcome.push_back(status == LARK_OK ? out.copy() : ByteString(std::to_string(status)));
        }
        outcome.push_back(card.slots.contains(0x30) ? card.slots[0x30] : ByteString("none"));
        return outcome;
    };
    for (const auto& first : operations) {
        for (const auto& second : operations) {
            Outcome orders[2];
            for (const bool firstGoesFirst : {true, false}) {
                card.slots = start;
                Out firstRead, secondRead;
                const int a = firstGoesFirst ? first.run(handle, firstRead) : 0;
                const int b = second.run(other, secondRead);
                orders[firstGoesFirst] =
                    observe(firstGoesFirst ? a : first.run(handle, firstRead), firstRead, b, secondRead);
            }
            card.slots = start;
            card.calls.clear();
            Out ignored;
            first.run(handle, ignored);
            const size_t steps = card.calls.size();
            for (size_t step = 1; step < steps; ++step) {
                SCOPED_TRACE(testing::Message() << second.what << " after step " << step << " of " << first.what);
                card.slots = start;
                card.calls.clear();
                std::atomic<bool> started = false;
                std::promise<int> done;
                std::future<int> secondStatus = done.get_future();
                std::thread thread;
                Out firstRead, secondRead;
                card.tamper = [&](const std::string&, const Word*) {
                    if (card.calls.size() != step || started.exchange(true)) return;
                    thread = std::thread([&] { done.set_value(second.run(other, secondRead)); });
                    // Time enough for a call that nothing holds back to be done before the next step.
                    secondStatus.wait_for(std::chrono::milliseconds(40));
                };
                const int firstStatus = first.run(handle, firstRead);
                ASSERT_TRUE(started);
                thread.join();
                card.tamper = nullptr;
                const Outcome outcome = observe(firstStatus, firstRead, secondStatus.get(), secondRead);
                EXPECT_TRUE(outcome == orders[true] || outcome == orders[false])
                    << "statuses " << outcome[0].text() << ", " << outcome[2].text();
            }
        }
    }
}

#ifndef _WIN32
// A module that forks from its entry points while the export holds the card lock: the fork returns, in the child
// too, and the export goes on.
TEST_F(Card, AModuleThatForksFromItsEntryPointsIsAnswered) {
    ASSERT_EQ(writeKey(LARK_CARD_SIGN, fullKey), LARK_OK);
    card.tamper = [&](const std::string&, const Word*) {
        const pid_t child = fork();
        if (child == 0) _exit(0);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    };
    EXPECT_EQ(readKey(LARK_CARD_SIGN), LARK_OK);
    EXPECT_EQ(out, fullKey);
    EXPECT_EQ(writeKey(LARK_CARD_SIGN, fullKey), LARK_OK);
    EXPECT_EQ(LARK_MEDIA_CARD_DeletePriKey(handle, LARK_CARD_SIGN, kPin, kPassword), LARK_OK);
    card.tamper = nullptr;
}
#endif

// The random goes with its key, and a key that carries one of its own is read with that one alone.
TEST_F(Card, ARandomGoesWithItsKey) {
    const ByteString otherRandom = noise(20, 9);
    // Encrypted under the password by a writer that keeps the random in the key, as another program's would be.
    const auto sealed = [&](const ByteString& key) {
        EXPECT_EQ(writeKey(LARK_CARD_KIND_16, key), LARK_OK);
        return std::exchange(card.slots, {})[0x02];
    };
    const ByteString bareSealed = sealed(TestPki::bob().key);
    const ByteString fullSealed = sealed(fullKey);

    // Deleted without the password, the key takes its random with it: a key that another program then puts in the
    // slot, without touching the random's, is read without one.
    ASSERT_EQ(writeKey(LARK_CARD_SIGN, fullKey), LARK_OK);
    ASSERT_EQ(LARK_MEDIA_CARD_DeletePriKey(handle, LARK_CARD_SIGN, kPin, nullptr), LARK_OK) << handle.error();
    EXPECT_TRUE(card.slots.empty());
    card.slots[0x20] = bareSealed;
    ASSERT_EQ(readKey(LARK_CARD_SIGN), LARK_OK);
    EXPECT_EQ(out, TestPki::bob().key);

    const struct {
        const char* what;
        const ByteString* slotRandom;
        int status;
    } rows[] = {
        {"no random on the card", nullptr, LARK_OK},
        {"the same one", &random, LARK_OK},
        {"another one", &otherRandom, LARK_ERR_BAD_PRIVATE_KEY},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        card.slots = {{0x20, fullSealed}};
        if (row.slotRandom) card.slots[0x30] = *row.slotRandom;
        EXPECT_EQ(readKey(LARK_CARD_SIGN), row.status);
        if (row.status == LARK_OK) {
            EXPECT_EQ(out, fullKey);
        }
    }

    // A module that will not delete a free slot: a delete that leaves neither key nor random is a success, with the
    // password or without; one that leaves the random says so.
    card.refusedDeletes = {0x30};
    for (const char* password : {kPassword, static_cast<const char*>(nullptr)}) {
        card.slots = {{0x20, fullSealed}};
        EXPECT_EQ(LARK_MEDIA_CARD_DeletePriKey(handle, LARK_CARD_SIGN, kPin, password), LARK_OK) << handle.error();
        EXPECT_TRUE(card.slots.empty());
        card.slots = {{0x20, fullSealed}, {0x30, random}};
        EXPECT_EQ(LARK_MEDIA_CARD_DeletePriKey(handle, LARK_CARD_SIGN, kPin, password), LARK_ERR_VID_RANDOM_DELETE);
        EXPECT_THAT(card.slots, ElementsAre(Key(0x30)));
    }
}

TEST_F(Card, ReportsWhatTheModuleSays) {
    EXPECT_EQ(LARK_MEDIA_CARD_ReadCert(handle, 1, "0000", out), LARK_ERR_WRONG_CARD_PIN);
    EXPECT_EQ(handle.error(),
              "[LARK_MEDIA_CARD_ReadCert] PIN 번호를 확인하세요. <dynamiclib> fnc=PKI_STORAGE_Read,errcode=0x101,msg=2 "
              "tries left");
    card.refusals = {{"PKI_STORAGE_Read", LARK_STORAGE_NO_CARD}, {"PKI_STORAGE_Delete", 258}};
    EXPECT_EQ(readKey(1), LARK_ERR_NO_CARD);
    EXPECT_EQ(LARK_MEDIA_CARD_DeleteCert(handle, 1, kPin), LARK_ERR_CERT_DELETE);
    EXPECT_EQ(writeKey(1, bareKey), LARK_ERR_NO_CARD);
    card.refusals = {{"PKI_STORAGE_Delete", 258}};
    card.slots[0x30] = random;
    EXPECT_EQ(writeKey(1, bareKey), LARK_ERR_VID_RANDOM_DELETE);
    EXPECT_THAT(handle.error(), HasSubstr("fnc=PKI_STORAGE_Delete,errcode=0x102"));
    card.refusals = {{"PKI_STORAGE_Write", 259}};
    EXPECT_EQ(LARK_MEDIA_CARD_WriteCert(handle, 1, kPin, In("cert")), LARK_ERR_CERT_WRITE);
    EXPECT_EQ(handle.error(),
              "[LARK_MEDIA_CARD_WriteCert] 인증서를 저장하는데 실패하였습니다. <dynamiclib> "
              "fnc=PKI_STORAGE_Write,errcode=0x103,msg=");
    EXPECT_THAT(handle.log(), Not(HasSubstr("[ERROR]")));
}

TEST_F(Card, DistrustsLengthsAndMessages) {
    for (const int length : {-1, 2049}) {
        card.tamper = [=](const std::string&, const Word* arguments) {
            *reinterpret_cast<int*>(arguments[3]) = length;
        };
        EXPECT_EQ(LARK_MEDIA_CARD_ReadCert(handle, 1, kPin, out), LARK_ERR_CERT_READ);
        EXPECT_EQ(readKey(1), LARK_ERR_KEY_READ);
    }
    card.tamper = [](const std::string&, const Word* arguments) {
        std::memset(reinterpret_cast<char*>(arguments[4]), '!', LARK_STORAGE_MESSAGE_SIZE);
    };
    EXPECT_EQ(LARK_MEDIA_CARD_ReadCert(handle, 1, "0000", out), LARK_ERR_WRONG_CARD_PIN);
    EXPECT_THAT(handle.error(), testing::EndsWith("msg=" + std::string(LARK_STORAGE_MESSAGE_SIZE - 1, '!')));
}

TEST(Module, OfTheWrongSortLacksTheEntryPoints) {
    const TestToken token;
    Handle handle;
    ASSERT_EQ(LARK_MEDIA_Load(handle, token.path()), LARK_OK);
    EXPECT_EQ(LARK_MEDIA_CARD_DeleteCert(handle, 3, kPin), LARK_ERR_MODULE_NO_FUNCTION);
    EXPECT_THAT(handle.error(), HasSubstr("함수 PKI_STORAGE_Delete()의 포인터 획득 실패"));
}

}  // namespace
}  // namespace Halyard::test
