#include "NvProcess/cert/PPolicyConstraintsUtil.h"

#include "ASN1Pkix/x509/extensions/RPolicyConstraints.h"
#include "Util/Format.h"

namespace Halyard {

int PPolicyConstraintsUtil::parsePolicyConstraints(ByteView extnValue, ByteString& text) {
    enter();
    RPolicyConstraints constraints;
    if (constraints.fromWholeASN1Object(extnValue, Copy::No) != 0) return fail(1, "policyConstraints", constraints);

    text.clear();
    if (constraints.has(RPolicyConstraints::kHasRequireExplicitPolicy)) {
        text += formatText("허용되지 않는 정책이 허용되는 인증경로 길이 : %d\r\n",
                           constraints.m_requireExplicitPolicy.getIntValue());
    }
    if (constraints.has(RPolicyConstraints::kHasInhibitPolicyMapping)) {
        text += formatText("PolicyMapping이 허용되는 인증경로 길이 : %d\r\n",
                           constraints.m_inhibitPolicyMapping.getIntValue());
    }
    return 0;
}

}  // namespace Halyard
