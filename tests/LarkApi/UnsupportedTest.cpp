/*
 * Calls exports that are present but not supported, and checks the status, the message and the log
 * that each one leaves. A table pairs a call with the name it must report, and one loop runs the
 * same checks over all of it. Some exports look at their arguments before they refuse, so their
 * rows come twice or more: once with enough given to reach the refusal, and again with the
 * argument or file that stops them earlier.
 */
#include <gmock/gmock.h>

#include <functional>
#include <string>

#include "support/Api.h"

namespace Halyard::test {
namespace {

using testing::HasSubstr;
using testing::Not;

using Call = std::function<int(LarkApiContext*)>;

// Deduces the parameter types from the function's own signature and passes a value-initialised
// argument for each, which is null for a pointer and zero for a number. Exports with different
// parameter lists thus fit the one Call type.
template <class... Arguments>
Call withNulls(int (*function)(LarkApiContext*, Arguments...)) {
    return [=](LarkApiContext* ctx) { return function(ctx, Arguments{}...); };
}

// The defaults describe the plain refusal, so a row needs a status and message of its own just
// where an argument or file check fails first.
struct Case {
    Call call;
    std::string reportsAs;
    int status = LARK_ERR_NOT_SUPPORTED;
    std::string message = "해당 기능을 지원하지 않습니다.";
};

TEST(Unsupported, EveryExportRefusesUnderItsName) {
    const TempDir folder;
    // An empty file is enough: it has to be readable, as the call is refused before its contents
    // could matter.
    const std::string present = folder.put("empty.sig", {});
    const std::string missing = folder.path("missing.sig");
    Out signature;
    // The output path is the one argument that is checked before the refusal. It names a file that
    // does not exist, so the check after the loop can tell that nothing was written.
    const auto signFile = [&](auto* ctx) { return LARK_CRYPT_SignFile(ctx, {}, {}, {}, {}, missing.c_str()); };
    const auto signFile2 = [&](auto* ctx) { return LARK_CRYPT_SignFile2(ctx, {}, {}, {}, {}, signature); };
    const auto verifyFile = [](const std::string& path) {
        // Captures the path by value, because the returned callable outlives the reference, which
        // may be to a temporary string as in verifyFile("").
        return [path](auto* ctx) { return LARK_CRYPT_VerifyFile(ctx, {}, {}, {}, path.c_str()); };
    };
    const auto verifyFile2 = [](auto* ctx) { return LARK_CRYPT_VerifyFile2(ctx, {}, {}, {}, In("x")); };

    // Some exports are a second name for another and report the other's: LARK_CMS_SignFile appears
    // as LARK_CMS_MakeSignedData_File. For LARK_CRYPT_VerifyFile the rows show the order of its
    // checks: an empty path is a bad argument, a missing file a read failure, and a readable file
    // gets as far as the refusal.
    const Case cases[] = {
        {LARK_CERT_Verify2, "LARK_CERT_Verify2"},
        {LARK_OCSP_CheckCertStatus, "LARK_OCSP_CheckCertStatus"},
        {LARK_OCSP_MakeOCSPReq, "LARK_OCSP_MakeOCSPReq"},
        {LARK_OCSP_SendAndRecv, "LARK_OCSP_SendAndRecv"},
        {LARK_OCSP_VerifyResMsg, "LARK_OCSP_VerifyResMsg"},
        {LARK_UNI_VerifySignData, "LARK_UNI_VerifySignData"},
        {LARK_UNI_DecryptEnvData, "LARK_UNI_DecryptEnvData"},
        {LARK_WPKI_SignData, "LARK_WPKI_SignData"},
        {LARK_WPKI_VerifyData, "LARK_WPKI_VerifyData"},
        {LARK_WPKI_EncryptData, "LARK_WPKI_EncryptData"},
        {LARK_WPKI_DecryptData, "LARK_WPKI_DecryptData"},
        {LARK_WPKI_VerifyCert, "LARK_WPKI_VerifyCert"},
        {LARK_MEDIA_WINS_WriteCertAndPriKey, "LARK_MEDIA_WINS_WriteCertAndPriKey"},
        {LARK_MEDIA_WINS_WriteCert, "LARK_MEDIA_WINS_WriteCert"},
        {LARK_MEDIA_WINS_GetCertCnt, "LARK_MEDIA_WINS_GetCertCnt"},
        {LARK_MEDIA_WINS_GetCertDN, "LARK_MEDIA_WINS_GetCertDN"},
        {LARK_MEDIA_WINS_ReadCert, "LARK_MEDIA_WINS_ReadCert"},
        {LARK_MEDIA_WINS_ReadPriKey, "LARK_MEDIA_WINS_ReadPriKey"},
        {LARK_MEDIA_WINS_ReadCaPubs, "LARK_MEDIA_WINS_ReadCaPubs"},
        {LARK_CRYPT_GenSharedKey, "LARK_CRYPT_GenSharedKey"},
        {LARK_TSP_TimeStampFile, "LARK_TSP_TimeStampFile"},
        {LARK_TSP_VerifyToken2, "LARK_TSP_VerifyToken2"},
        {LARK_CRYPT_EncryptFile, "LARK_CRYPT_EncryptFile"},
        {LARK_CRYPT_DecryptFile, "LARK_CRYPT_DecryptFile"},
        {LARK_CRYPT_HashFile, "LARK_CRYPT_HashFile"},
        {LARK_CRYPT_GenMACFile, "LARK_CRYPT_GenMACFile"},
        {LARK_CRYPT_VerifyMACFile, "LARK_CRYPT_VerifyMACFile"},
        {LARK_CMS_ProcessSignedData_File2, "LARK_CMS_ProcessSignedData_File2"},
        {LARK_CMS_VerifyFile_WithContent2, "LARK_CMS_VerifyFile_WithContent2"},
        {withNulls(LARK_CMS_MakeSignedData_File), "LARK_CMS_MakeSignedData_File"},
        {withNulls(LARK_CMS_SignFile), "LARK_CMS_MakeSignedData_File"},
        {withNulls(LARK_CMS_MakeSignedData_WithContent_File), "LARK_CMS_MakeSignedData_WithContent_File"},
        {withNulls(LARK_CMS_SignFile_WithContent), "LARK_CMS_MakeSignedData_WithContent_File"},
        {withNulls(LARK_CMS_ProcessSignedData_File), "LARK_CMS_ProcessSignedData_File"},
        {withNulls(LARK_CMS_VerifyFile), "LARK_CMS_ProcessSignedData_File"},
        {withNulls(LARK_CMS_ProcessSignedData_WithContent_File), "LARK_CMS_ProcessSignedData_WithContent_File"},
        {withNulls(LARK_CMS_VerifyFile_WithContent), "LARK_CMS_ProcessSignedData_WithContent_File"},
        {withNulls(LARK_CMS_MakeEnvelopedData_File), "LARK_CMS_MakeEnvelopedData_File"},
        {withNulls(LARK_CMS_EncryptFile), "LARK_CMS_MakeEnvelopedData_File"},
        {withNulls(LARK_CMS_MakeEnvelopedData_WithContent_File), "LARK_CMS_MakeEnvelopedData_WithContent_File"},
        {withNulls(LARK_CMS_EncryptFile_WithContent), "LARK_CMS_MakeEnvelopedData_WithContent_File"},
        {withNulls(LARK_CMS_ProcessEnvelopedData_File), "LARK_CMS_ProcessEnvelopedData_File"},
        {withNulls(LARK_CMS_DecryptFile), "LARK_CMS_ProcessEnvelopedData_File"},
        {withNulls(LARK_CMS_ProcessEnvelopedData_WithContent_File), "LARK_CMS_ProcessEnvelopedData_WithContent_File"},
        {withNulls(LARK_CMS_DecryptFile_WithContent), "LARK_CMS_ProcessEnvelopedData_WithContent_File"},
        {signFile, "LARK_CRYPT_SignFile"},
        {signFile2, "LARK_CRYPT_SignFile2"},
        {verifyFile(present), "LARK_CRYPT_VerifyFile"},
        {verifyFile2, "LARK_CRYPT_VerifyFile2"},
        {verifyFile(missing), "LARK_CRYPT_VerifyFile", LARK_ERR_FILE_READ,
         '"' + missing + "\" 위치의 파일을 읽는데 실패하였습니다."},
        {verifyFile(""), "LARK_CRYPT_VerifyFile", LARK_ERR_BAD_ARGUMENT,
         "검증할 서명 메시지 파일 위치를 지정해 주세요."},
        {withNulls(LARK_CRYPT_VerifyFile2), "LARK_CRYPT_VerifyFile2", LARK_ERR_BAD_ARGUMENT, "서명값를 지정해 주세요."},
        {withNulls(LARK_CRYPT_SignFile), "LARK_CRYPT_SignFile", LARK_ERR_BAD_ARGUMENT,
         "서명 데이터를 저장할 경로 (pszSignatureFilePath)를 지정해 주세요."},
        {withNulls(LARK_CRYPT_SignFile2), "LARK_CRYPT_SignFile2", LARK_ERR_BAD_ARGUMENT,
         "pSignature의 포인터가 NULL입니다."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reportsAs);
        // Made anew for each row, so that the error and log read below belong to this call alone.
        const Handle handle("DEBUG");
        const std::string name = '[' + c.reportsAs + "] ";
        // The handle is checked before the arguments, so even the rows with a bad argument give
        // this status.
        EXPECT_EQ(c.call(nullptr), LARK_ERR_NULL_HANDLE);
        EXPECT_EQ(c.call(handle), c.status);
        EXPECT_EQ(handle.error(), name + c.message);

        const std::string log = handle.log();
        EXPECT_THAT(log, HasSubstr(name + "<< START..."));
        EXPECT_THAT(log, HasSubstr('[' + std::to_string(c.status) + "] " + name + c.message));
        // A refused call logs its start and its error, but must not log a finish as a successful
        // one would.
        EXPECT_THAT(log, Not(HasSubstr(name + "FINISH")));
    }
    EXPECT_FALSE(fileExists(missing));
    EXPECT_TRUE(signature.empty());
}

}  // namespace
}  // namespace Halyard::test
