#pragma once

#include <vector>

#include "ASN1Pkix/ctl/RCertificateTrustList.h"
#include "NvProcess/ProcessBase.h"

namespace Halyard {

/// Reads one certificate trust list and verifies its signature. Whether its signer, usage and dates will do is for the
/// caller to decide.
class PCertificateTrustListsProcess : public ProcessBase {
public:
    PCertificateTrustListsProcess() : ProcessBase("PCertificateTrustListsProcess") {}

    /// A certificate that may have signed the list, for lists that do not carry it.
    void addSignerCert(ByteView cert) { m_pSignerCerts.emplace_back(cert); }
    /// Matches the signer identifier against those certificates before the list's own.
    void preferGivenSigners() { m_preferGiven = true; }

    /// Takes a ContentInfo. 1 to 3: it holds no SignedData; 4: that is malformed or does not verify; 6, 10, 15: the
    /// content is no trust list; 11: nor of version 1.
    int parseCTL(ByteView contentInfo);

    /// The first signer's; empty without a signer.
    const ByteString& signerCert() const { return m_bsSignerCert; }
    /// The message's other certificates, as a SEQUENCE OF Certificate; empty when there are none.
    const ByteString& caPubs() const { return m_bsCaPubs; }
    /// The hash by which subjects are named, as OID text.
    ByteView subjectAlgorithm() const { return m_bsSubjectAlgorithm; }
    i64 thisUpdate() const { return m_list.m_thisUpdate.m_time; }
    i64 nextUpdate() const { return m_list.m_NextUpdate.m_time; }
    /// The same as a text shows them: the dates as written, before 1970 as after.
    i64 printedThisUpdate() const { return m_list.m_thisUpdate.printedTime(); }
    i64 printedNextUpdate() const { return m_list.m_NextUpdate.printedTime(); }
    /// The magnitude, without leading zeros. Status 1 for a number that is negative or zero.
    ByteView sequenceNumber();
    /// Empty when the list has none.
    ByteView listIdentifier() const {
        return m_list.has(RCertificateTrustList::kHasListIdentifier) ? m_list.m_listIdentifier.getValue() : ByteView();
    }

    int usageCount() const { return m_list.m_subjectUsage.count(); }
    /// Status 1 for a bad index or identifier.
    const ByteString& getPolicyOID(int index);

    int trustedSubjectCount() const { return hasSubjects() ? m_list.m_trustedSubjects.count() : 0; }
    /// Status 1 for a list without subjects, 2 for a bad index, 3 for a malformed subject.
    const ByteString& getTrustedCertHash(int index);

private:
    bool hasSubjects() const { return m_list.has(RCertificateTrustList::kHasTrustedSubjects); }
    int readList(ByteView der);

    std::vector<ByteString> m_pSignerCerts;
    bool m_preferGiven = false;
    ByteString m_bsSignerCert;
    ByteString m_bsCaPubs;
    ByteString m_bsSubjectAlgorithm;
    RCertificateTrustList m_list;
};

}  // namespace Halyard
