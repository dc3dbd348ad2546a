#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <regex>

#include "LarkApi/ApiCall.h"
#include "LarkApi/Configuration.h"
#include "Platform/File.h"
#include "Util/InputHint.h"
#include "support/Api.h"
#include "support/TestPki.h"

namespace Halyard::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

/// The log with what changes from run to run taken out: time, process, thread and source line.
std::string stableLog(const Handle& handle) {
    static const std::regex kStamp(
        R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\]\[[0-9a-f]+:[0-9a-f]+\](\[\w+\]\[[\w.]+):\d+\])");
    return std::regex_replace(handle.log(), kStamp, "$1]");
}

TEST(Handle, InitChecksItsArguments) {
    LarkApiContext* ctx = nullptr;
    EXPECT_EQ(LARK_API_Init(nullptr, "."), LARK_ERR_BAD_ARGUMENT);
    for (const char* empty : {static_cast<const char*>(nullptr), "", ";rest"}) {
        EXPECT_EQ(LARK_API_Init(&ctx, empty), LARK_ERR_BAD_WORK_DIR);
    }
    EXPECT_EQ(LARK_API_Init(&ctx, std::string(256, 'a').c_str()), LARK_ERR_PATH_TOO_LONG);
    ASSERT_EQ(ctx, nullptr);

    ASSERT_EQ(LARK_API_Init(&ctx, (std::string(254, 'a') + "\\;" + std::string(300, 'b')).c_str()), LARK_OK);
    EXPECT_EQ(ctx->szWorkDir, std::string(254, 'a'));
    EXPECT_EQ(LARK_API_Init(&ctx, "."), LARK_ERR_ALREADY_INITIALIZED);
    EXPECT_EQ(LARK_API_Finish(&ctx), LARK_OK);
    EXPECT_EQ(ctx, nullptr);
    EXPECT_EQ(LARK_API_Finish(&ctx), LARK_OK);
    EXPECT_EQ(LARK_API_Exit(), LARK_OK);
}

