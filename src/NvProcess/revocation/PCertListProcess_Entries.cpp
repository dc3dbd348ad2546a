// The entries of a CRL.

#include "ASN1/ASN1Enumerated.h"
#include "ASN1/ASN1Integer.h"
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
/// The content octets of a Time as RFC 5280, 4.1.2.5.1 and 4.1.2.5.2 have DER write them: YYMMDDHHMMSSZ and
/// YYYYMMDDHHMMSSZ.
constexpr size_t kUtcTimeSize = 13;
constexpr size_t kGeneralizedTimeSize = 15;

/// Takes the element at the start of `input` when it has this identifier octet, its length in the form that DER
/// writes (X.690, 10.1 and 8.1.3: definite, short when it can be, else in as few octets as it takes), and some content
/// unless it may be empty. Inline, without the codec, as it runs a few times for every entry of a long list.
bool takePlain(ByteView& input, u8 identifier, ByteView& content, bool mayBeEmpty = false) {
    // A length of more than four octets is refused, and the entry then decoded in full.
    constexpr size_t kMaxLengthOctets = 4;
    if (input.size() < 2 || input[0] != identifier) return false;
    size_t header = 2;
    size_t length = input[1];
    if (length >= ber::kIndefiniteLength) {
        const size_t octets = length & ~size_t{ber::kIndefiniteLength};
        if (octets == 0 || octets > kMaxLengthOctets || input.size() < header + octets || input[header] == 0) {
            return false;
        }
        length = 0;
        for (const size_t end = header + octets; header < end; ++header) length = length << 8 | input[header];
        if (length < ber::kIndefiniteLength) return false;
    }
    if (length > input.size() - header || (length == 0 && !mayBeEmpty)) return false;
    content = input.sub(header, length);
    input = input.from(header + length);
    return true;
}

/// Whether OBJECT IDENTIFIER content is a run of subidentifiers, each in as few octets as it takes (X.690, 8.19.2).
bool isPlainOid(ByteView content) {
    constexpr u8 kMore = 0x80;
    bool starts = true;
    for (const u8 octet : content) {
        if (starts && octet == kMore) return false;
        starts = (octet & kMore) == 0;
    }
    return starts;
}

/// True only for an entry in exactly the DER shape of RFC 5280, 5.1:
///
///     SEQUENCE { INTEGER, UTCTime or GeneralizedTime, SEQUENCE OF SEQUENCE { OBJECT IDENTIFIER, OCTET STRING } }
///
/// the extensions being optional, and the times of the size that 4.1.2.5 gives them. No extension then carries the
/// critical flag, which DER leaves out when FALSE (X.690, 11.5), and every element stands where the full decode
/// looks for it, so such an entry bars the list no more than the full decode would, and is passed over undecoded.
/// Anything else, down to a constructed BOOLEAN or extensions under another tag, is decoded in full.
bool isPlainEntry(ByteView entry) {
    constexpr u8 kSequence = ber::identifier(Tag::Sequence);
    constexpr u8 kUtcTime = ber::identifier(Tag::UtcTime);
    constexpr u8 kGeneralizedTime = ber::identifier(Tag::GeneralizedTime);
    ByteView fields;
    if (!takePlain(entry, kSequence, fields) || !entry.empty()) return false;
    ByteView serial;
    if (!takePlain(fields, ber::identifier(Tag::Integer), serial) || !ASN1Integer::isMinimal(serial)) return false;
    const u8 timeType = fields.empty() ? 0 : fields.front();
    ByteView date;
    if ((timeType != kUtcTime && timeType != kGeneralizedTime) || !takePlain(fields, timeType, date) ||
        date.size() != (timeType == kUtcTime ? kUtcTimeSize : kGeneralizedTimeSize)) {
        return false;
    }
    if (fields.empty()) return true;
    ByteView extensions;
    if (!takePlain(fields, kSequence, extensions) || !fields.empty()) return false;
    while (!extensions.empty()) {
        // Extension ::= SEQUENCE { extnID, critical BOOLEAN DEFAULT FALSE, extnValue }
        ByteView extension;
        ByteView id;
        ByteView value;
        if (!takePlain(extensions, kSequence, extension) || !takePlain(extension, ber::identifier(Tag::Oid), id) ||
            !isPlainOid(id) || !takePlain(extension, ber::identifier(Tag::OctetString), value, true) ||
            !extension.empty()) {
            return false;
        }
    }
    return true;
}

}  // namespace

// RFC 5280, 5.3: a CRL with a critical entry extension that is not understood must not be used at all, whichever
// entry carries it. Only an entry in the plain DER shape is passed over undecoded, so that a long list is read at the
// pace of its bytes.
int PCertListProcess::checkEntryExtensions() {
    for (int position = 0, count = tbs().getRevokedCertificateCount(); position < count; ++position) {
        ByteView entry;
        if (tbs().getRevokedCertificate(position, entry) != 0) return fail(51, "m_pTBSCertList", tbs());
        if (const int code = checkEntry(entry, EntryReading::Usual)) return code;
    }
    return 0;
}

int PCertListProcess::checkEntry(ByteView entry, EntryReading reading) {
    if (reading == EntryReading::Usual && isPlainEntry(entry)) return 0;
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
        if (m_bMandatory || followsIssuers) {
            if (whole.fromASN1Object(entry, Copy::No) != 0) return fail(2, "revokedCert", whole);
        } else {
            if (outline.fromASN1Object(entry, Copy::No) != 0) return fail(4, "revokedCert", outline);
            if (serial.fromASN1Object(outline[0], Copy::No) != 0) return fail(5, "serialNum", serial);
        }
        if (followsIssuers) {
            if (const int code = followCertificateIssuer(whole.m_crlEntryExtensions, subjectIssuer, isOfSubjectIssuer))
                return code;
        }
        if (isOfSubjectIssuer && serial.getMagnitude() == wanted) {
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
