/*
 * Takes a certificate path through the validator: first ordered by composeCertPath or accepted as
 * given by setComposedCertPath, then checked by verifyCert. Trust in the root is a separate
 * question, answered by trustRootCert from the anchors added before. The tests rely on one chain
 * of root, CA and alice, and break it by order, omission, single bits or time.
 */
#include <gmock/gmock.h>

#include "NvProcess/path/PRFC3280_PathValidation.h"
#include "Platform/Clock.h"
#include "support/Bytes.h"
#include "support/CaPubs.h"
#include "support/ErrorChain.h"

namespace Halyard::test {
namespace {

using Validator = PRFC3280_PathValidation;
using testing::StartsWith;

const ByteString& root() {
    return TestPki::root().certificate;
}
const ByteString& ca() {
    return TestPki::ca().certificate;
}
const ByteString& alice() {
    return TestPki::alice().certificate;
}

TEST(PathValidation, OrdersAPathAndTrustsItsRootByItsOctets) {
    Validator validator;
    // Starts as true so that the false expected below must have been written by the call.
    bool isTrusted = true;
    // The list is out of order and holds bob's certificate, which is no part of alice's path;
    // composing has to sort the one and drop the other.
    ASSERT_EQ(validator.composeCertPath(alice(), caPubsOf({TestPki::bob().certificate, ca(), root()})), 0);
    EXPECT_EQ(validator.getComposedCertPath(), testCaPubs());
    // Without anchors the question itself fails. Later calls return 0 while isTrusted is false, so
    // callers must look at both.
    EXPECT_EQ(validator.trustRootCert(isTrusted), 1);

    ByteString lookalike = root();
    // One bit in the last octet differs, while names and key stay those of the root; a comparison
    // by name or key would trust it.
    lookalike[lookalike.size() - 1] ^= 1;
    validator.addTrustAnchor(lookalike);
    // An anchor further down the path does not make the root trusted.
    validator.addTrustAnchor(ca());
    EXPECT_EQ(validator.trustRootCert(isTrusted), 0);
    EXPECT_FALSE(isTrusted);
    validator.addTrustAnchor(root());
    EXPECT_EQ(validator.trustRootCert(isTrusted), 0);
    EXPECT_TRUE(isTrusted);

    EXPECT_EQ(validator.verifyCert(), 0);
    // The path runs from the root at 0 to the user's certificate at 2, so index 3 is the first one
    // outside.
    EXPECT_EQ(validator.getCert(2), alice());
    validator.getCert(3);
    EXPECT_EQ(errorChain(validator),
              "PRFC3280_PathValidation::getCert-nIndex(2),The index(3) exceed the certCount(3).");
}

TEST(PathValidation, TellsWhyThereIsNoPath) {
    Validator validator;
    EXPECT_EQ(validator.composeCertPath(alice(), hex("0500")), 1);
    EXPECT_EQ(validator.composeCertPath(hex("3000"), testCaPubs()), 4);
    EXPECT_EQ(validator.composeCertPath(alice(), caPubsOf({hex("3000")})), 5);
    // An empty list, one without the root and one without the CA each leave the chain incomplete.
    for (const ByteString& list : {caPubsOf({}), caPubsOf({ca()}), caPubsOf({root()})}) {
        EXPECT_EQ(validator.composeCertPath(alice(), list), 7);
    }
    // The failed attempts leave no path behind to verify.
    EXPECT_EQ(validator.verifyCert(), 1);
}

TEST(PathValidation, AListTakenAsOrderedIsStillValidated) {
    Validator validator;
    // Taking the list as ordered checks neither order nor completeness. With the CA left out,
    // alice's signature is tested with the root's key, and verifyCert is where that fails.
    ASSERT_EQ(validator.setComposedCertPath(alice(), caPubsOf({root()})), 0);
    EXPECT_EQ(validator.verifyCert(), 6);
    EXPECT_THAT(errorChain(validator), StartsWith("PRFC3280_PathValidation::basicCertProcess-userCertificate(6),"
                                                  "PRFC3280_PathValidation::basicCertProcess-pubKey(2),"));
}

TEST(PathValidation, NoChangeToACertificateGoesUnnoticed) {
    for (size_t index = 0; index < alice().size(); ++index) {
        ByteString changed = alice();
        changed[index] ^= 0x04;
        Validator validator;
        // Accepted even where the change breaks the DER, so detection rests on verifyCert alone.
        ASSERT_EQ(validator.setComposedCertPath(changed, testCaPubs()), 0);
        // The outer SEQUENCE header takes 4 octets, and the signed part follows it with its own
        // header. Changes outside that range may pass or fail; the test leaves this open.
        const bool isSigned = index >= 4 && index < 4 + derAt(alice(), {0}).size();
        if (validator.verifyCert() == 0) {
            EXPECT_FALSE(isSigned) << index;
        }
    }
}

TEST(PathValidation, ValidityStartsWithItsFirstSecond) {
    constexpr i64 kNotBefore = 1'577'836'800;
    // The first second counts as valid, and the second before it fails at the CA's certificate.
    for (const auto& [time, result] : {std::pair<i64, int>{kNotBefore, 0}, {kNotBefore - 1, Validator::kCaValidity}}) {
        Validator validator;
        ASSERT_EQ(validator.setValidationTime(time), 0);
        // A time in the future is refused and must not replace the one set before, on which the
        // result below depends.
        EXPECT_EQ(validator.setValidationTime(platform::now() + 60), 1);
        ASSERT_EQ(validator.setComposedCertPath(alice(), testCaPubs()), 0);
        EXPECT_EQ(validator.verifyCert(), result);
    }
}

}  // namespace
}  // namespace Halyard::test
