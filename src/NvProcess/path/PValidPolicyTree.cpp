/*
 * Grows a tree of certificate policies depth by depth and finally tells whether one of its
 * branches suits the initial policy set. openDepth turns the leaves into parents and notes which
 * policies they expect, addPolicy hangs new leaves below them, and addPolicyByPolicyMappings
 * changes what those leaves expect of the next depth. Nodes stay in one growing vector and are
 * linked by index, while m_leaves and m_parents hold just the two latest depths. A certificate
 * therefore needs openDepth first, then its policies, then its mappings.
 */
#include "NvProcess/path/PValidPolicyTree.h"

#include <utility>

#include "ASN1/ASN1ObjectIdentifier.h"
#include "ASN1Pkix/Oids.h"
#include "Util/Format.h"

namespace Halyard {

PValidPolicyTree::PValidPolicyTree() : ProcessBase("PValidPolicyTree") {
    // The root gets index 0 and names itself as parent, so walks over m_nodes have to start at
    // index 1.
    addLeaf(0, oid::kAnyPolicy);
}

int PValidPolicyTree::addPolicyToIPS(ByteView policy) {
    enter();
    // Created before the text is parsed: a malformed identifier still leaves a set behind, which
    // restricts the result instead of accepting every policy.
    if (!m_pIPS) m_pIPS.emplace();
    ASN1ObjectIdentifier identifier;
    if (identifier.setOID(policy) != 0) return fail(2, "policyID", identifier);
    m_pIPS->emplace(identifier.getOID().text());
    return 0;
}

void PValidPolicyTree::openDepth() {
    m_parents = std::exchange(m_leaves, {});
    m_policiesOfDepth.clear();
    m_expectedBy.clear();
    for (const auto& [policy, peers] : m_parents) {
        // Turns the mappings round: if A was mapped to B and C, both B and C lead to A, and A
        // itself is no longer expected.
        if (peers.mappedTo.empty()) m_expectedBy[policy].push_back(policy);
        for (const std::string& expected : peers.mappedTo) m_expectedBy[expected].push_back(policy);
    }
}

int PValidPolicyTree::addPolicy(const std::string& policy) {
    enter();
    if (!m_policiesOfDepth.insert(policy).second) return 0;
    // anyPolicy takes only what nobody else expects, or a mapped policy would pass under its unmapped name too.
    bool fits = addLeavesUnder(m_expectedBy.contains(policy) ? policy : oid::kAnyPolicy, policy) &&
                addLeavesUnder(m_bsRootPolicy, policy);
    // A wildcard in the certificate also continues each ordinary expected policy under its own
    // name. Pairs that already exist are filtered out by addLeaf.
    if (isWildcard(policy)) {
        for (const auto& [expected, parents] : m_expectedBy) {
            fits = fits && (isWildcard(expected) || addLeavesUnder(expected, expected));
        }
    }
    return fits ? 0 : failTooLarge();
}

int PValidPolicyTree::addPolicyByPolicyMappings(const std::string& issuerDomainPolicy,
                                                const std::string& subjectDomainPolicy) {
    enter();
    const auto known = m_leaves.find(issuerDomainPolicy);
    if (known == m_leaves.end() || known->second.byParent.empty()) {
        // RFC 5280, 6.1.4 (b) (1): only where no node of this depth has the policy that is mapped does a wildcard
        // stand for it, which now needs a node of its own beside it. A node of the policy takes the mapping alone.
        for (const std::string& wildcard : {std::string(oid::kAnyPolicy), m_bsRootPolicy}) {
            const auto wildcards = m_leaves.find(wildcard);
            if (wildcards == m_leaves.end()) continue;
            // The new leaf shares the wildcard's parent. Inserting into the std::map does not
            // disturb this loop, and the policy cannot be the wildcard itself, which would have
            // been found above.
            for (const auto& [parent, node] : wildcards->second.byParent) {
                if (!addLeaf(parent, issuerDomainPolicy)) return failTooLarge();
            }
        }
    }
    // Looked up again because the leaf may have just been created. Without a leaf or a wildcard
    // the mapping has no effect and still counts as success.
    const auto mapped = m_leaves.find(issuerDomainPolicy);
    if (mapped != m_leaves.end()) mapped->second.mappedTo.insert(subjectDomainPolicy);
    return 0;
}

// A branch is acceptable from the first node on that names a policy of the set and has only wildcards above it.
bool PValidPolicyTree::intersectWithIPS() const {
    if (!m_pIPS) return !isNull();

    struct Branch {
        bool isAllWildcards = true;
        bool isAcceptable = false;
    };
    std::vector<Branch> branches(m_nodes.size());
    // One pass suffices because parents precede their children. With the set {A}, a branch
    // anyPolicy, A, B is acceptable from A on; with {B} it is not, since A above B is no wildcard.
    for (NodeIndex index = 1; index < m_nodes.size(); ++index) {
        const Node& node = m_nodes[index];
        const Branch above = branches[node.parent];
        branches[index] = {above.isAllWildcards && isWildcard(node.validPolicy),
                           above.isAcceptable || (above.isAllWildcards && m_pIPS->contains(node.validPolicy))};
    }
    for (const auto& [policy, peers] : m_leaves) {
        for (const auto& [parent, leaf] : peers.byParent) {
            if (branches[leaf].isAcceptable || (branches[leaf].isAllWildcards && policy == oid::kAnyPolicy))
                return true;
        }
    }
    return false;
}

bool PValidPolicyTree::isWildcard(const std::string& policy) const {
    return policy == oid::kAnyPolicy || (!m_bsRootPolicy.empty() && policy == m_bsRootPolicy);
}

bool PValidPolicyTree::addLeaf(NodeIndex parent, const std::string& policy) {
    // The size before the push is the index the new node will get. A policy occurs at most once
    // under the same parent.
    if (m_leaves[policy].byParent.try_emplace(parent, m_nodes.size()).second) m_nodes.push_back({policy, parent});
    // Nodes of abandoned branches count too, since m_nodes never shrinks.
    return m_nodes.size() <= kMaxNodes;
}

bool PValidPolicyTree::addLeavesUnder(const std::string& expected, const std::string& policy) {
    const auto expecting = m_expectedBy.find(expected);
    if (expecting == m_expectedBy.end()) return true;
    for (const std::string& parentPolicy : expecting->second) {
        // The lookup cannot miss: openDepth fills m_expectedBy from the keys of m_parents, and
        // neither changes until the next call.
        for (const auto& [grandparent, parent] : m_parents.at(parentPolicy).byParent) {
            if (!addLeaf(parent, policy)) return false;
        }
    }
    return true;
}

int PValidPolicyTree::failTooLarge() {
    return fail(3, "m_pValid_Policy_Tree",
                formatText("The valid_policy_tree has more than %d nodes.", static_cast<int>(kMaxNodes)));
}

}  // namespace Halyard