TEST(Handle, KeepsTheLastErrorUntilTheNextCall) {
    const Handle handle;
    Out out;
    EXPECT_EQ(LARK_BASE64_Encode(handle, nullptr, out), LARK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(handle.error(), "[LARK_BASE64_Encode] 인코딩할 데이터를 지정해 주세요.");
    EXPECT_EQ(ByteView(handle.error()).sub(21, 2), hex("c0 ce")) << "texts are CP949";

    char cut[13] = "............";
    EXPECT_EQ(LARK_API_GetErrInfo(handle, 0, cut), LARK_ERR_BAD_ARGUMENT);
    EXPECT_STREQ(cut, "............");
    EXPECT_EQ(LARK_API_GetErrInfo(handle, 12, cut), LARK_OK);
    EXPECT_STREQ(cut, "[LARK_BASE6");

    EXPECT_EQ(LARK_API_SetAPIMode(handle, 2), LARK_OK);
    EXPECT_EQ(LARK_API_GetErrInfo(handle, 12, cut), LARK_ERR_NO_ERROR_INFO);
}

TEST(Handle, Options) {
    const Handle handle;
    LarkApiContext& ctx = *handle;
    EXPECT_EQ(LARK_API_SetHashAlgo(handle, LARK_HASH_SHA256 | LARK_HASH_PREHASHED | 0x10000), LARK_OK);
    EXPECT_EQ(LARK_API_SetHashAlgo(handle, 6), LARK_ERR_UNSUPPORTED_HASH);
    EXPECT_EQ(ctx.nHashAlg, 1012 | LARK_HASH_PREHASHED);
    EXPECT_EQ(LARK_API_SetHashAlgo(handle, LARK_HASH_RESET), LARK_OK);
    EXPECT_EQ(ctx.nHashAlg, -1);
    EXPECT_EQ(LARK_API_SetAPIMode(handle, 3), LARK_ERR_BAD_ARGUMENT);

    char version[LARK_VERSION_SIZE];
    char info[LARK_INFO_SIZE];
    EXPECT_EQ(LARK_API_GetInfo(handle, version, nullptr), LARK_ERR_BAD_ARGUMENT);
    ASSERT_EQ(LARK_API_GetInfo(handle, version, info), LARK_OK);
    EXPECT_STREQ(version, "Larkspur V3.4.2.19");

    const ApiCall call(ctx, "test");
    for (const auto& [value, seconds] : {std::pair{"0", 10}, {"-5", 10}, {"soon", 10}, {"30", 30}}) {
        handle.configure(std::string("[LARK_OPTION]\r\nTIME_OUT = ") + value + "\r\n");
        EXPECT_EQ(getTimeout(call), seconds) << value;
    }
    const std::string_view path(ctx.szConfFile);  // longer than a string keeps inside itself
    EXPECT_EQ(LARK_API_SetConfFile(handle, std::string(256, 'a').c_str()), LARK_ERR_PATH_TOO_LONG);
    EXPECT_EQ(getTimeout(call), 10);
    EXPECT_TRUE(ctx.szConfFile.empty());
    EXPECT_EQ(ByteView(path), ByteString::zeros(path.size())) << "the rejected call wipes the old path";
}

TEST(Frame, NoExceptionCrossesAnExport) {
    const Handle handle;
    const auto allocateTooMuch = [](ApiCall&) { return ByteString::zeros(ByteString::kMaxLength + 1).length(); };
    EXPECT_EQ(runExport(handle, "X", allocateTooMuch), LARK_ERR_OUT_OF_MEMORY);
    EXPECT_EQ(handle.error(), "[X] 메모리를 할당하는데 실패하였습니다.");

    u8 byte = 0;
    const LarkBinStr negative{&byte, -1};
    EXPECT_EQ(runExport(handle, "X", [&](ApiCall&) { return int{view(&negative).empty()}; }), LARK_ERR_BAD_ARGUMENT);
}

// A decoder's hint speaks of the caller's own input only: not of what the export has handed out, equal though a later
// step's bytes are to it.
TEST(Frame, AHintSpeaksOfTheCallersInputOnly) {
    const Handle handle;
    const std::string pem = "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n";
    const ByteString copy{ByteView(pem)};
    const auto decodeAndFail = [&](ApiCall& call) {
        notePemGiven(copy.text());
        return call.fail(LARK_ERR_BAD_CERT);
    };
    const std::string_view hint = inputHintText(InputHint::PemGiven);

    In given{ByteView(pem)};
    EXPECT_EQ(runExport(handle, "X", [&](ApiCall& call) { return view(given).empty() ? 0 : decodeAndFail(call); }),
              LARK_ERR_BAD_CERT);
    EXPECT_THAT(handle.error(), HasSubstr(hint));

    Out handedOut;
    EXPECT_EQ(runExport(handle, "X",
                        [&](ApiCall& call) {
                            call.deliver(ByteString(ByteView(pem)), handedOut, "pOut", "(OUT) Answer");
                            return decodeAndFail(call);
                        }),
              LARK_ERR_BAD_CERT);
    EXPECT_THAT(handle.error(), Not(HasSubstr(hint)));

    // Once the export has returned, the bytes it was given are no longer the caller's, and may be freed.
    {
        const auto freed = std::make_unique<std::string>(pem);
        In input{ByteView(*freed)};
        EXPECT_EQ(runExport(handle, "X", [&](ApiCall&) { return int{view(input).empty()}; }), LARK_OK);
    }
    notePemGiven(copy.text());
    EXPECT_EQ(takeInputHint(), InputHint::None);
}

TEST(Frame, MessageForms) {
    const Handle handle("ERROR");
    ApiCall call(*handle, "F");
    const std::string longText(5000, 'x');
    call.failCore(1, "%s%n", longText);
    EXPECT_EQ(handle.error(), "[F] %s%n <zephlib> " + longText);
    EXPECT_THAT(handle.log(), HasSubstr("[F][1] [F] %s%n <zephlib> " + longText + '\n'));
    call.as(nullptr).failLdap(1, "m", 0x51, "down");
    EXPECT_EQ(handle.error(), "m <ldaplib> errcode=0x51,msg=down");
    call.failModule(1, "m", "C_Login", 0xA0, "PIN");
    EXPECT_EQ(handle.error(), "[F] m <dynamiclib> fnc=C_Login,errcode=0xa0,msg=PIN");
    call.failIvs(1, "m", 10001, "revoked");
    EXPECT_EQ(handle.error(), "[F] m <ivs> respcode=10001,respdesc=revoked");
}

// An export that another one's body serves, under an older name or as the other's twin, names itself in its messages.
TEST(Frame, AMessageNamesTheExportThatWasCalled) {
    const Handle handle;
    Out out;
    LarkBinStr* const none = nullptr;
    int count = 0;
    const std::pair<const char*, std::function<int()>> calls[] = {
        {"LARK_CMS_MakeSignedData", [&] { return LARK_CMS_MakeSignedData(handle, 0, none, none, none, nullptr, out); }},
        {"LARK_CMS_SignData", [&] { return LARK_CMS_SignData(handle, 0, none, none, none, nullptr, out); }},
        {"LARK_CMS_MakeSignedDataWithAddSigner",
         [&] { return LARK_CMS_MakeSignedDataWithAddSigner(handle, 0, none, none, none, nullptr, out); }},
        {"LARK_CMS_AddSigner", [&] { return LARK_CMS_AddSigner(handle, 0, none, none, none, nullptr, out); }},
        {"LARK_CMS_ProcessSignedData", [&] { return LARK_CMS_ProcessSignedData(handle, 0, none, out, &count); }},
        {"LARK_CMS_VerifyData", [&] { return LARK_CMS_VerifyData(handle, 0, none, out, &count); }},
        {"LARK_CMS_MakeEnvelopedData", [&] { return LARK_CMS_MakeEnvelopedData(handle, 0, none, none, 0, out); }},
        {"LARK_CMS_EncryptData", [&] { return LARK_CMS_EncryptData(handle, 0, none, none, 0, out); }},
        {"LARK_CMS_MakeEnvelopedDataWithMultiRecipients",
         [&] { return LARK_CMS_MakeEnvelopedDataWithMultiRecipients(handle, 0, none, none, 0, out); }},
        {"LARK_CMS_EncryptDataWithMultiReps",
         [&] { return LARK_CMS_EncryptDataWithMultiReps(handle, 0, none, none, 0, out); }},
        {"LARK_CMS_ProcessEnvelopedData", [&] { return LARK_CMS_ProcessEnvelopedData(handle, none, none, none, out); }},
        {"LARK_CMS_DecryptData", [&] { return LARK_CMS_DecryptData(handle, none, none, none, out); }},
        {"LARK_CMS_MakeSignedAndEnvData",
         [&] { return LARK_CMS_MakeSignedAndEnvData(handle, 0, none, none, none, none, 0, out); }},
        {"LARK_CMS_SignAndEncData", [&] { return LARK_CMS_SignAndEncData(handle, 0, none, none, none, none, 0, out); }},
        {"LARK_CMS_ProcessSignedAndEnvData",
         [&] { return LARK_CMS_ProcessSignedAndEnvData(handle, 0, none, none, none, out, out); }},
        {"LARK_CMS_VerifyAndDecData", [&] { return LARK_CMS_VerifyAndDecData(handle, 0, none, none, none, out, out); }},
    };
    for (const auto& [name, call] : calls) {
        EXPECT_EQ(call(), LARK_ERR_BAD_ARGUMENT) << name;
        EXPECT_THAT(handle.error(), ::testing::StartsWith(std::string("[") + name + "] "));
    }
}

TEST(BinStr, SetDataCopiesBeforeItFrees) {
    LarkBinStr bytes;
    ASSERT_EQ(LARK_BINSTR_Create(&bytes), LARK_OK);
    ASSERT_EQ(LARK_BINSTR_SetData(ByteView("abcdef").data(), 6, &bytes), LARK_OK);
    ASSERT_EQ(LARK_BINSTR_SetData(bytes.data + 2, 3, &bytes), LARK_OK);
    EXPECT_EQ(LARK_BINSTR_SetData(bytes.data, -1, &bytes), LARK_ERR_BAD_ARGUMENT);
    EXPECT_STREQ(reinterpret_cast<char*>(bytes.data), "cde");
    EXPECT_EQ(LARK_BINSTR_SetData(nullptr, 3, &bytes), LARK_OK);
    EXPECT_EQ(bytes.data, nullptr);
    EXPECT_EQ(LARK_BINSTR_Delete(&bytes), LARK_OK);
}

TEST(Log, ByteForByte) {
    const Handle handle("DEBUG");
    Out out;
    LARK_PEM_Encode(handle, 6, In(std::string(66, 'J')), out);
    ApiCall(*handle, "F").exam().dumpPublic("Nothing", {});
    ApiCall(*handle, "F").exam().dumpPublic("Public", ByteString(std::string(66, 'J')));
    processLog(LogLevel::Exam, "G").dumpPublic("Nothing", {});

    std::string dumpLine = "    ";
    for (int i = 0; i < 64; ++i) dumpLine += "4A";
    const std::string lines[] = {
        std::string(78, '-'),
        "                Larkspur V3.4.2.19, ZEPHLib V3.2.0.17",
        std::string(78, '-'),
        "[DEBUG][LarkApi.cpp][LARK_API_Init] << START...",
        "[INFO][LarkApi.cpp][LARK_API_Init] WorkDir = " + handle.workDir.path(),
        "[DEBUG][LarkApi.cpp][LARK_API_Init] FINISH... >>",
        "[DEBUG][LarkApi_Encoding.cpp][LARK_PEM_Encode] << START...",
        "[INFO][LarkApi_Encoding.cpp][LARK_PEM_Encode] (IN) Data (66)",
        "[ERROR][LarkApi_Encoding.cpp][LARK_PEM_Encode][6009] [LARK_PEM_Encode] 지원되지 않는 데이터 종류입니다.",
        "[INFO][FrameTest.cpp][F][6009] Nothing = EMPTY",
        "[INFO][FrameTest.cpp][F][6009] Public (66)",
        dumpLine,
        "    4A4A",
        "[EXAM][FrameTest.cpp][G] Nothing (0)",
        "",
    };
    std::string expected;
    for (const std::string& line : lines) expected += line + '\n';
    EXPECT_EQ(stableLog(handle), expected);
}

TEST(Log, Levels) {
    const std::pair<const char*, const char*> cases[] = {{"DEBUG", "DIWEFX"}, {"INFOS", "IWEFX"}, {"WARN", "WEF"},
                                                         {"ERROR", "EF"},     {"FATAL", "F"},     {"EXAM", "X"},
                                                         {"info", ""}};
    const std::pair<LogLevel, char> levels[] = {{LogLevel::Debug, 'D'}, {LogLevel::Info, 'I'},  {LogLevel::Warn, 'W'},
                                                {LogLevel::Error, 'E'}, {LogLevel::Fatal, 'F'}, {LogLevel::Exam, 'X'}};
    for (const auto& [keyword, expected] : cases) {
        const Handle handle(keyword);
        std::string written;
        for (const auto& [level, letter] : levels) {
            ApiCall(*handle, "F").log(level).print("<%c>", letter);
            if (handle.log().ends_with(std::string{'<', letter, '>', '\n'})) written += letter;
        }
        EXPECT_EQ(written, expected) << keyword;
        EXPECT_EQ(handle.log().ends_with("-\n<X>\n"), written == "X") << "EXAM alone has no prefixes";
    }
}

TEST(Log, FollowsTheSwitchFile) {
    const Handle handle("INFO");
    const TempDir elsewhere;
    handle.workDir.put("_LARK_DO_LOG", "[LOG_INFO]\nLOG_TYPE=FILE\nLOG_PATH=" + elsewhere.path());
    LARK_API_SetAPIMode(handle, 1);
    ASSERT_EQ(elsewhere.files().size(), 1U);
    EXPECT_TRUE(std::regex_match(elsewhere.files()[0], std::regex(R"(lark_\d{8}\.log)")));

    platform::removeFile(handle.workDir.path("_LARK_DO_LOG").c_str());
    LARK_API_SetAPIMode(handle, 2);
    EXPECT_THAT(handle.log(), Not(HasSubstr("Mode")));
    EXPECT_EQ(elsewhere.get(elsewhere.files()[0]).find("Mode = 2"), -1);

    const Handle silent;  // it does not so much as look for the file again
    silent.workDir.put("_LARK_DO_LOG", "[LOG_INFO]\nLOG_TYPE=FILE\nLOG_LEVEL=DEBUG");
    EXPECT_FALSE(ApiCall(*silent, "F").log(LogLevel::Fatal));
}

TEST(Log, SettingsCountWithoutTheBlanksAndTheCrThatEndTheirLines) {
#ifdef _WIN32
    GTEST_SKIP() << "the system's C++ library, which reads the log here, stops at MAX_PATH";
#endif
    const TempDir elsewhere;
    // A LOG_PATH of exactly 255 octets, the most that it takes.
    const std::string longest = elsewhere.path() + '/' + std::string(254 - elsewhere.path().size(), 'd');
    ASSERT_EQ(longest.size(), 255U);
    const struct {
        const char* name;
        std::string lines;
    } rows[] = {
        {"LF", "LOG_TYPE = FILE\nLOG_LEVEL = DEBUG\nLOG_PATH = " + longest + "\n"},
        {"CRLF", "LOG_TYPE = FILE\r\nLOG_LEVEL = DEBUG\r\nLOG_PATH = " + longest + "\r\n"},
        {"blanks", "LOG_TYPE = FILE  \t\nLOG_LEVEL = DEBUG \t \r\nLOG_PATH = " + longest + " \t \r\n"},
        {"no end", "LOG_TYPE=FILE \nLOG_LEVEL=DEBUG \nLOG_PATH=" + longest + "  "},
    };
    for (const auto& row : rows) {
        const TempDir workDir;
        workDir.put("_LARK_DO_LOG", "[LOG_INFO]\n" + row.lines);
        LarkApiContext* ctx = nullptr;
        ASSERT_EQ(LARK_API_Init(&ctx, workDir.path().c_str()), LARK_OK);
        LARK_API_SetAPIMode(ctx, 1);
        LARK_API_Finish(&ctx);
        setProcessLog(0, "");
        std::string logged;
        for (const std::string& name : listFiles(longest)) logged += readFile(longest + '/' + name).text();
        EXPECT_THAT(logged, HasSubstr("(IN) Mode = 1")) << row.name;
        std::filesystem::remove_all(longest);
    }
}

TEST(Log, AHandleWithoutASwitchWritesToNoOtherHandlesLog) {
    const Identity& bob = TestPki::bob();
    const auto sign = [&](LarkApiContext* ctx) {
        Out message;
        ASSERT_EQ(LARK_CMS_MakeSignedData(ctx, 0, In(bob.certificate), In(bob.key), In("text"), nullptr, message),
                  LARK_OK);
    };
    const TempDir logged;
    logged.put("_LARK_DO_LOG", "[LOG_INFO]\nLOG_TYPE=FILE\nLOG_LEVEL=DEBUG\n");
    const auto log = [&] {
        std::string text;
        for (const std::string& name : logged.files()) {
            if (name.ends_with(".log")) text += logged.get(name).text();
        }
        return text;
    };
    LarkApiContext* logging = nullptr;
    ASSERT_EQ(LARK_API_Init(&logging, logged.path().c_str()), LARK_OK);
    sign(logging);
    ASSERT_THAT(log(), HasSubstr("(SignedData) 생성")) << "the processing classes log for their handle";
    const Handle silent;
    for (const bool finished : {false, true}) {
        if (finished) {
            ASSERT_EQ(LARK_API_Finish(&logging), LARK_OK);
        }
        const std::string before = log();
        sign(silent);
        EXPECT_EQ(log(), before) << (finished ? "after the logging handle finished" : "beside the logging handle");
    }
    setProcessLog(0, "");
}

TEST(Encoding, Exports) {
    const Handle handle("DEBUG");
    Out out;
    ASSERT_EQ(LARK_BASE64_Encode(handle, In("foob"), out), LARK_OK);
    EXPECT_EQ(out, "Zm9vYg==");
    ASSERT_EQ(LARK_BASE64_Decode(handle, out, out), LARK_OK);
    EXPECT_EQ(out, "foob");
    EXPECT_EQ(LARK_BASE64_Decode(handle, In("Zm9v\r\nYg==\r\n"), out), LARK_ERR_BASE64_DECODE);
    EXPECT_EQ(out, "foob");
    ASSERT_EQ(LARK_PEM_Encode(handle, LARK_PEM_CRL, out, out), LARK_OK);
    EXPECT_EQ(out, "-----BEGIN X509 CRL-----\r\nZm9vYg==\r\n-----END X509 CRL-----");
    ASSERT_EQ(LARK_PEM_Decode(handle, out, out), LARK_OK);
    // Bytes that are no certificate or CRL are logged by their length, a PEM text by its label too.
    EXPECT_FALSE(handle.logShows("foob"));
    EXPECT_THAT(handle.log(), testing::HasSubstr("(IN) PemData (58)\n"));
    EXPECT_THAT(handle.log(), testing::HasSubstr("(IN) PemData Label = X509 CRL\n"));
    for (const char* text : {"-----BEGIN X", "-----BEGIN X-----\nZm9v\n", "-----BEGIN X-----\nZm9v\n-----END Y-----",
                             "----------------------------------------------------------------", "not Base64",
                             "-----BEGIN X-----\r\n-----END X-----", "\r\n", " "}) {
        EXPECT_EQ(LARK_PEM_Decode(handle, In(text), out), LARK_ERR_PEM_DECODE) << text;
        EXPECT_EQ(out, "foob") << "left as it was";
    }

    ASSERT_EQ(LARK_PEM_Decode(handle, In("-----BEGIN PRIVATE KEY-----\nc2VjcmV0\n-----END PRIVATE KEY-----"), out),
              LARK_OK);
    EXPECT_EQ(out, "secret");
    EXPECT_FALSE(handle.logShows("secret") || handle.logShows("c2VjcmV0"));
    EXPECT_THAT(handle.log(), HasSubstr("(OUT) Data (6)\n"));
}

}  // namespace
}  // namespace Halyard::test
