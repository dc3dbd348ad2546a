/*
 * Feeds altered copies of Alice's certificate to two readers and checks what they give back, what
 * they refuse and what state stays behind. PCertUtil is given a certificate by parseCertificate
 * and its getters then answer from it, so a failed parse must empty it. PCertUtil2 either reads
 * the certificate passed to a call or the one that setCertificate stored before. The last tests
 * build a CA list and public keys from their parts, compare them with the originals, and look at
 * how certificate fields appear in the log.
 */
#include <gmock/gmock.h>

#include "ASN1Pkix/Oids.h"
#include "NvProcess/cert/CertFieldLog.h"
#include "NvProcess/cert/PCertUtil.h"
#include "NvProcess/cert/PCertUtil2.h"
#include "NvProcess/cert/PPCaPubs.h"
#include "NvProcess/cert/PPublicKeyUtil.h"
#include "support/Api.h"
#include "support/Der.h"
#include "support/TestPki.h"

namespace Halyard::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

const ByteString& alice() {
    return TestPki::alice().certificate;
}

ByteString extension(std::string_view oid, ByteView value) {
    return tlv(0x30, {derOid(oid), tlv(0x04, {value})});
}

// The path goes to the TBSCertificate (0), its [3] field (7) and the SEQUENCE inside it (0). The
// signature stays Alice's and no longer fits the changed octets, so the result suits readers that
// parse without verifying.
ByteString withExtensions(std::initializer_list<ByteView> extensions) {
    return derReplace(alice(), {0, 7, 0}, tlv(0x30, extensions));
}

// One object is used throughout, since what counts is the state that a good parse leaves to a
// failed one, and a failed one to the next.
TEST(PCertUtil, NothingSurvivesAFailedParse) {
    PCertUtil cert;
    int policies = 0;
    ASSERT_EQ(cert.parseCertificate(alice()), 0);
    EXPECT_EQ(cert.getcertPolicyCNT(policies), 0);

    // Element 2 is the signature value. With a NULL in its place the parse fails, and the getters
    // below must not answer from the earlier, good certificate.
    EXPECT_EQ(cert.parseCertificate(derReplace(alice(), {2}, hex("0500"))), 3);
    EXPECT_TRUE(cert.getCertSignatureValue().empty());
    EXPECT_THAT(cert.errorText().c_str(), EndsWith("getCertSignatureValue-m_pCert(1),First, use parseCertificate"));
    EXPECT_TRUE(cert.getSubjectDN().empty());
    EXPECT_THAT(cert.errorText().c_str(), EndsWith("PCertUtil::getSubjectDN-m_pTBSCert(1),The m_pTBSCert is NULL."));
    // An absent item is no error: the call returns kNotExist while status() is 0, so a caller has
    // to look at the returned value.
    EXPECT_EQ(cert.getcertPolicyCNT(policies), PCertUtil::kNotExist);
    EXPECT_EQ(cert.status(), 0);

    // An empty SEQUENCE stands where an Extension should be. The refusal does not stick, as the
    // same object then reads Bob's certificate.
    EXPECT_EQ(cert.parseCertificate(withExtensions({hex("3000")})), 8);
    ASSERT_EQ(cert.parseCertificate(TestPki::bob().certificate), 0);
    EXPECT_EQ(cert.getSubjectDN(), "cn=Bob,ou=Test,o=Larkspur,c=KR");
}

// A signature covers the octets as they were sent. The TBSCertificate is given an indefinite
// length here, and tbsDer must return that form and not a DER copy of it, or verifying would hash
// other octets.
TEST(PCertUtil, GivesTheSignedOctetsAsReceived) {
    const ByteString ber = indefiniteTlv(0x30, {derContents(derAt(alice(), {0}))});
    PCertUtil first;
    ASSERT_EQ(first.parseCertificate(derReplace(alice(), {0}, ber)), 0);
    // Reading goes on through the moved object, so nothing the getters use may still depend on the
    // place of the old one.
    PCertUtil moved = std::move(first);
    EXPECT_EQ(moved.tbsDer(), ber);
    EXPECT_EQ(moved.getIssuer(), derAt(alice(), {0, 3}));
}

