#include "LarkApi/ApiCall.h"
#include "Util/Format.h"
#include "Util/WholeFile.h"
#include "lark/unsupported.h"

using namespace Halyard;

namespace {

/// The whole of an export that reads no argument. It reports under the name of its caller.
int unsupported(LarkApiContext* ctx, Site site = {}) {
    return runExport(
        ctx, site.function, [&](ApiCall& call) { return call.fail(LARK_ERR_NOT_SUPPORTED, {}, site); }, site);
}

}  // namespace

int LARK_CERT_Verify2(LarkApiContext* ctx) {
    return unsupported(ctx);
}

int LARK_OCSP_CheckCertStatus(LarkApiContext* ctx) {
    return unsupported(ctx);
}

int LARK_OCSP_MakeOCSPReq(LarkApiContext* ctx) {
    return unsupported(ctx);
}

int LARK_OCSP_SendAndRecv(LarkApiContext* ctx) {
    return unsupported(ctx);
}

int LARK_OCSP_VerifyResMsg(LarkApiContext* ctx) {
    return unsupported(ctx);
}

int LARK_UNI_VerifySignData(LarkApiContext* ctx) {
    return unsupported(ctx);
}

int LARK_UNI_DecryptEnvData(LarkApiContext* ctx) {
    return unsupported(ctx);
}

int LARK_WPKI_SignData(LarkApiContext* ctx) {
    return unsupported(ctx);
}

int LARK_WPKI_VerifyData(LarkApiContext* ctx) {
    return unsupported(ctx);
}

int LARK_WPKI_EncryptData(LarkApiContext* ctx) {
    return unsupported(ctx);
}

int LARK_WPKI_DecryptData(LarkApiContext* ctx) {
    return unsupported(ctx);
}

int LARK_WPKI_VerifyCert(LarkApiContext* ctx) {
    return unsupported(ctx);
}

int LARK_MEDIA_WINS_WriteCertAndPriKey(LarkApiContext* ctx) {
    return unsupported(ctx);
}

int LARK_MEDIA_WINS_WriteCert(LarkApiContext* ctx) {
    return unsupported(ctx);
}

int LARK_MEDIA_WINS_GetCertCnt(LarkApiContext* ctx) {
    return unsupported(ctx);
}

int LARK_MEDIA_WINS_GetCertDN(LarkApiContext* ctx) {
    return unsupported(ctx);
}

int LARK_MEDIA_WINS_ReadCert(LarkApiContext* ctx) {
    return unsupported(ctx);
}

int LARK_MEDIA_WINS_ReadPriKey(LarkApiContext* ctx) {
    return unsupported(ctx);
}

int LARK_MEDIA_WINS_ReadCaPubs(LarkApiContext* ctx) {
    return unsupported(ctx);
}

int LARK_CRYPT_GenSharedKey(LarkApiContext* ctx) {
    return unsupported(ctx);
}

int LARK_TSP_TimeStampFile(LarkApiContext* ctx) {
    return unsupported(ctx);
}

int LARK_TSP_VerifyToken2(LarkApiContext* ctx) {
    return unsupported(ctx);
}

int LARK_CRYPT_EncryptFile(LarkApiContext* ctx) {
    return unsupported(ctx);
}

int LARK_CRYPT_DecryptFile(LarkApiContext* ctx) {
    return unsupported(ctx);
}

int LARK_CRYPT_HashFile(LarkApiContext* ctx) {
    return unsupported(ctx);
}

int LARK_CRYPT_GenMACFile(LarkApiContext* ctx) {
    return unsupported(ctx);
}

int LARK_CRYPT_VerifyMACFile(LarkApiContext* ctx) {
    return unsupported(ctx);
}

int LARK_CMS_ProcessSignedData_File2(LarkApiContext* ctx) {
    return unsupported(ctx);
}

int LARK_CMS_VerifyFile_WithContent2(LarkApiContext* ctx) {
    return unsupported(ctx);
}

int LARK_CMS_MakeSignedData_File(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused, LarkUnused, LarkUnused) {
    return unsupported(ctx);
}

