#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "NvProcess/ProcessBase.h"

namespace Halyard {

/// The valid_policy_tree and the user-initial-policy-set of one validation (RFC 3280, 6.1). Policies are OID texts.
///
/// Nodes link to their parents and the tree is only ever read from its leaves, so a node that has lost its children is
/// pruned by that alone. A tree without leaves is NULL, and stays so.
///
/// Beyond the RFC, the root certificate's own policy is a wildcard like anyPolicy.
class PValidPolicyTree : public ProcessBase {
public:
    /// Mappings can multiply the leaves at every depth. What would add a node beyond this number fails with 3.
    static constexpr size_t kMaxNodes = 10'000;

    PValidPolicyTree();

    /// 2 for a text that is no identifier; even then the set no longer stands for any policy.
    int addPolicyToIPS(ByteView policy);
    void setRootPolicy(ByteView policy) { m_bsRootPolicy = policy.text(); }

    /// Starts on the policies of the next certificate: the leaves become parents, as yet without children.
    void openDepth();
    /// 6.1.3 (d), for one policy of the certificate.
    int addPolicy(const std::string& policy);
    /// 6.1.3 (e).
    void makeNull() { m_leaves.clear(); }
    /// 6.1.4 (b)(1), for one pair.
    int addPolicyByPolicyMappings(const std::string& issuerDomainPolicy, const std::string& subjectDomainPolicy);
    /// 6.1.4 (b)(2).
    void deleteThisPolicyNode(const std::string& issuerDomainPolicy) { m_leaves.erase(issuerDomainPolicy); }

    bool isNull() const { return m_leaves.empty(); }
    /// 6.1.5 (g): whether the intersection with the initial set is not NULL. anyPolicy in that set is no wildcard.
    bool intersectWithIPS() const;

private:
    using NodeIndex = size_t;

    struct Node {
        std::string validPolicy;
        NodeIndex parent;
    };

    /// The nodes of one depth that have the same valid_policy, and with it the same expected_policy_set.
    struct Peers {
        std::map<NodeIndex, NodeIndex> byParent;
        std::set<std::string> mappedTo;  ///< when empty, they expect their own policy
    };
    using Depth = std::map<std::string, Peers>;

    bool isWildcard(const std::string& policy) const;
    bool addLeaf(NodeIndex parent, const std::string& policy);
    bool addLeavesUnder(const std::string& expected, const std::string& policy);
    int failTooLarge();

    std::string m_bsRootPolicy;
    std::optional<std::set<std::string>> m_pIPS;

    std::vector<Node> m_nodes;  ///< the root first, and every parent before its children
    Depth m_leaves;
    Depth m_parents;
    /// For each policy that is expected, the keys of m_parents that expect it.
    std::map<std::string, std::vector<std::string>> m_expectedBy;
    std::set<std::string> m_policiesOfDepth;
};

}  // namespace Halyard
