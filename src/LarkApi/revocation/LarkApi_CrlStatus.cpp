/*
 * Answers through the exported API whether a certificate is revoked according to its CRL.
 * LARK_CERT_CheckStatByCRL checks its arguments, has findIssuer establish the issuer, and passes
 * both certificates with the distribution points to checkRevocationByCRL. A revoked certificate is
 * a successful answer: the call returns LARK_OK and tells the outcome in RevReason and
 * RevocationDate.
 */
#include <algorithm>

#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/revocation/CrlCheck.h"
#include "LarkApi/verify/PathBuilder.h"
#include "NvProcess/cert/PCertUtil.h"
#include "NvProcess/keys/PPublicKey.h"
#include "NvProcess/path/PRFC3280_PathValidation.h"

using namespace Halyard;

namespace {

// Codes without a case of their own become LARK_REVOKED_OTHER, for example 2 (cACompromise).
int apiReasonOf(int reasonCode) {
    switch (reasonCode) {
        case 0: return LARK_REVOKED_UNSPECIFIED;
        case 1: return LARK_REVOKED_KEY_COMPROMISE;
        case 3: return LARK_REVOKED_AFFILIATION_CHANGED;
        case 4: return LARK_REVOKED_SUPERSEDED;
        case 5: return LARK_REVOKED_CESSATION_OF_OPERATION;
        case 6: return LARK_REVOKED_ON_HOLD;
        case 9: return LARK_REVOKED_PRIVILEGE_WITHDRAWN;
        default: return LARK_REVOKED_OTHER;
    }
}

/// The certificate whose key signed `cert`. A cache that does not have it is passed over for the directory.
int findIssuer(ApiCall& call, ByteView cert, ByteString& issuer, Caches caches = Caches::Use) {
    CaList list;
    if (const int status = buildCertPath(call, LARK_CERT_TYPE_SIGNING, cert, list, caches)) return status;
    PRFC3280_PathValidation path;
    PPublicKey key;
    const bool isComposed = composePath(cert, list, path);
    if (isComposed) {
        // The issuer is the last certificate but one: index 1 of a path of three. A path of one
        // has no such place, so max turns -1 into 0 and the certificate is tried as its own
        // issuer.
        issuer = path.getCert(std::max(path.certCount() - 2, 0));
        // The key has to prove itself before the path is kept. `issuer` may hold a rejected
        // candidate after a failure, so it counts only with LARK_OK.
        if (key.isIssuerCert(PublicKeySource::certificate(issuer), cert) == 0) {
            keepPath(call.ctx, list, path);
            return LARK_OK;
        }
    }
    if (list.source == CaList::Source::MemoryCache) forgetPath(call.ctx, list);
    // The second round bypasses the caches, so its list is not a cached one and the recursion ends
    // there.
    if (list.isCached()) return findIssuer(call, cert, issuer, Caches::Bypass);
    return call.failCore(LARK_ERR_PATH_BUILD, isComposed ? Cause(key) : Cause(path));
}

}  // namespace

int LARK_CERT_CheckStatByCRL(LarkApiContext* ctx, const LarkBinStr* Cert, char* RevocationDate, int* RevReason) {
    return runExport(ctx, __func__, [&](ApiCall& call) -> int {
        if (isAbsent(Cert)) return call.badArgument("상태를 확인할 인증서를 지정해 주세요.");
        if (!RevocationDate) return call.nullPointer("RevocationDate");
        if (!RevReason) return call.nullPointer("RevReason");
        const ByteView cert = view(Cert);
        logData(call.info(), "(IN) Cert", cert);
        *RevReason = LARK_NOT_REVOKED;

        ByteString issuer;
        if (const int status = findIssuer(call, cert, issuer)) return status;
        PCertUtil reader;
        if (reader.parseCertificate(cert) != 0) return call.failCore(LARK_ERR_BAD_CERT, reader);
        const ByteView points = reader.getCRLDistributionPoints();
        if (reader.status() != 0) return call.failCore(LARK_ERR_BAD_CERT, reader);

        // Java bindings mark the buffer, and must not get their mark back as a date.
        constexpr char kJavaMark[] = "java";
        // The comparison takes in the closing zero, so "java" matches and "javax" does not. The
        // buffer is thus read before it is written, and has to hold a string on entry.
        constexpr size_t kMarkSize = 8;
        if (std::strncmp(RevocationDate, kJavaMark, sizeof kJavaMark) == 0) fillText(RevocationDate, kMarkSize, {});

        Revocation revocation;
        // A listed certificate also comes back as a failure status; the date in `revocation` tells
        // it from a real failure.
        const int status = checkRevocationByCRL(call, ListKind::Crl, points, {cert, issuer}, &revocation);
        if (status == LARK_OK) return LARK_OK;
        // The same statuses tell of the issuer of an indirect CRL, and then there is no date.
        if (revocation.date.empty()) return call.fail(status, Message::escaped(ByteString(ctx->pszLastMsg)));

        *RevReason = apiReasonOf(revocation.reasonCode);
        fillText(RevocationDate, LARK_REVOCATION_DATE_SIZE, revocation.date);
        call.info().print("changeTimeFormat %s >> %s", revocation.date.c_str(), RevocationDate);
        call.info().print("(OUT) RevocationDate = %s, RevReason = %d", RevocationDate, *RevReason);
        return LARK_OK;
    });
}
