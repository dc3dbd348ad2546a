/*
 * Decodes a trust list and hands out its sequence number. decode fills the members in DER order,
 * and getSequenceNumber later judges the number's sign and value, which decode does not do.
 */
#include "ASN1Pkix/ctl/RCertificateTrustList.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

ByteView RCertificateTrustList::getSequenceNumber() {
    const ByteView magnitude = magnitudeOf(m_SequenceNumber, "m_SequenceNumber", "SequenceNumber is negative.");
    // A DER zero (02 01 00) has the one-octet magnitude 00 and gets status 2. Testing the status
    // first keeps the 1 of a negative number, and testing the size first keeps front() off an
    // empty view.
    if (m_nStatus == 0 && magnitude.size() == 1 && magnitude.front() == 0) {
        failStatus(2, "m_SequenceNumber", "SequenceNumber is zero.");
    }
    return magnitude;
}

int RCertificateTrustList::decode(ByteView der, Copy copy) {
    constexpr unsigned kNoPresenceBit = 0;
    SequenceReader in(*this, der, copy);
    in.atLeast(5, {.what = "nCount"});
    // Absence is not recorded in a bit; the default is stored instead, so m_version reads 1 either
    // way.
    if (!in.optional(kNoPresenceBit, m_version, "m_version", Tag::Integer, {.decode = 4})) m_version.setValue(1);
    in.field(m_subjectUsage, "m_subjectUsage", Tag::Sequence, {.tag = 7, .decode = 6});
    in.optional(kHasListIdentifier, m_listIdentifier, "m_listIdentifier", Tag::OctetString, {.decode = 9});
    in.field(m_SequenceNumber, "m_SequenceNumber", Tag::Integer,
             {.tag = 12, .decode = 11, .message = "sequenceNumber component is not ASN1_TAG_INTEGER."});
    // Time is a CHOICE of two types, so neither date names a tag here.
    in.field(m_thisUpdate, "m_thisUpdate", {.decode = 14});
    in.field(m_NextUpdate, "m_NextUpdate", {.decode = 16});
    in.field(m_subjectAlgorithm, "m_subjectAlgorithm", Tag::Sequence, {.tag = 19, .decode = 18});
    in.optional(kHasTrustedSubjects, m_trustedSubjects, "m_trustedSubjects", Tag::Sequence, {.decode = 21});
    in.optional(kHasExtensions, m_extensions, "m_extensions", Tag::Sequence, {.decode = 23});
    return in.result();
}

}  // namespace Halyard
