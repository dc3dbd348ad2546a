/*
 * Decodes real certificates and CRLs and checks that encoding them again gives the same octets.
 * The PKITS certificates and the system's bundle of authorities share one helper, which also walks
 * the extensions. CRLs are compared at the level of their signed part, and their entries are
 * fetched one by one so that entry extensions are walked too.
 */
#include "ASN1Pkix/x509/RCertificate.h"
#include "ASN1Pkix/x509/RCertificateList.h"
#include "ASN1Pkix/x509/RRevokedCertificate.h"
#include "support/Decoding.h"
#include "support/ExtensionWalk.h"
#include "support/peers/Pkits.h"
#include "support/peers/Process.h"

namespace Halyard::test {
namespace {

void expectReadAndWrittenBack(ByteView der) {
    Decoded<RCertificate> certificate(der);
    EXPECT_EQ(certificate.toASN1Object(), der);
    EXPECT_TRUE(walkExtensions(certificate.m_tbsCertificate.m_extensions));
}

TEST(Corpus, PkitsCertificatesComeBackByteForByte) {
    const std::vector<std::string> names = pkits::certificateNames();
    // The exact count guards the loop below, which would pass without testing anything if the list
    // of names came back empty.
    EXPECT_EQ(names.size(), 405u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        expectReadAndWrittenBack(pkits::certificate(name));
    }
}

TEST(Corpus, PkitsCrlsComeBackByteForByte) {
    const std::vector<std::string> names = pkits::crlNames();
    EXPECT_EQ(names.size(), 173u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const ByteString der = pkits::crl(name);
        Decoded<RCertificateList> crl(der);
        RTBSCertList& tbs = crl.m_tbsCertList;
        EXPECT_EQ(tbs.toASN1Object(), derAt(der, {0}));
        EXPECT_TRUE(walkExtensions(tbs.m_crlExtensions));
        for (int i = 0; i < tbs.getRevokedCertificateCount(); ++i) {
            ByteView entry;
            ASSERT_EQ(tbs.getRevokedCertificate(i, entry), 0);
            EXPECT_TRUE(walkExtensions(Decoded<RRevokedCertificate>(entry).m_crlEntryExtensions));
        }
    }
}

TEST(Corpus, SystemAuthoritiesComeBackByteForByte) {
    const ByteString bundle(runCommand("grep -v -e ----- /etc/ssl/certs/ca-certificates.crt | base64 -d"));
    // With the dashed PEM lines gone, the decoded certificates lie end to end. The SEQUENCE put
    // around them makes them children of one element, so they can be split.
    const std::vector<ByteString> certificates = derChildren(tlv(0x30, {bundle}));
    EXPECT_FALSE(certificates.empty());
    for (const ByteString& der : certificates) expectReadAndWrittenBack(der);
}

}  // namespace
}  // namespace Halyard::test
