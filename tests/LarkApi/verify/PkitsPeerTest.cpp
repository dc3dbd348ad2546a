// NIST's PKITS, without revocation: a test that fails by a CRL alone has a valid path.

#include <regex>

#include "LarkApi/verify/Verifier.h"
#include "NvProcess/path/PRFC3280_PathValidation.h"
#include "support/peers/Pkits.h"

namespace Halyard::test {
namespace {

// `names` is a regular expression searched for anywhere in a test's name, so exceptions must stand
// above the general rows. ValidGeneralizedTimenotAfterDateTest8 also matches "^Valid" and would be
// LARK_OK if its own row came later.
struct Expectation {
    const char* names;
    int status;
};

/// The first row that matches a test's name holds.
constexpr Expectation kExpectations[] = {
    // Where we differ by design.
    {"DSA", LARK_ERR_PATH_INVALID},                                       // DSA signatures are not offered
    {"ValidGeneralizedTimenotAfterDateTest8", LARK_ERR_VALIDITY_PERIOD},  // it outlives its issuer
    {"InvalidNameChainingOrderTest2", LARK_OK},                           // the order of RDNs does not count
    {"InvalidNameChainingEETest1", LARK_ERR_PATH_BUILD},  // no CA of another name is tried for the issuer
    {"ValidSelfIssuedDNnameConstraintsTest19", LARK_ERR_PATH_NAME_CONSTRAINTS},  // self-issued CAs are constrained too

    {"^Valid", LARK_OK},
    {"CRLSigningKeyTest8", LARK_ERR_PATH_BASIC_CONSTRAINTS},
    {"CRL|cRL|Revoked|SerialNumber|distributionPoint|onlyContains|onlySomeReasons|BasicSelfIssued", LARK_OK},
    {"Signature|NameChaining|UnknownCritical|pathLenConstraint", LARK_ERR_PATH_INVALID},
    {"Date", LARK_ERR_VALIDITY_PERIOD},
    {"basicConstraints|cAFalse", LARK_ERR_PATH_BASIC_CONSTRAINTS},
    {"keyCertSign", LARK_ERR_PATH_KEY_USAGE},
    {"nameConstraints", LARK_ERR_PATH_NAME_CONSTRAINTS},
    {"^Invalid.*Policy|^DifferentPoliciesTest(4|5|7|8|9|12)$", LARK_ERR_PATH_POLICY},
    {"^(?!Invalid)", LARK_OK},
};

// The patterns are compiled once, on the first call, in the order of kExpectations, so one index
// serves both.
int expectedStatus(const std::string& name) {
    static const std::vector<std::regex> patterns = [] {
        std::vector<std::regex> compiled;
        for (const Expectation& row : kExpectations) compiled.emplace_back(row.names);
        return compiled;
    }();
    for (size_t row = 0; row < patterns.size(); ++row) {
        if (std::regex_search(name, patterns[row])) return kExpectations[row].status;
    }
    // Only a name that begins with "Invalid" can get here, as the last row takes all others. A new
    // kind of failure thus needs a row of its own.
    throw std::runtime_error("no expectation for " + name);
}

// This overload hides the one of the enclosing namespace, hence the qualified call below; before
// `::` the parameter `test` is not considered.
ByteString caPubsOf(const pkits::TestCase& test) {
    std::vector<ByteString> list = test.authorities;
    list.push_back(pkits::trustAnchor());
    return test::caPubsOf(list);
}

class Pkits : public testing::Test {
protected:
    Pkits() {
        // With LARK_RANGE_POLICY_OPTIONAL a path that ends without a valid policy still passes:
        // DifferentPoliciesTest3 is LARK_OK under this range and LARK_ERR_PATH_POLICY under
        // LARK_RANGE_FULL alone.
        verifier.setRange(LARK_RANGE_FULL | LARK_RANGE_POLICY_OPTIONAL);
        // A fixed time keeps the outcomes independent of the clock.
        verifier.setTime("20200101000000Z");
    }

    int verify(const pkits::TestCase& test, const char* policies = nullptr) const {
        verifier.setCaPubs(caPubsOf(test));
        return verifier.verify(test.endEntity, LARK_CERT_TYPE_ANY, policies);
    }

    const Verifier verifier{pkits::trustAnchor()};
};

TEST_F(Pkits, EveryPathHasTheOutcomeThatItsNameTells) {
    // The same moment as the fixture's setTime, in seconds since 1970, so that both validators
    // judge validity periods alike.
    constexpr i64 kStartOf2020 = 1'577'836'800;
    // With an empty list the loop would check nothing and the test would pass.
    ASSERT_FALSE(pkits::testNames().empty());
    for (const std::string& name : pkits::testNames()) {
        const pkits::TestCase test = pkits::testCase(name);
        const int expected = expectedStatus(name);
        EXPECT_EQ(verify(test), expected) << name << ": " << verifier.error();

        // A fresh validator for each name, so no path or result carries over from the previous
        // one.
        PRFC3280_PathValidation validator;
        validator.setValidationTime(kStartOf2020);
        const bool isValid =
            validator.composeCertPath(test.endEntity, caPubsOf(test)) == 0 && validator.verifyCert() == 0;
        // The second validator is asked only for yes or no: whichever error the table expects, the
        // path must be refused here too.
        EXPECT_EQ(isValid, expected == LARK_OK) << name;
    }
}

TEST_F(Pkits, TheCallersPoliciesSelectAmongThoseOfThePath) {
    constexpr char kFirst[] = "2.16.840.1.101.3.2.1.48.1";
    constexpr char kSecond[] = "2.16.840.1.101.3.2.1.48.2";
    const struct {
        const char* name;
        const char* accepted;
        const char* refused;
    } cases[] = {
        {"AllCertificatesSamePolicyTest1", kFirst, kSecond},
        {"OverlappingPoliciesTest6", kFirst, kSecond},
        {"AnyPolicyTest14", kFirst, kSecond},
        {"ValidPolicyMappingTest1", kFirst, kSecond},
        {"ValidPolicyMappingTest3", kSecond, kFirst},
        {"ValidPolicyMappingTest5", kFirst, "2.16.840.1.101.3.2.1.48.6"},
        {"ValidPolicyMappingTest6", kFirst, "2.16.840.1.101.3.2.1.48.6"},
        {"ValidPolicyMappingTest13", kFirst, kSecond},
        {"AllCertificatesAnyPolicyTest11", kSecond, nullptr},
    };
    // Policies are required from here on; the fixture is built anew for each test, so this range
    // does not reach the other one.
    verifier.setRange(LARK_RANGE_FULL);
    for (const auto& [name, accepted, refused] : cases) {
        const pkits::TestCase test = pkits::testCase(name);
        EXPECT_EQ(verify(test, accepted), LARK_OK) << name;
        // A null `refused` marks a path for which no policy is tried as refused; the call then
        // names none and must succeed.
        EXPECT_EQ(verify(test, refused), refused ? LARK_ERR_PATH_POLICY : LARK_OK) << name;
    }
    // Even when the caller names no policy, these paths fail, because the range no longer makes
    // policies optional.
    for (const char* name : {"AllCertificatesNoPoliciesTest2", "DifferentPoliciesTest3"}) {
        EXPECT_EQ(verify(pkits::testCase(name)), LARK_ERR_PATH_POLICY) << name;
    }
}

}  // namespace
}  // namespace Halyard::test