int LARK_CMS_SignFile(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused, LarkUnused, LarkUnused) {
    return LARK_CMS_MakeSignedData_File(ctx, nullptr, nullptr, nullptr, nullptr, nullptr);
}

int LARK_CMS_MakeSignedData_WithContent_File(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused, LarkUnused,
                                             LarkUnused) {
    return unsupported(ctx);
}

int LARK_CMS_SignFile_WithContent(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused, LarkUnused, LarkUnused) {
    return LARK_CMS_MakeSignedData_WithContent_File(ctx, nullptr, nullptr, nullptr, nullptr, nullptr);
}

int LARK_CMS_ProcessSignedData_File(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused, LarkUnused) {
    return unsupported(ctx);
}

int LARK_CMS_VerifyFile(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused, LarkUnused) {
    return LARK_CMS_ProcessSignedData_File(ctx, nullptr, nullptr, nullptr, nullptr);
}

int LARK_CMS_ProcessSignedData_WithContent_File(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused, LarkUnused) {
    return unsupported(ctx);
}

int LARK_CMS_VerifyFile_WithContent(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused, LarkUnused) {
    return LARK_CMS_ProcessSignedData_WithContent_File(ctx, nullptr, nullptr, nullptr, nullptr);
}

int LARK_CMS_MakeEnvelopedData_File(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused, LarkUnused, LarkUnused) {
    return unsupported(ctx);
}

int LARK_CMS_EncryptFile(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused, LarkUnused, LarkUnused) {
    return LARK_CMS_MakeEnvelopedData_File(ctx, nullptr, nullptr, nullptr, nullptr, nullptr);
}

int LARK_CMS_MakeEnvelopedData_WithContent_File(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused, LarkUnused) {
    return unsupported(ctx);
}

int LARK_CMS_EncryptFile_WithContent(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused, LarkUnused) {
    return LARK_CMS_MakeEnvelopedData_WithContent_File(ctx, nullptr, nullptr, nullptr, nullptr);
}

int LARK_CMS_ProcessEnvelopedData_File(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused, LarkUnused,
                                       LarkUnused) {
    return unsupported(ctx);
}

int LARK_CMS_DecryptFile(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused, LarkUnused, LarkUnused) {
    return LARK_CMS_ProcessEnvelopedData_File(ctx, nullptr, nullptr, nullptr, nullptr, nullptr);
}

int LARK_CMS_ProcessEnvelopedData_WithContent_File(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused,
                                                   LarkUnused) {
    return unsupported(ctx);
}

int LARK_CMS_DecryptFile_WithContent(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused, LarkUnused) {
    return LARK_CMS_ProcessEnvelopedData_WithContent_File(ctx, nullptr, nullptr, nullptr, nullptr);
}

int LARK_CRYPT_SignFile(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused, LarkUnused,
                        const char* pszSignatureFilePath) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(pszSignatureFilePath)) {
            return call.badArgument("서명 데이터를 저장할 경로 (pszSignatureFilePath)를 지정해 주세요.");
        }
        call.info().print("(IN) SignFilePath = %s", pszSignatureFilePath);
        return call.fail(LARK_ERR_NOT_SUPPORTED);
    });
}

int LARK_CRYPT_SignFile2(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused, LarkUnused, LarkBinStr* pSignature) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (!pSignature) return call.nullPointer("pSignature");
        return call.fail(LARK_ERR_NOT_SUPPORTED);
    });
}

int LARK_CRYPT_VerifyFile(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused, const char* pszSignatureFilePath) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(pszSignatureFilePath)) return call.badArgument("검증할 서명 메시지 파일 위치를 지정해 주세요.");
        call.info().print("(IN) SignatureFilePath = %s", pszSignatureFilePath);

        ByteString signature;
        if (readWholeFile(pszSignatureFilePath, signature) != 0) {
            return call.fail(LARK_ERR_FILE_READ, formatText(msg::kFileReadFormat, pszSignatureFilePath));
        }
        return call.fail(LARK_ERR_NOT_SUPPORTED);
    });
}

int LARK_CRYPT_VerifyFile2(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused, const LarkBinStr* pSignature) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(pSignature)) return call.badArgument(msg::kNeedSignature);
        return call.fail(LARK_ERR_NOT_SUPPORTED);
    });
}
