/*
 * Unwraps a ContentInfo down to its trust list and serves the list's fields. parseCTL leaves the
 * SignedData to PSignedDataProcess, keeps the signer's and the other certificates, and has
 * readList decode the content into m_list. The getters read m_list, so parseCTL has to succeed
 * first; they report failure through the status, whereas parseCTL returns the step that failed.
 */
#include "NvProcess/path/PCertificateTrustListsProcess.h"

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/cms/RContentInfo.h"
#include "ASN1Pkix/ctl/RTrustedCertificate.h"
#include "ASN1Pkix/x509/RExtension.h"
#include "NvProcess/cms/PSignedDataProcess.h"
#include "Util/Format.h"

namespace Halyard {

int PCertificateTrustListsProcess::parseCTL(ByteView contentInfo) {
    enter();
    RContentInfo wrapper;
    if (wrapper.fromASN1Object(contentInfo, Copy::No) != 0) return fail(1, "contentInfo", wrapper);
    const ByteView type = wrapper.getContentType();
    if (wrapper.status() != 0) return fail(2, "contentInfo", wrapper);
    if (type != oid::kSignedData) return fail(3, "bsContentType", "ContentType is not SignedData.");

    PSignedDataProcess message;
    // The given certificates and their precedence go in before the parse, because the parse also
    // verifies the signature.
    for (const ByteString& cert : m_pSignerCerts) message.addSignerCert(cert);
    if (m_preferGiven) message.preferAddedCerts();
    if (message.parseSignedData(wrapper.getContent(), Copy::No) != 0) return fail(4, "signedDataProcess", message);
    if (message.contentType().text() != oid::kCertificateTrustList) {
        return fail(6, "bsContentType", "ContentType is not Certificate Trust Lists.");
    }
    // A message without signers is no error here; the caller has to look at signerCert(), which
    // then stays empty.
    if (message.getSignerInfoCnt() > 0) {
        m_bsSignerCert = message.getSignerCert(0);
        if (message.status() != 0) return fail(8, "signedDataProcess", message);
    }
    const int caPubsResult = message.getCaPubs(m_bsCaPubs);
    // Having no other certificates is a normal outcome and must not fail the list.
    if (caPubsResult != 0 && caPubsResult != PSignedDataProcess::kNoCaPubs)
        return fail(9, "signedDataProcess", message);
    return readList(message.content());
}

ByteView PCertificateTrustListsProcess::sequenceNumber() {
    enter();
    // Cleared first, since an empty view alone does not tell the caller why it is empty.
    m_nStatus = 0;
    ByteView magnitude = m_list.getSequenceNumber();
    if (m_list.status() != 0) {
        failStatus(1, "ctl", m_list);
        return {};
    }
    while (magnitude.size() > 1 && magnitude.front() == 0) magnitude = magnitude.from(1);
    // The octets 00 80 come out as 80; the last octet is never removed.
    return magnitude;
}

int PCertificateTrustListsProcess::readList(ByteView der) {
    // m_list outlives the local message that the content comes from, so Copy::No is not passed.
    if (m_list.fromASN1Object(der) != 0) return fail(10, "ctl", m_list);
    if (m_list.m_version.getVersion() != 1) return fail(11, "ctl", "Only support version 1 CTL.");
    // No extension of a list is acted on, so a critical one refuses the list (RFC 5280, 4.2, as for a certificate).
    if (m_list.has(RCertificateTrustList::kHasExtensions)) {
        for (const ByteView element : m_list.m_extensions) {
            RExtension extension;
            // Even an extension that is not critical must decode, or the list fails with 12.
            if (extension.fromASN1Object(element, Copy::No) != 0) return fail(12, "extension", extension);
            if (extension.isCritical()) {
                return fail(13, "extension",
                            formatText("CTL Extension(%s, critical) is UNKNOWN",
                                       ByteString(extension.getExtensionID()).c_str()));
            }
        }
    }
    m_bsSubjectAlgorithm = m_list.m_subjectAlgorithm.getAlgorithm();
    return m_list.m_subjectAlgorithm.status() == 0 ? 0 : fail(15, "pHashAlg", m_list.m_subjectAlgorithm);
}

const ByteString& PCertificateTrustListsProcess::getPolicyOID(int index) {
    enterGetter();
    RSubjectUsage& usage = m_list.m_subjectUsage;
    const ByteString& policy = usage.getOid(index);
    return usage.status() == 0 ? policy : failResult(1, "m_pSubjectUsage", usage);
}

const ByteString& PCertificateTrustListsProcess::getTrustedCertHash(int index) {
    enterGetter();
    if (!hasSubjects()) return failResult(1, "m_pTrustedSubjects", "The TrustedSubjects does not exist.");
    const ByteView der = m_list.m_trustedSubjects.get(index);
    // The index is not checked beforehand: an empty view stands for a bad one.
    if (der.empty()) return failResult(2, "m_pTrustedSubjects", m_list.m_trustedSubjects);
    RTrustedCertificate subject;
    if (subject.fromASN1Object(der, Copy::No) != 0) return failResult(3, "trustedCert", subject);
    // Kept in a member because the returned reference must outlive the local subject; the next
    // call overwrites it.
    return m_bsResult = subject.m_trustedCertificateHash.getValue();
}

}  // namespace Halyard
