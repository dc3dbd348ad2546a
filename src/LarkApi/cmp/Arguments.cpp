#include "LarkApi/cmp/Arguments.h"

#include <algorithm>

#include "LarkApi/CertChecks.h"
#include "NvProcess/cert/PCertUtil2.h"
#include "NvProcess/cert/PPublicKeyUtil.h"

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

Receivers pairReceivers(const PairStrings<LarkBinStr>& strings) {
    return {{{strings.signCert, "pSignCert"}, {strings.signKey, "pSignPriKey"}},
            {{strings.kmCert, "pKMCert"}, {strings.kmKey, "pKMPriKey"}},
            false};
}

int refuseSharedOutputs(ApiCall& call, const std::vector<const LarkBinStr*>& outputs) {
    for (auto each = outputs.begin(); each != outputs.end(); ++each) {
        if (*each && std::find(std::next(each), outputs.end(), *each) != outputs.end()) {
            return call.badArgument("한 출력 인자를 두 곳에 지정할 수 없습니다.");
        }
    }
    return LARK_OK;
}

bool holdsOneKeyForTwo(const Credentials& credentials) {
    const auto signing = std::ranges::find_if(credentials, &Credential::isSign);
    const auto km = std::ranges::find_if(credentials, &Credential::isKm);
    if (signing == credentials.end() || km == credentials.end()) return false;
    PCertUtil2 signReader;
    PCertUtil2 kmReader;
    const ByteString signKey = signReader.getSubjectPublicKeyInfo(signing->cert);
    const ByteString kmKey = kmReader.getSubjectPublicKeyInfo(km->cert);
    return signReader.status() != 0 || kmReader.status() != 0 || isSamePublicKey(signKey, kmKey);
}

int refuseOneKeyForTwo(ApiCall& call, const Credentials& credentials) {
    if (!holdsOneKeyForTwo(credentials)) return LARK_OK;
    return call.badArgument("서명용과 키분배용 인증서가 같은 키의 것입니다.");
}

int deliverPairs(ApiCall& call, const Credentials& credentials, const PairStrings<LarkBinStr>& strings) {
    for (const Credential& credential : credentials) {
        if (credential.isOther()) return call.fail(LARK_ERR_CMP_SPECIAL_CERT);
        const bool isSign = credential.isSign();
        if (!(isSign ? strings.signCert : strings.kmCert)) return call.nullPointer(isSign ? "pSignCert" : "pKMCert");
        if (!(isSign ? strings.signKey : strings.kmKey)) return call.nullPointer(isSign ? "pSignPriKey" : "pKMPriKey");
    }
    for (const Credential& credential : credentials) {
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
