/*
 * Runs small made-up certificates through the policy tree and reads off which policies survive to
 * the end of the path. For each certificate a depth is opened, then its policies are added and
 * then its mappings, and the initial policy set is intersected last. Policies are written as
 * numbers separated by spaces.
 */
#include <gtest/gtest.h>

#include "ASN1Pkix/Oids.h"
#include "NvProcess/path/PValidPolicyTree.h"

namespace Halyard::test {
namespace {

const std::string kAny = oid::kAnyPolicy;
const std::string kA = "1 2 1";
const std::string kB = "1 2 2";
const std::string kC = "1 2 3";

// A mapping leads from the issuer's policy to the one that the next certificate will use for it.
struct Certificate {
    std::vector<std::string> policies;
    std::vector<std::pair<std::string, std::string>> mappings = {};
};

// The order matters: openDepth must come first, and the mappings work on the policies just added
// at that depth. Returns the first nonzero site, or 0.
int process(PValidPolicyTree& tree, const Certificate& cert) {
    tree.openDepth();
    for (const std::string& policy : cert.policies) {
        if (const int site = tree.addPolicy(policy)) return site;
    }
    for (const auto& [from, to] : cert.mappings) {
        if (const int site = tree.addPolicyByPolicyMappings(from, to)) return site;
    }
    return 0;
}

/// Those of A, B and C for which the path is acceptable.
std::string acceptable(const std::vector<Certificate>& path, const std::string& rootPolicy = "") {
    std::string letters;
    // A fresh tree per letter, with that policy alone in the initial set, shows which policy made
    // the path acceptable.
    for (const auto& [letter, policy] : {std::pair{'A', kA}, {'B', kB}, {'C', kC}}) {
        PValidPolicyTree tree;
        tree.setRootPolicy(rootPolicy);
        EXPECT_EQ(tree.addPolicyToIPS(policy), 0);
        for (const Certificate& cert : path) EXPECT_EQ(process(tree, cert), 0);
        if (tree.intersectWithIPS()) letters += letter;
    }
    return letters;
}

TEST(PolicyTree, APolicyMustRunThroughTheWholePath) {
    // B is the one policy present in both certificates.
    EXPECT_EQ(acceptable({{{kA, kB}}, {{kB, kC}}}), "B");
    EXPECT_EQ(acceptable({{{kA, kB}}, {{kAny}}}), "AB");
    EXPECT_EQ(acceptable({{{kAny}}, {{kAny}}}), "ABC");
    EXPECT_EQ(acceptable({{{kAny}}, {{kC}}}), "C");
    // A certificate without policies ends the tree, and so does the break from A to B; a later
    // wildcard cannot revive it.
    EXPECT_EQ(acceptable({{{}}, {{kA}}}), "");
    EXPECT_EQ(acceptable({{{kA}}, {{kB}}, {{kAny}}}), "");
}

TEST(PolicyTree, AMappedPolicyCountsUnderItsIssuersNameOnly) {
    // B in the second certificate continues A, so the path counts for A and not for B. After that
    // mapping a plain A no longer fits, unless A was mapped to itself too.
    EXPECT_EQ(acceptable({{{kA}, {{kA, kB}}}, {{kB}}}), "A");
    EXPECT_EQ(acceptable({{{kA}, {{kA, kB}}}, {{kA}}}), "");
    EXPECT_EQ(acceptable({{{kA}, {{kA, kA}, {kA, kB}}}, {{kA}}}), "A");
    // The wildcard supplies the A that is mapped. B then belongs to A and is not taken under the
    // wildcard as well.
    EXPECT_EQ(acceptable({{{kAny}, {{kA, kB}}}, {{kB}}}), "A");
}

TEST(PolicyTree, TheRootsOwnPolicyIsAWildcard) {
    const std::string root = "1 2 9";
    EXPECT_EQ(acceptable({{{root}}, {{kB}}}, root), "B");
    EXPECT_EQ(acceptable({{{kA}}, {{root}}}, root), "A");
    // Without setRootPolicy the same number is an ordinary policy, and B does not continue it.
    EXPECT_EQ(acceptable({{{root}}, {{kB}}}), "");
}

TEST(PolicyTree, AnUnusableInitialSetAcceptsNoNamedPolicy) {
    // The return code is ignored on purpose of the case: an initial set left without a usable
    // policy must not read as no restriction, even though the tree itself is not null.
    for (const char* policy : {"garbage", oid::kAnyPolicy}) {
        PValidPolicyTree tree;
        tree.addPolicyToIPS(policy);
        ASSERT_EQ(process(tree, {{kA}}), 0);
        EXPECT_FALSE(tree.isNull());
        EXPECT_FALSE(tree.intersectWithIPS()) << policy;
    }
}

TEST(PolicyTree, GrowthIsBounded) {
    PValidPolicyTree repeated;
    // Repeated policies must not add nodes, or two per parent would grow to 2^100 over this path.
    for (int depth = 0; depth < 100; ++depth) ASSERT_EQ(process(repeated, {{kA, kA, kAny, kAny}}), 0);

    // A and B each map to both, so a depth can hold twice the nodes of the one before: 2, 4, 8 and
    // so on to 4096 at depth 12. The next depth is refused with an error instead of growing
    // further.
    const Certificate doubling{{kA, kB}, {{kA, kA}, {kA, kB}, {kB, kA}, {kB, kB}}};
    PValidPolicyTree tree;
    for (int depth = 1; depth <= 12; ++depth) ASSERT_EQ(process(tree, doubling), 0);
    EXPECT_EQ(process(tree, doubling), 3);
}

}  // namespace
}  // namespace Halyard::test
