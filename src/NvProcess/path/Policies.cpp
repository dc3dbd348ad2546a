// How the extensions of a certificate feed the policy tree.

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/x509/extensions/RCertificatePolicies.h"
#include "ASN1Pkix/x509/extensions/RPolicyInformation.h"
#include "ASN1Pkix/x509/extensions/RPolicyMappings.h"
#include "NvProcess/path/PRFC3280_PathValidation.h"
#include "NvProcess/path/PathTrace.h"
#include "Util/Format.h"

namespace Halyard {

// RFC 3280, 6.1.3 (d). An extension without policies leaves the new depth empty, as if it were absent.
int PRFC3280_PathValidation::processCertPolicies() {
    enter();
    traceStep("  +- 인증서 정책 처리");
    RCertificatePolicies policies;
    if (policies.fromASN1Object(current().m_certPolicies, Copy::No) != 0) return fail(1, "certPolicies", policies);

    // Once the counter is 0, anyPolicy still counts in a self-issued certificate that is not the
    // last one, as such certificates do not use up the counters either.
    const bool honoursAnyPolicy = inhibit_anyPolicy > 0 || (!isLast() && current().isSelfIssued());
    const LogLine line = processLog(LogLevel::Info);
    std::string trace;
    // Called once per certificate and before its first policy; a second call would make the fresh
    // leaves parents again.
    m_pValid_policy_tree.openDepth();
    for (int index = 0; index < policies.count(); ++index) {
        RPolicyInformation information;
        if (information.fromASN1Object(policies[index], Copy::No) != 0) return fail(2, "policyInfo", information);
        const std::string policy(information.getPolicyIdentifier().text());
        if (information.status() != 0) return fail(3, "policyInfo", information);

        if (line) trace += (index == 0 ? "   +- 정책 노드 생성 : " : ", ") + policy;
        // The identifier is already in the trace, but the tree does not see it. The root
        // certificate's own policy is not affected by this test and keeps working as a wildcard.
        if (policy == oid::kAnyPolicy && !honoursAnyPolicy) continue;
        if (m_pValid_policy_tree.addPolicy(policy) != 0) {
            return fail(index == 0 ? 4 : 5, "m_pValid_policy_tree", m_pValid_policy_tree);
        }
    }
    line.print("%s", trace.c_str());
    // Just a log line: parents without children drop out because the tree is read from its leaves.
    traceStep("   +- 자식 노드가 없는 부모 노드 삭제 ...");
    return 0;
}

// 6.1.4 (a) and (b)
int PRFC3280_PathValidation::validatePolicyMappings() {
    enter();
    RPolicyMappings mappings;
    if (mappings.fromASN1Object(current().m_policyMappings) != 0) return fail(1, "policyMappings", mappings);
    for (int index = 0; index < mappings.count(); ++index) {
        ByteString from;
        ByteString to;
        if (mappings.getPolicyMapping(index, from, to) != 0) return fail(2, "policyMappings", mappings);
        if (from.text() == oid::kAnyPolicy || to.text() == oid::kAnyPolicy) {
            return fail(
                3, "pPolicyMappings",
                formatText("The IssuerDomainPolicy(%s) or the subjectDomainPolicy(%s) is equal to anyPolicy(%s)",
                           from.c_str(), to.c_str(), oid::kAnyPolicy));
        }
        // The counter still has the value from before this certificate's own constraints, because
        // updatePolicyCounters runs later. A certificate that sets inhibitPolicyMapping to 0 can
        // thus still map policies itself. At 0 the mapped policy loses its leaves, and a repeated
        // pair finds nothing more to erase.
        if (policy_mapping == 0) {
            m_pValid_policy_tree.deleteThisPolicyNode(from.c_str());
        } else if (m_pValid_policy_tree.addPolicyByPolicyMappings(from.c_str(), to.c_str()) != 0) {
            return fail(4, "m_pValid_policy_tree", m_pValid_policy_tree);
        }
    }
    return 0;
}

}  // namespace Halyard