TEST(PCertUtil, ReadsInsideExtensions) {
    // The middle policy is empty, so the list is good at indexes 0 and 2 and bad at 1.
    const ByteString policies = tlv(0x30, {tlv(0x30, {derOid("1.2.3")}), hex("3000"), tlv(0x30, {derOid("1.2.4")})});
    PCertUtil cert;
    ASSERT_EQ(
        cert.parseCertificate(withExtensions({extension("2.5.29.32", policies), extension("2.5.29.19", hex("3000")),
                                              extension("2.5.29.150", hex("030205a0"))})),
        0);
    EXPECT_EQ(cert.getPolicyIdentifier(2), "1 2 4");
    // Indexes count from 0. Both 3, one past the end, and -1 give status 3, the empty policy at 1
    // gives 4, and the good one at 0 clears the status again.
    for (const auto& [index, status] : {std::pair{3, 3}, {-1, 3}, {1, 4}, {0, 0}}) {
        cert.getPolicyIdentifier(index);
        EXPECT_EQ(cert.status(), status) << index;
    }
    int pathLength = 7;
    // basicConstraints is there but empty. The output argument keeps its 7, so a caller must check
    // the result before using it.
    EXPECT_EQ(cert.getBasicConstraints_pathLenConstraint(pathLength), PCertUtil::kNotExist);
    EXPECT_EQ(pathLength, 7);
    cert.get_KeyUsage_value();
    EXPECT_THAT(cert.errorText().c_str(), EndsWith("get_KeyUsage_value-m_nKeyUsage(4096),nKeyUsage does not exist."));
}

// RFC 5280, 4.2: a certificate holds an extension once. One with two instances is no certificate to either reader, so
// they cannot tell different values of it.
TEST(CertReaders, RefuseARepeatedExtension) {
    const ByteString der = withExtensions({extension("2.5.29.17", "first"), extension("2.5.29.17", "last")});
    PCertUtil indexed;
    EXPECT_EQ(indexed.parseCertificate(der), 3);
    PCertUtil2 oneShot;
    // The refusal must differ from kNotExist, or a caller would take the certificate for one
    // without the extension.
    EXPECT_TRUE(oneShot.getExtensionValue(der, oid::kSubjectAltName).empty());
    EXPECT_NE(oneShot.status(), 0);
    EXPECT_NE(oneShot.status(), PCertUtil2::kNotExist);
}

// For content 00ff01, getSerialNumber(false) drops the leading zero and gives ff01. For content
// ff01 that getter gives ff01 too, while getSerialNo gives 01. A lone 00 stays in all forms, so a
// serial of zero is not empty.
TEST(CertReaders, RawSerialsKeepTheirSign) {
    const struct {
        const char* content;
        const char* withoutZero;
        const char* magnitude;
    } cases[] = {{"00ff01", "ff01", "ff01"}, {"ff01", "ff01", "01"}, {"00", "00", "00"}};
    for (const auto& [content, withoutZero, magnitude] : cases) {
        const ByteString der = derReplace(alice(), {0, 1}, tlv(0x02, {hex(content)}));
        PCertUtil indexed;
        PCertUtil2 oneShot;
        // The bitwise or runs both calls and is zero just when both succeed.
        ASSERT_EQ(indexed.parseCertificate(der) | oneShot.setCertificate(der), 0);
        EXPECT_EQ(indexed.getSerialNumber(true), hex(content));
        EXPECT_EQ(indexed.getSerialNumber(false), hex(withoutZero));
        EXPECT_EQ(oneShot.getRawSerialNo(der), hex(content));
        EXPECT_EQ(oneShot.getRawSerialNo(), hex(content));
        EXPECT_EQ(oneShot.getSerialNo(der), hex(magnitude));
    }
}

