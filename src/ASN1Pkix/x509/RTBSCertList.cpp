#include "ASN1Pkix/x509/RTBSCertList.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

namespace {

constexpr char kEmptyIssuerText[] = "The issuer is an empty name.";
constexpr char kNotATime[] = "thisUpdate component is not ASN1_TAG_UTCTIME or ASN1_TAG_GENERALIZEDTIME.";

/// The tag to expect of a Time, which has two.
Tag timeTag(const SequenceReader& in) {
    return in.nextHas(Tag::GeneralizedTime) ? Tag::GeneralizedTime : Tag::UtcTime;
}

}  // namespace

int RTBSCertList::getRevokedCertificateCount() {
    return splitRevokedList() ? m_revokedCertificates.count() : 1;
}

int RTBSCertList::getRevokedCertificate(int index, ByteView& entry) {
    enter();
    if (!splitRevokedList()) return fail(1, "m_revokedCertificates", m_revokedCertificates);
    entry = m_revokedCertificates.getComponent(index);
    return m_revokedCertificates.status() != 0 ? fail(2, "m_revokedCertificates", m_revokedCertificates) : 0;
}

int RTBSCertList::decode(ByteView der, Copy copy) {
    m_revokedCertificates.clear();
    m_bsRevokedCertificates.clear();
    m_crlExtensions.clear();
    m_entrySurvey = {};

    SequenceReader in(*this, der, copy);
    in.atLeast(3, {.what = "nCount"});
    in.optional(kHasVersion, m_version, "m_version", Tag::Integer, {.decode = 4});
    in.field(m_signature, "m_signature", Tag::Sequence, {.tag = 7, .decode = 6});
    in.field(m_issuer, "m_issuer", Tag::Sequence, {.tag = 10, .decode = 9});
    in.field(m_thisUpdate, "m_thisUpdate", timeTag(in), {.tag = 13, .decode = 12, .message = kNotATime});
    in.optional(kHasNextUpdate, m_nextUpdate, "m_nextUpdate", timeTag(in), {.decode = 15});
    in.optional(kHasRevokedCertificates, m_bsRevokedCertificates, "m_revokedCertificates", Tag::Sequence);
    in.optional(kHasCrlExtensions, m_crlExtensions, "m_crlExtensions", explicitTag(0), {.decode = 19});
    // A revoked list under a SET or a context tag must not pass for a list without entries.
    in.nothingLeft(20);
    // RFC 5280, 5.1.2.3: the issuer MUST be a non-empty name.
    if (in.result() == 0 && m_issuer.count() == 0) in.fail(21, "m_issuer", kEmptyIssuerText);
    // RFC 5280, 5.3: an entry holds an extension once. Asked here for all the entries in the one pass that also finds
    // their critical extensions, as the search for a serial reads only the serials.
    if (in.result() == 0) m_entrySurvey.readEntries(ASN1Object::contentOf(m_bsRevokedCertificates));
    if (in.result() == 0 && m_entrySurvey.hasExtensionTwice())
        in.fail(23, "m_revokedCertificates", "A CRL entry holds an extension twice.");
    return in.result();
}

int RTBSCertList::encode(DerBuilder& der) {
    if (m_issuer.count() == 0) return fail(7, "m_issuer", kEmptyIssuerText);
    SequenceWriter out(*this, der);
    out.optional(kHasVersion, m_version, "m_version", 1);
    out.field(m_signature, "m_signature", 2);
    out.field(m_issuer, "m_issuer", 3);
    out.field(m_thisUpdate, "m_thisUpdate", 4);
    out.optional(kHasNextUpdate, m_nextUpdate, "m_nextUpdate", 5);
    if (has(kHasRevokedCertificates)) out.raw(m_bsRevokedCertificates);
    out.optional(kHasCrlExtensions, m_crlExtensions, "m_crlExtensions", 7);
    return out.finish();
}

bool RTBSCertList::splitRevokedList() {
    if (m_revokedCertificates.count() > 0 || m_bsRevokedCertificates.empty()) return true;
    if (m_revokedCertificates.fromASN1Object(m_bsRevokedCertificates, Copy::No) == 0) return true;
    // The entries before the fault must not pass for the whole list.
    m_revokedCertificates.clear();
    return false;
}

}  // namespace Halyard
