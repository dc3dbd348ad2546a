/*
 * Fills the verify state of the handle, which path building, the revocation checks and the trust
 * list search read later. Settings stay in place between calls, so they must be made before the
 * verification they are to shape. Each export runs its body through runExport and reports a LARK_
 * status.
 */
#include "ASN1Pkix/x509/LoggedData.h"
#include "ASN1Pkix/x509/RCertificate.h"
#include "LarkApi/ApiCall.h"
#include "LarkApi/StatusText.h"
#include "LarkApi/TimeText.h"
#include "LarkApi/verify/VerifyState.h"
#include "NvProcess/cert/PCertUtil.h"
#include "NvProcess/cert/PPCaPubs.h"
#include "Util/Log.h"

using namespace Halyard;

int LARK_CERT_AddTrustedCert(LarkApiContext* ctx, const LarkBinStr* TrustedCert) {
    return runExport(ctx, __func__, [&](ApiCall& call) -> int {
        if (isAbsent(TrustedCert)) return call.badArgument(statusText(LARK_ERR_NO_TRUSTED_ROOTS));
        call.exam().print("- 신뢰하는 최상위 인증기관 인증서 지정하기");
        // Set ahead of parsing, so a certificate that is then rejected still leaves the flag set,
        // with nothing added to the list.
        ctx->pVerify->isTrustedListStarted = true;
        logData(call.info(), "(IN) TrustedCert", view(TrustedCert));

        PCertUtil cert;
        if (cert.parseCertificate(view(TrustedCert)) != 0)
            return call.failCore(LARK_ERR_BAD_CERT, derExpected(view(TrustedCert)), cert);
        if (const LogLine line = call.exam())
            line.print(" +- DN : %s", foreignText(cert.getSubjectDN().text()).c_str());
        // Duplicates are not filtered. findTrustByCTL asks the roots in this order and stops at
        // the first status other than LARK_ERR_UNTRUSTED_ROOT.
        ctx->pVerify->pTrustedCerts.emplace_back(view(TrustedCert));
        return LARK_OK;
    });
}

int LARK_CERT_SetCaPubs(LarkApiContext* ctx, const LarkBinStr* CaPubs) {
    return runExport(ctx, __func__, [&](ApiCall& call) -> int {
        if (isAbsent(CaPubs)) return call.badArgument(msg::kNeedCaPubs);
        logData(call.info(), "(IN) CaPubs", view(CaPubs));
        // A list of the wrong shape would only show when a path is built, as a path that cannot be found.
        PPCaPubs list;
        if (list.parseCaPubs(view(CaPubs)) != 0) return call.failCore(LARK_ERR_BAD_CA_PUBS, list);
        // Each element must decode before anything is stored, so one bad certificate rejects the
        // whole list and the previous one stays.
        for (const ByteView element : list.certs()) {
            RCertificate cert;
            if (cert.fromASN1Object(element, Copy::No) != 0) return call.failCore(LARK_ERR_BAD_CA_PUBS, cert);
        }
        // Replaces the earlier list instead of adding to it. While it is not empty, buildCertPath
        // uses it and skips both caches and the directory.
        ctx->pVerify->pCaPubs = view(CaPubs);
        return LARK_OK;
    });
}

int LARK_CERT_FreeCaPubs(LarkApiContext* ctx) {
    return runExport(ctx, __func__, [&](ApiCall&) -> int {
        // Empty means no caller list, which sends buildCertPath back to the caches and the
        // directory.
        ctx->pVerify->pCaPubs = ByteString();
        return LARK_OK;
    });
}

int LARK_CERT_SetVerifyEnv1(LarkApiContext* ctx, int Range, int CertCheck, unsigned char UseCache,
                            const char* OCSPUrl) {
    return runExport(ctx, __func__, [&](ApiCall& call) -> int {
        call.info().print("(IN) CertCheck = %d, Range = %d", CertCheck, Range);
        call.info().print("(IN) UseCache = %s", UseCache != 0 ? "true" : "false");
        // Stored before the refusals below, so it holds even when the call fails over Range or
        // OCSPUrl.
        ctx->pVerify->nCertCheck = CertCheck;
        if ((Range & LARK_RANGE_SERVER_ONLY) != 0) {
            return call.fail(LARK_ERR_NOT_SUPPORTED, "서버용 툴킷에서만 인증서 검증 범위를 지정할 수 있습니다.");
        }
        // Zero keeps the range set earlier.
        if (Range != 0) ctx->pVerify->nRange = Range;
        if (isAbsent(OCSPUrl)) return LARK_OK;
        call.info().print("(IN) OCSPUrl = %s", foreignText(OCSPUrl).c_str());
        return call.fail(LARK_ERR_NOT_SUPPORTED, "서버용 툴킷에서만 OCSP URL을 직접 지정할 수 있습니다.");
    });
}

int LARK_CERT_SetVerifyEnv2(LarkApiContext* ctx, const char* Time, const LarkBinStr* Arl, const LarkBinStr* Crl) {
    return runExport(ctx, __func__, [&](ApiCall& call) -> int {
        if (!isAbsent(Time)) {
            // Parsed into a local, so text that fails to parse leaves the earlier time untouched.
            i64 time = 0;
            if (const int status = parseTimeText(call, Time, time)) return status;
            ctx->pVerify->tVerifyTime = time;
            call.info().print("(IN) Time = %s, Setted = %d", Time, static_cast<int>(time));
        }
        // Empty lists count as not given. When a list is refused, a Time from the same call has
        // already been stored.
        if (view(Arl).empty() && view(Crl).empty()) return LARK_OK;
        return call.fail(LARK_ERR_NOT_SUPPORTED, "서버용 툴킷에서만 ARL, CRL을 지정할 수 있습니다.");
    });
}