TEST(PCertUtil2, KeepsItsCertificateThroughOtherWork) {
    PCertUtil2 cert;
    i64 time = 0;
    EXPECT_EQ(cert.getValidityNotBefore_value(time), 1);
    EXPECT_THAT(cert.errorText().c_str(), EndsWith("The certificate does not set."));

    // The argument is a temporary that is gone after this statement, so the later reads need
    // octets that the reader keeps itself.
    ASSERT_EQ(cert.setCertificate(ByteString(alice())), 0);
    // Neither a refused certificate nor a one-shot read of Bob's replaces the stored one.
    EXPECT_EQ(cert.setCertificate("junk"), 1);
    EXPECT_EQ(cert.getSubjectPublicKeyInfo(TestPki::bob().certificate), TestPki::bob().publicKey());
    EXPECT_EQ(cert.getSubjectPublicKeyInfo(), TestPki::alice().publicKey());
    EXPECT_EQ(cert.getValidityNotBefore_value(time), 0);
    // Seconds since 1970 for 2020-01-01 00:00:00 UTC.
    EXPECT_EQ(time, 1'577'836'800);
}

TEST(PPCaPubs, GivesOnlyWhatItHolds) {
    PPCaPubs list;
    EXPECT_TRUE(list.getCaPubs().empty());
    EXPECT_EQ(list.status(), 1);

    const ByteString& root = TestPki::root().certificate;
    EXPECT_EQ(list.addCaCert(root), 0);
    // A refused entry leaves no trace: the list below holds the two good certificates in the order
    // they were added.
    EXPECT_EQ(list.addCaCert(hex("3000")), 2);
    EXPECT_EQ(list.addCaCert(alice()), 0);
    EXPECT_EQ(list.getCaPubs(), tlv(0x30, {root, alice()}));

    PPCaPubs parsed;
    ASSERT_EQ(parsed.parseCaPubs(tlv(0x30, {root, alice()})), 0);
    EXPECT_EQ(parsed.getCert(1), alice());
    EXPECT_TRUE(parsed.getCert(2).empty());
    EXPECT_EQ(parsed.status(), 2);
}

TEST(PPublicKeyUtil, RebuildsTheKeysOfCertificates) {
    PPublicKeyUtil parts, rebuilt;
    ByteString n, e, p, q, g, y, keyInfo;
    ASSERT_EQ(parts.parsePubKeyInfo(TestPki::alice().publicKey()), 0);
    ASSERT_EQ(parts.parseRSAPubKey(parts.m_pubKey, n, e), 0);
    rebuilt.setRSAAlgorithm();
    rebuilt.setRSAPubKey(n, e);
    ASSERT_EQ(rebuilt.makePublicKeyInfo(keyInfo), 0);
    EXPECT_EQ(keyInfo, TestPki::alice().publicKey());
    // Replacing the algorithm's parameters with nothing removes them, and an RSA key without its
    // NULL is refused.
    EXPECT_EQ(parts.parsePubKeyInfo(derReplace(keyInfo, {0, 1}, {})), 2);

    ASSERT_EQ(parts.parsePubKeyInfo(TestPki::kcdsa2048().publicKey()), 0);
    ASSERT_EQ(parts.parseKCDSAParam(parts.m_algParams, p, q, g) | parts.parseKCDSAPubKey(parts.m_pubKey, y), 0);
    rebuilt.setKCDSAAlgorithm(p, q, g);
    rebuilt.setKCDSAPubKey(y);
    ASSERT_EQ(rebuilt.makePublicKeyInfo(keyInfo), 0);
    EXPECT_EQ(keyInfo, TestPki::kcdsa2048().publicKey());
    // The single octet 80 makes a negative INTEGER, which cannot be a public key. The next line
    // adds an octet after a good key, which is refused with another code.
    EXPECT_EQ(parts.parseKCDSAPubKey(hex("020180"), y), 2);
    EXPECT_EQ(parts.parseKCDSAPubKey(ByteString::concat({parts.m_pubKey, hex("00")}), y), 1);
}

TEST(CertFieldLog, ShowsEachKindOfField) {
    const Handle handle("INFO");
    PCertUtil cert;
    ASSERT_EQ(cert.parseCertificate(alice()), 0);
    // Octet 06 sets bits 5 and 6, keyCertSign and crlSign, and 80 in the second octet sets bit 8,
    // decipherOnly.
    logCertField("usage", KeyUsageBits{hex("0680")});
    logCertField("long", KeyUsageBits{hex("008000")});
    logCertField("name", cert.subject());
    logCertField("serial", cert.serial());
    // Ten days after 2020-01-01 is the 11th. A time zone can shift that to the 10th or 12th at
    // most, and the expected prefix 2020-01-1 fits these too.
    logCertField("time", cert.notBefore() + 10 * 86'400);
    for (const char* line : {"usage (0x0680) : keyCertSign, crlSign, decipherOnly", "name : cn=Alice,ou=Test",
                             "long (0x008000) : ", "serial : 1001", "time : 2020-01-1"}) {
        EXPECT_THAT(handle.log(), HasSubstr(line));
    }
    // Three octets name no usage, although bit 8 is set in 008000. In the two-octet line
    // decipherOnly follows a comma, so this pattern would match just the long one.
    EXPECT_THAT(handle.log(), Not(HasSubstr(": decipherOnly")));
}

}  // namespace
}  // namespace Halyard::test
