/*
 * Reads single fields, either from a certificate passed in or from the one kept by setCertificate.
 * Getters of the first kind begin with enterGiven, which decodes the bytes afresh into a local
 * record; those of the second begin with enterKept, which just checks that m_pCert is set. A local
 * record is gone when its getter returns, so the result has to be stored outside it, while a
 * getter on the kept record may return a reference into that record.
 */
#include "NvProcess/cert/PCertUtil2.h"

#include <utility>

#include "ASN1Pkix/x509/RExtension.h"

namespace Halyard {

int PCertUtil2::setCertificate(ByteView certDer) {
    enterGetter();
    auto cert = std::make_unique<RCertificate>();
    // Copied, because the record outlives this call and the caller's bytes need not.
    if (cert->fromASN1Object(certDer, Copy::Yes) != 0) return fail(1, "cert", *cert);
    if (!ASN1Object::isOneElement(certDer)) return fail(1, "cert", "Octets follow the Certificate.");
    m_pCert = std::move(cert);
    return 0;
}

const ByteString& PCertUtil2::getSerialNo(ByteView certDer) {
    if (RCertificate cert; enterGiven(certDer, cert)) m_bsResult = cert.m_tbsCertificate.getSerialNumber();
    return m_bsResult;
}

const ByteString& PCertUtil2::getRawSerialNo(ByteView certDer) {
    if (RCertificate cert; enterGiven(certDer, cert)) m_bsResult = cert.m_tbsCertificate.m_serialNumber.getValue();
    return m_bsResult;
}

const ByteString& PCertUtil2::getRawSerialNo() {
    if (enterKept()) m_bsResult = kept().m_serialNumber.getValue();
    return m_bsResult;
}

const ByteString& PCertUtil2::getSignatureAlgorithm(ByteView certDer) {
    RCertificate cert;
    return enterGiven(certDer, cert) ? oidOf(cert.m_signatureAlgorithm, "pSignature") : m_bsResult;
}

const ByteString& PCertUtil2::getIssuerDN(ByteView certDer) {
    RCertificate cert;
    return enterGiven(certDer, cert) ? textOf(cert.m_tbsCertificate.m_issuer) : m_bsResult;
}

const ByteString& PCertUtil2::getIssuerDN() {
    return enterKept() ? textOf(kept().m_issuer) : m_bsResult;
}

const ByteString& PCertUtil2::getSubject(ByteView certDer) {
    // Taken out of the local record into m_bsResult; a reference from toASN1Object, as the kept
    // form returns, would point into a destroyed object.
    if (RCertificate cert; enterGiven(certDer, cert)) m_bsResult = cert.m_tbsCertificate.m_subject.takeASN1Object();
    return m_bsResult;
}

const ByteString& PCertUtil2::getSubject() {
    // The reference leads into the kept record, so a successful setCertificate ends it too.
    return enterKept() ? kept().m_subject.toASN1Object() : m_bsResult;
}

const ByteString& PCertUtil2::getSubjectDN(ByteView certDer) {
    RCertificate cert;
    return enterGiven(certDer, cert) ? textOf(cert.m_tbsCertificate.m_subject) : m_bsResult;
}

const ByteString& PCertUtil2::getSubjectDN() {
    return enterKept() ? textOf(kept().m_subject) : m_bsResult;
}

const ByteString& PCertUtil2::getSubjectPublicKeyInfo(ByteView certDer) {
    if (RCertificate cert; enterGiven(certDer, cert)) {
        m_bsResult = cert.m_tbsCertificate.m_subjectPublicKeyInfo.takeASN1Object();
    }
    return m_bsResult;
}

const ByteString& PCertUtil2::getSubjectPublicKeyInfo() {
    return enterKept() ? kept().m_subjectPublicKeyInfo.toASN1Object() : m_bsResult;
}

// Gives the identifier itself, where PCertUtil::getSubjectPublicKeyAlgorithm gives a display name.
const ByteString& PCertUtil2::getPublicKeyAlgorithm(ByteView certDer) {
    RCertificate cert;
    if (!enterGiven(certDer, cert)) return m_bsResult;
    return oidOf(cert.m_tbsCertificate.m_subjectPublicKeyInfo.m_algorithm, "pPublicKeyAlg");
}

const ByteString& PCertUtil2::getSubjectPublicKey() {
    if (enterKept()) m_bsResult = keyOf(kept().m_subjectPublicKeyInfo);
    return m_bsResult;
}

const ByteString& PCertUtil2::getExtensionValue(ByteView certDer, ByteView oid) {
    RCertificate cert;
    return enterGiven(certDer, cert) ? firstExtension(cert.m_tbsCertificate.m_extensions, oid) : m_bsResult;
}

const ByteString& PCertUtil2::getExtensionValue(ByteView oid) {
    return enterKept() ? firstExtension(kept().m_extensions, oid) : m_bsResult;
}

// `notAfter` is written only on success, so the returned code has to be looked at first.
int PCertUtil2::getValidityNotAfter_value(ByteView certDer, i64& notAfter) {
    if (RCertificate cert; enterGiven(certDer, cert)) notAfter = cert.m_tbsCertificate.m_validity.m_notAfter.m_time;
    return std::exchange(m_nStatus, 0);
}

// Unlike the form that is given a certificate, this leaves the status set after a failure;
// `notBefore` is then unchanged.
int PCertUtil2::getValidityNotBefore_value(i64& notBefore) {
    if (enterKept()) notBefore = kept().m_validity.m_notBefore.m_time;
    return status();
}

int PCertUtil2::getValidityNotAfter_value(i64& notAfter) {
    if (enterKept()) notAfter = kept().m_validity.m_notAfter.m_time;
    return status();
}

// `cert` views certDer from here on and must not be used beyond the life of those bytes. Octets
// after the certificate are tested for separately, so a well-formed one with a single extra octet
// gives 1 as well.
bool PCertUtil2::enterGiven(ByteView certDer, RCertificate& cert, Site site) {
    enterGetter(site.function);
    if (cert.fromASN1Object(certDer, Copy::No) != 0) {
        failStatus(1, "cert", cert, site);
    } else if (!ASN1Object::isOneElement(certDer)) {
        failStatus(1, "cert", "Octets follow the Certificate.", site);
    }
    return status() == 0;
}

bool PCertUtil2::enterKept(Site site) {
    enterGetter(site.function);
    if (!m_pCert) failStatus(1, "m_pTBSCert", "The certificate does not set.", site);
    return m_pCert != nullptr;
}

// Needs m_bsResult to be empty on entry, as that is how a missing extension is recognised at the
// end. A malformed extension before the match fails the call with 2; those after it are not
// decoded. Of two with the same identifier this gives the first, PCertUtil::findExtension the
// last.
const ByteString& PCertUtil2::firstExtension(const RExtensions& extensions, ByteView oid) {
    RExtension extension;
    for (const ByteView der : extensions) {
        if (extension.fromASN1Object(der, Copy::No) != 0) return failResult(2, "ext", extension);
        // The identifier is read before the status is tested, because a failure to read it shows
        // there; such an extension is passed over.
        if (extension.getExtensionID() == oid && extension.status() == 0) {
            m_bsResult = extension.m_extnValue.getValue();
            break;
        }
    }
    return m_bsResult.empty() ? failResult(kNotExist, "m_pTBSCert", "The extension does not exist.") : m_bsResult;
}

}  // namespace Halyard
