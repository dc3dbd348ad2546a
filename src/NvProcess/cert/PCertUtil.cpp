/*
 * Decodes a certificate into a record and a list of its extensions, then answers for its fields
 * from that record. parseCertificate has to come first: it keeps the bytes in m_certData, and the
 * record in m_pCert views them there. Field getters begin with enterCert or enterTbs, which start
 * the call and report status 1 when m_pCert is null. tbsDer and version skip that check, so they
 * need a successful parse.
 */
#include "NvProcess/cert/PCertUtil.h"

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/x509/RExtension.h"
#include "NvProcess/cert/OidNames.h"

namespace Halyard {

namespace {

// An identifier that is not listed is shown as itself, followed by " : Unknown
// AlgorithmIdentifier".
constexpr OidName kSignatureAlgorithms[] = {
    {oid::kMd2WithRsaEncryption, "md2 With RSAEncryption"},
    {oid::kMd4WithRsaEncryption, "md4 With RSAEncryption"},
    {oid::kMd5WithRsaEncryption, "md5 With RSAEncryption"},
    {oid::kSha1WithRsaEncryption, "sha1 With RSAEncryption"},
    {oid::kSha256WithRsaEncryption, "sha256 With RSAEncryption"},
    {oid::kSha384WithRsaEncryption, "sha384 With RSAEncryption"},
    {oid::kSha512WithRsaEncryption, "sha512 With RSAEncryption"},
    {oid::kHas160WithRsaEncryption, "RSA With HAS160"},
    {oid::kDsaWithSha1, "DSA with Sha1"},
    {oid::kEcdsaWithSha1, "ECDSA with SHA1"},
    {oid::kEcdsaWithSha256, "ECDSA with SHA256"},
    {oid::kKcdsaWithHas160, "KCDSA With HAS160"},
    {oid::kKcdsaWithSha1, "KCDSA With SHA1"},
    {oid::kKcdsa1WithHas160, "KCDSA1 With HAS160"},
    {oid::kKcdsa1WithSha1, "KCDSA1 With SHA1"},
    {oid::kKcdsa1WithSha256, "KCDSA1 With SHA256"},
};

// Two identifiers share the text ecPublicKey, so a caller that must tell them apart has to compare
// the identifier, not the name.
constexpr OidName kKeyAlgorithms[] = {
    {oid::kRsaEncryption, "rsaEncryption"},
    {oid::kEcPublicKey, "ecPublicKey"},
    {oid::kKisaEcPublicKey, "ecPublicKey"},
    {oid::kDsa, "dsa"},
    {oid::kDhPublicNumber, "dhpublicnumber"},
    {oid::kKcdsa, "kcdsa"},
    {oid::kKcdsa1, "kcdsa1"},
};

}  // namespace

// After 3 there is no record, and the field getters give status 1. After 8 the record stays and
// they still answer, but m_extensions ends before the malformed entry, so a later extension would
// look absent.
int PCertUtil::parseCertificate(ByteView certDer) {
    enter();
    m_certData = certDer;
    m_pCert.reset();
    // The decoded policies view m_extensions, which is emptied next.
    m_pPolicies.reset();
    m_extensions.clear();

    auto cert = std::make_unique<RCertificate>();
    if (cert->fromASN1Object(m_certData, Copy::No) != 0) return fail(3, "m_pCert", *cert);
    // A certificate given whole is that one element: octets after it are no part of it, nor read by anyone.
    if (!ASN1Object::isOneElement(m_certData)) return fail(3, "m_pCert", "Octets follow the Certificate.");
    m_pCert = std::move(cert);

    m_extensions.reserve(static_cast<size_t>(tbs().m_extensions.count()));
    RExtension extension;
    for (const ByteView der : tbs().m_extensions) {
        if (extension.fromASN1Object(der, Copy::No) != 0) return fail(8, "extension", extension);
        m_extensions.push_back({extension.getExtensionID(), extension.isCritical(), extension.m_extnValue.takeValue()});
    }
    return 0;
}

// Decodes m_certData again as a plain sequence and returns its first element. With Copy::No that
// element views m_certData, so it outlives the local sequence.
ByteView PCertUtil::tbsDer() const {
    ASN1Sequence certificate;
    certificate.fromASN1Object(m_certData, Copy::No);
    return certificate[0];
}

int PCertUtil::version() const {
    // The decoder refuses a version that is negative or would not fit once counted from 1.
    return tbs().m_version.getVersion() + 1;
}

// `displayName` is left as it was when there is no certificate or the identifier cannot be read.
const ByteString& PCertUtil::getCertSignatureAlgorithmValue(ByteString& displayName) {
    if (!enterCert()) return m_bsResult;
    const ByteString& id = oidOf(m_pCert->m_signatureAlgorithm, "pAlgorithmId");
    if (status() == 0) {
        displayName = nameOf(id, kSignatureAlgorithms, ByteString::concat({id, " : Unknown AlgorithmIdentifier"}));
    }
    return id;
}

ByteView PCertUtil::getCertSignatureValue() {
    if (!enterCert()) return {};
    const ByteView signature = m_pCert->getSignature();
    // A failure to read the signature shows in the record's own status, so that is tested after
    // getSignature has run.
    return m_pCert->status() == 0 ? signature : failResult(2, "m_pCert", *m_pCert);
}

ByteView PCertUtil::getSerialNumber(bool raw) {
    if (!enterTbs()) return {};
    // A negative number keeps all its octets even when not raw: 00 FF 01 is shortened to FF 01,
    // but FF 01 stays whole, since dropping its FF would leave 01.
    return raw || tbs().m_serialNumber.isNegative() ? serial() : tbs().getSerialNumber();
}

const ByteString& PCertUtil::getIssuer() {
    return enterTbs() ? tbs().m_issuer.toASN1Object() : m_bsResult;
}

const ByteString& PCertUtil::getSubject() {
    return enterTbs() ? tbs().m_subject.toASN1Object() : m_bsResult;
}

const ByteString& PCertUtil::getIssuerDN() {
    return enterTbs() ? textOf(issuer()) : m_bsResult;
}

const ByteString& PCertUtil::getSubjectDN() {
    return enterTbs() ? textOf(subject()) : m_bsResult;
}

const ByteString& PCertUtil::getSubjectPublicKeyInfo() {
    return enterTbs() ? tbs().m_subjectPublicKeyInfo.toASN1Object() : m_bsResult;
}

// Both outputs are written only once the identifier has been read, so after a failure they keep
// what they held.
const ByteString& PCertUtil::getSubjectPublicKeyAlgorithm(ByteString* oid, ByteString* parameters) {
    if (!enterTbs()) return m_bsResult;
    // An identifier that cannot be written out names no algorithm: it fails, as that of the signature does.
    const ByteString id = oidOf(tbs().m_subjectPublicKeyInfo.m_algorithm, "pAlgorithmId");
    if (status() != 0) return m_bsResult;
    RAlgorithmIdentifier& algorithm = tbs().m_subjectPublicKeyInfo.m_algorithm;
    if (oid) *oid = id;
    if (parameters) *parameters = algorithm.getParameters();
    return m_bsResult = nameOf(id, kKeyAlgorithms, ByteString::concat({id, " : UnKnown Subject Algorithm"}));
}

ByteView PCertUtil::getSubjectPublicKeyAlgorithm() {
    return enterTbs() ? keyOf(tbs().m_subjectPublicKeyInfo) : ByteView();
}

bool PCertUtil::enterCert(Site site) {
    enterGetter(site.function);
    if (!m_pCert) failStatus(1, "m_pCert", "First, use parseCertificate", site);
    return m_pCert != nullptr;
}

// Tests the same condition as enterCert; only the name and message in the report differ.
bool PCertUtil::enterTbs(Site site) {
    enterGetter(site.function);
    if (!m_pCert) failStatus(1, "m_pTBSCert", "The m_pTBSCert is NULL.", site);
    return m_pCert != nullptr;
}

}  // namespace Halyard
