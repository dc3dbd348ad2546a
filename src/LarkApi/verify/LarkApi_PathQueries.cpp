/*
 * Answers three questions: which path belongs to a certificate, which root it leads to, and
 * whether a root is on a trust list. Each export checks its arguments, runs its lookup and hands
 * the result over through ApiCall. The root query can also answer from the root kept in the
 * handle's verification state. The trust query reports an untrusted root as an answer and not as
 * an error.
 */
#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/StatusText.h"
#include "LarkApi/directory/IssuerRetrieval.h"
#include "LarkApi/verify/PathBuilder.h"
#include "LarkApi/verify/TrustList.h"
#include "LarkApi/verify/VerifyState.h"
#include "NvProcess/cert/PCertUtil2.h"
#include "NvProcess/cert/PPCaPubs.h"
#include "lark/util.h"

using namespace Halyard;

namespace {

// These two statuses mean that a list could be used and gave an answer; others mean that it
// decided nothing.
bool isVerdict(int status) {
    return status == LARK_OK || status == LARK_ERR_UNTRUSTED_ROOT;
}

/// The result of verifyCTL for the first list if that names the root or is the only one, else for the first of the
/// others that is sound, else for the last. An LDAP entry is read once for all of its lists.
int askTrustLists(ApiCall& call, ByteView trustedRoot, ByteView root) {
    TrustLists fetched;
    if (const int status = fetchCTL(call, trustedRoot, fetched)) return status;
    // Relies on fetchCTL giving at least one list whenever it succeeds.
    int result = verifyCTL(call, fetched.lists.front(), root, trustedRoot);
    // If the first list does not name the root, the second is unusable and the third names it, the
    // result is LARK_OK. If the second is sound but does not name it, the third is not asked.
    for (size_t index = 1; index < fetched.lists.size() && result != LARK_OK; ++index) {
        result = verifyCTL(call, fetched.lists[index], root, trustedRoot);
        if (isVerdict(result)) break;
    }
    return result;
}

}  // namespace

int LARK_UTIL_GetCertPath(LarkApiContext* ctx, const LarkBinStr* Cert, LarkBinStr* pPath) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(Cert)) return call.badArgument(msg::kNeedCert);
        if (!pPath) return call.nullPointer("pPath");
        logData(call.info(), "(IN) Cert", view(Cert));
        CaList list;
        if (const int status = buildCertPath(call, LARK_CERT_TYPE_ANY, view(Cert), list)) return status;
        return call.deliver(std::move(list.certs), pPath, "pPath", "(OUT) Path");
    });
}

int LARK_UTIL_GetRootCert(LarkApiContext* ctx, const LarkBinStr* Cert, LarkBinStr* pRootCert) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        const auto deliver = [&](ByteView root) {
            return call.deliver(root, pRootCert, "pRootCert", "(OUT) RootCert");
        };
        // Without a certificate the question is about the root that the handle already keeps; only
        // when there is none is the argument missed.
        if (view(Cert).empty()) {
            const ByteString& kept = ctx->pVerify->pRootCert;
            return kept.empty() ? call.badArgument(msg::kNeedCert) : deliver(kept);
        }
        logData(call.info(), "(IN) Cert", view(Cert));
        ByteString der;
        if (const int status = fetchIssuerCert(call, LARK_CERT_TYPE_ANY, view(Cert), der)) return status;
        PPCaPubs list;
        if (list.parseCaPubs(der) != 0) return call.failCore(LARK_ERR_BAD_CA_PUBS, list);
        // The first certificate in the list is taken as the root, so the order in which
        // fetchIssuerCert gives them matters.
        return deliver(list.getCert(0));
    });
}

int LARK_UTIL_IsTrustCert(LarkApiContext* ctx, const LarkBinStr* TrustCert, const LarkBinStr* RootCert,
                          unsigned char* pIsTrust) {
    return runExport(ctx, __func__, [&](ApiCall& call) -> int {
        if (isAbsent(TrustCert)) return call.badArgument(statusText(LARK_ERR_NO_TRUSTED_ROOTS));
        if (isAbsent(RootCert)) return call.badArgument("신뢰여부를 확인할 최상위 인증서를 지정하세요.");
        if (!pIsTrust) return call.nullPointer("pIsTrust");
        logData(call.info(), "(IN) TrustCert", view(TrustCert));
        logData(call.info(), "(IN) RootCert", view(RootCert));

        const int result = askTrustLists(call, view(TrustCert), view(RootCert));
        if (!isVerdict(result)) return result;
        // An untrusted root may have left an error on the handle, which must not remain beside a
        // result of LARK_OK. On any other failure pIsTrust is left unwritten.
        call.clearLastError();
        *pIsTrust = result == LARK_OK ? 1 : 0;
        return LARK_OK;
    });
}
