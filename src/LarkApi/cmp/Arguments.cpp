#include "LarkApi/cmp/Arguments.h"

#include "LarkApi/CertChecks.h"

namespace Halyard {

int checkRegistration(ApiCall& call, Registration registration) {
    if (isAbsent(registration.refNum)) return call.badArgument("참조번호를 지정해 주세요.");
    return isAbsent(registration.authCode) ? call.badArgument("인가코드를 지정해 주세요.") : LARK_OK;
}

int readPairs(ApiCall& call, const PairStrings<const LarkBinStr>& strings, Credentials& credentials) {
    const auto read = [&](const char* type, const LarkBinStr* cert, const LarkBinStr* key, const char* needKey) -> int {
        if (view(cert).empty()) return LARK_OK;
        if (isAbsent(key)) return call.badArgument(needKey);
        credentials.push_back({ByteString(type), ByteString(view(cert)), ByteString(view(key))});
        return LARK_OK;
    };
    if (const int status = read(Credential::kSign, strings.signCert, strings.signKey, msg::kNeedSigningKey))
        return status;
    if (const int status = read(Credential::kKm, strings.kmCert, strings.kmKey, "키분배용 개인키를 지정해 주세요."))
        return status;
    return refuseForeignKeys(call, credentials);
}

int refuseForeignKeys(ApiCall& call, const Credentials& credentials) {
    for (const Credential& credential : credentials) {
        if (const int status = refuseForeignKey(call, credential.cert, credential.key)) return status;
    }
    return LARK_OK;
}

int deliverPairs(ApiCall& call, const Credentials& credentials, const PairStrings<LarkBinStr>& strings) {
    for (const Credential& credential : credentials) {
        if (credential.isOther()) return call.fail(LARK_ERR_CMP_SPECIAL_CERT);
        const bool isSign = credential.isSign();
        int status =
            call.deliver(credential.cert, isSign ? strings.signCert : strings.kmCert, isSign ? "pSignCert" : "pKMCert");
        if (status != LARK_OK) return status;
        status = call.deliver(credential.key, isSign ? strings.signKey : strings.kmKey,
                              isSign ? "pSignPriKey" : "pKMPriKey");
        if (status != LARK_OK) return status;
    }
    return LARK_OK;
}

}  // namespace Halyard
