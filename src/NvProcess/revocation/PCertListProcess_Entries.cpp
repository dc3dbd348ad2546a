// The entries of a CRL.

#include "ASN1/ASN1Enumerated.h"
#include "ASN1/ASN1Integer.h"
#include "ASN1/ASN1ObjectIdentifier.h"
#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/name/UDNSettings.h"
#include "ASN1Pkix/x509/RExtension.h"
#include "ASN1Pkix/x509/RGeneralName.h"
#include "ASN1Pkix/x509/RGeneralNames.h"
#include "ASN1Pkix/x509/RRevokedCertificate.h"
#include "NvProcess/revocation/CrlExtensions.h"
#include "NvProcess/revocation/PCertListProcess.h"
#include "Util/Format.h"
#include "Util/Text.h"

namespace Halyard {
namespace {

constexpr int kLastReasonCode = 10;

/// The first entry that bars the list by what the survey of the entries found: one that does not decode, or the first
/// to carry a critical extension that is not acted on.
std::optional<size_t> firstBarringEntry(const CrlEntrySurvey& survey) {
    std::optional<size_t> barring = survey.firstUnread();
    for (const CrlEntrySurvey::Critical& critical : survey.critical()) {
        if (barring && *barring <= critical.firstEntry) continue;
        ASN1ObjectIdentifier id;
        const bool isKnown = id.fromASN1Object(critical.oid, Copy::No) == 0 && isActedOn(id.getOID(), CrlPart::Entry) &&
                             id.status() == 0;
        if (!isKnown) barring = critical.firstEntry;
    }
    return barring;
}

}  // namespace

// RFC 5280, 5.3: a CRL with a critical entry extension that is not understood must not be used at all, whichever
// entry carries it. The decode of the list has read every entry's extnIDs and critical flags in its one pass over
// them; only the entry that bars the list is read again, in full, for the refusal that it gives.
int PCertListProcess::checkEntryExtensions() {
    const std::optional<size_t> barring = firstBarringEntry(tbs().entrySurvey());
    if (!barring) return 0;
    ByteView entry;
    if (tbs().getRevokedCertificate(static_cast<int>(*barring), entry) != 0) return fail(51, "m_pTBSCertList", tbs());
    const int code = checkEntry(entry, EntryReading::Full);
    return code != 0 ? code : fail(51, "revokedCert", "A CRL entry cannot be read.");
}

int PCertListProcess::checkEntry(ByteView entry, EntryReading reading) {
    if (reading == EntryReading::Usual) {
        CrlEntrySurvey survey;
        survey.readEntry(entry, 0);
        if (!survey.hasExtensionTwice() && !firstBarringEntry(survey)) return 0;
    }
    RRevokedCertificate revoked;
    if (revoked.fromASN1Object(entry, Copy::No) != 0) return fail(51, "revokedCert", revoked);
    for (const ByteView element : revoked.m_crlEntryExtensions) {
        RExtension extension;
        if (extension.fromASN1Object(element, Copy::No) != 0) return fail(51, "extension", extension);
        const ByteView id = extension.getExtensionID();
        if (extension.status() != 0) return fail(51, "extension", extension);
        if (extension.isCritical() && !isActedOn(id, CrlPart::Entry)) {
            return fail(52, "extension",
                        formatText("CRL Entry Extension(%s, critical) is UNKNOWN", ByteString(id).c_str()));
        }
    }
    return 0;
}

int PCertListProcess::isRevoked(ByteView serialNumber, bool& revoked, int* index) {
    enter();
    revoked = false;
    const bool followsIssuers = m_isIndirect && m_subject;
    // The name that the entries are held against, prepared once for them all.
    const PreparedName subjectIssuer =
        followsIssuers ? PreparedName(m_subject->cert.m_tbsCertificate.m_issuer) : PreparedName();
    bool isOfSubjectIssuer = !followsIssuers || mayBeSubjectIssuer(tbs().m_issuer, subjectIssuer);
    // Each serial is a decoded INTEGER, minimal as X.690 8.3.2 has it, so that its magnitude (the content less its
    // sign octet, which the comparison ignores) stands for its value: no padding makes or hides a match.
    const ByteView wanted = serialNumber;

    // These serve every entry, so that the search allocates nothing.
    RRevokedCertificate whole;
    ASN1Sequence outline;
    ASN1Integer& serial = whole.m_userCertificate;
    for (int position = 0, count = tbs().getRevokedCertificateCount(); position < count; ++position) {
        ByteView entry;
        if (tbs().getRevokedCertificate(position, entry) != 0) return fail(1, "m_pTBSCertList", tbs());
        const bool isDecoded = m_bMandatory || followsIssuers;
        // The serial of an entry in the plain DER shape is taken without the codec, as a long list is read.
        const std::optional<ByteView> plain = isDecoded ? std::nullopt : CrlEntrySurvey::plainSerial(entry);
        if (isDecoded) {
            if (whole.fromASN1Object(entry, Copy::No) != 0) return fail(2, "revokedCert", whole);
        } else if (!plain) {
            if (outline.fromASN1Object(entry, Copy::No) != 0) return fail(4, "revokedCert", outline);
            if (serial.fromASN1Object(outline[0], Copy::No) != 0) return fail(5, "serialNum", serial);
        }
        if (followsIssuers) {
            if (const int code = followCertificateIssuer(whole.m_crlEntryExtensions, subjectIssuer, isOfSubjectIssuer))
                return code;
        }
        if (isOfSubjectIssuer && (plain ? ASN1Integer::magnitudeOf(*plain) : serial.getMagnitude()) == wanted) {
            if (index) *index = position;
            revoked = true;
            return 0;
        }
    }
    return m_coveredReasons == kEveryReason ? 0
                                            : fail(kSomeReasonsOnly, "reasons", "The CRL covers only some reasons.");
}

// A name that cannot be compared may be the issuer's: that errs towards revoked. Case, string type and spaces are
// already no difference to the comparison.
bool PCertListProcess::mayBeSubjectIssuer(const RRDNSequence& name, const PreparedName& subjectIssuer) {
    const int result = PreparedName(name).compare(subjectIssuer);
    return result != UDNSettings::kRdnMismatch && result != UDNSettings::kCountMismatch;
}

// A certificateIssuer holds for its entry and for those that follow (RFC 5280, 5.3.3).
int PCertListProcess::followCertificateIssuer(const RExtensions& extensions, const PreparedName& subjectIssuer,
                                              bool& isOfSubjectIssuer) {
    for (const ByteView element : extensions) {
        RExtension extension;
        if (extension.fromASN1Object(element, Copy::No) != 0) return fail(3, "extension", extension);
        if (extension.getExtensionID() != oid::kCertificateIssuer) continue;
        RGeneralNames names;
        if (names.fromWholeASN1Object(extension.m_extnValue.getValue(), Copy::No) != 0)
            return fail(3, "generalNames", names);

        std::optional<bool> isNamed;
        for (const ByteView encoded : names) {
            RGeneralName name;
            if (name.fromASN1Object(encoded) != 0) return fail(3, "generalName", name);
            if (name.m_ucBitMask != RGeneralName::kDirectoryName) continue;
            RRDNSequence dn;
            if (dn.fromASN1Object(name.m_alternative, Copy::No) != 0) return fail(3, "generalName", dn);
            isNamed = isNamed.value_or(false) || mayBeSubjectIssuer(dn, subjectIssuer);
        }
        isOfSubjectIssuer = isNamed.value_or(true);
    }
    return 0;
}

int PCertListProcess::getRevokedCertificate(int index, Entry& entry) {
    enter();
    entry = {};
    if (index < 0 || index >= tbs().getRevokedCertificateCount()) {
        return fail(1, "m_pTBSCertList", formatText("index(%d) is exceed the number of RevokedCertificates.", index));
    }
    ByteView der;
    if (tbs().getRevokedCertificate(index, der) != 0) return fail(2, "m_pTBSCertList", tbs());
    RRevokedCertificate revoked;
    if (revoked.fromASN1Object(der, Copy::No) != 0) return fail(3, "revokedCert", revoked);

    entry.serialNumber = revoked.m_userCertificate.getMagnitude();
    // The date as written, before 1970 as after, for the text that reports it; a placeholder of zeros is none.
    if (!revoked.m_revocationDate.m_date) return fail(3, "revokedCert", "The revocationDate is no date.");
    entry.revocationDate = revoked.m_revocationDate.printedTime();
    if (m_tThisUpdate < revoked.m_revocationDate.m_time) {
        return fail(5, "revokedCert", "The ThisUpdate is earlier than revocationDate.");
    }
    bool hasReason = false;
    for (const ByteView element : revoked.m_crlEntryExtensions) {
        RExtension extension;
        if (extension.fromASN1Object(element, Copy::No) != 0) return fail(7, "extension", extension);
        if (const int code = readEntryExtension(extension, entry)) return code;
        hasReason = hasReason || extension.getExtensionID() == oid::kReasonCode;
    }
    return hasReason || !m_bMandatory ? 0 : fail(18, "m_bMandatory", "CRL EntryExtension ReasonCode does not exist.");
}

int PCertListProcess::readEntryExtension(RExtension& extension, Entry& entry) {
    const ByteView id = extension.getExtensionID();
    const ByteView value = extension.m_extnValue.getValue();
    if (id == oid::kReasonCode) {
        ASN1Enumerated reason;
        if (reason.fromWholeASN1Object(value, Copy::No) != 0) return fail(8, "asnEnum", reason);
        entry.reasonCode = reason.fitsInt() ? reason.getIntValue() : -1;
        if (entry.reasonCode < 0 || entry.reasonCode > kLastReasonCode) {
            return fail(9, "nReasonCode", "Unknown Reason Code.");
        }
    } else if (id == oid::kHoldInstructionCode) {
        ASN1ObjectIdentifier instruction;
        if (instruction.fromWholeASN1Object(value, Copy::No) != 0) return fail(10, "asnOid", instruction);
        entry.holdInstructionCode = instruction.getOID();
        if (instruction.status() != 0) return fail(11, "asnOid", instruction);
    } else if (id == oid::kInvalidityDate) {
        RTime time;
        if (time.fromWholeASN1Object(value) != 0) return fail(12, "time", time);
        entry.invalidityDate = time.m_time;
    } else if (id == oid::kCertificateIssuer) {
        return readCertificateIssuer(value, entry.certificateIssuer);
    }
    return 0;
}

int PCertListProcess::readCertificateIssuer(ByteView extnValue, ByteString& dnText) {
    RGeneralNames names;
    if (names.fromWholeASN1Object(extnValue, Copy::No) != 0) return fail(13, "generalNames", names);
    const ByteView first = names.get(0);
    if (names.status() != 0) return fail(14, "generalNames", names);
    RGeneralName name;
    if (name.fromASN1Object(first) != 0) return fail(15, "generalName", name);
    if (name.m_ucBitMask != RGeneralName::kDirectoryName) {
        return fail(16, "generalName", "certificateIssuer is not DNSName.");
    }
    // The text is for messages alone: a name that has none, such as one in a UniversalString, is still the name that
    // followCertificateIssuer compared, and its entry stands.
    dnText = name.getDNformDirectoryName();
    return 0;
}

}  // namespace Halyard
