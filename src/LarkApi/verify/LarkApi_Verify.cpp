/*
 * Turns the arguments of a verification into a VerifyRequest and passes it to
 * verifyCertificateChain, which decides the result. The handle's trusted list must have been
 * started before, and a handle set to the simple range is turned away. Credentials for signing
 * OCSP requests are added only on demand.
 */
#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/CertChecks.h"
#include "LarkApi/verify/PathBuilder.h"
#include "LarkApi/verify/Verification.h"
#include "LarkApi/verify/VerifyState.h"

using namespace Halyard;

namespace {

/// The simple verification of the server edition.
int simpleVerify(LarkApiContext* ctx) {
    return runExport(ctx, "LARK_CERT_SimpleVerify", [](ApiCall& call) { return call.fail(LARK_ERR_NOT_SUPPORTED); });
}

int takeRequester(ApiCall& call, const LarkBinStr* cert, const LarkBinStr* key, VerifyRequest& request) {
    if (isAbsent(cert)) return call.badArgument("OCSP 요청자의 인증서를 지정하세요.");
    if (isAbsent(key)) return call.badArgument("OCSP 요청자의 개인키를 지정하세요.");
    // The request only views the caller's buffers, which must stay in place until the verification
    // returns.
    request.requesterCert = view(cert);
    request.requesterKey = view(key);
    logData(call.info(), "(IN) MyCert", request.requesterCert);
    // Only the key's length goes to the log, not its octets.
    call.info().length("(IN) MyPriKey", request.requesterKey.size());
    return refuseForeignKey(call, request.requesterCert, request.requesterKey);
}

}  // namespace

int LARK_CERT_Verify(LarkApiContext* ctx, const LarkBinStr* Cert, int CertType, const char* CertPolicies,
                     unsigned char SignOcspReq, const LarkBinStr* MyCert, const LarkBinStr* MyPriKey) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(Cert)) return call.badArgument(msg::kNeedCertToVerify);
        if (!ctx->pVerify->isTrustedListStarted) return call.fail(LARK_ERR_NO_TRUSTED_ROOTS);
        // Decided before the certificate is logged or examined; this branch ends in
        // LARK_ERR_NOT_SUPPORTED under the export name LARK_CERT_SimpleVerify.
        if ((ctx->pVerify->nRange & LARK_RANGE_SIMPLE) != 0) return simpleVerify(ctx);
        call.info().print("(IN) CertType = %d", CertType);
        logData(call.info(), "(IN) Cert", view(Cert));
        call.info().print("(IN) CertPolicies = %s", isAbsent(CertPolicies) ? "NULL" : CertPolicies);

        // The type of a CRL issuer is the library's own: it would have the certificate read as a name.
        VerifyRequest request{view(Cert), CertType == kCertTypeCrlIssuer ? LARK_CERT_TYPE_ANY : CertType, CertPolicies};
        // Any value but 1 leaves the requester empty, and MyCert and MyPriKey are then ignored.
        if (SignOcspReq == 1) {
            if (const int status = takeRequester(call, MyCert, MyPriKey, request)) return status;
        }
        return verifyCertificateChain(call, request);
    });
}
