/*
 * Reads the signed content of a time-stamp token: five required fields, then up to five optional
 * ones, each with a presence bit.
 */
#include "ASN1Pkix/tsp/RTSTInfo.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int RTSTInfo::getSerialNumber(ByteString& serial) {
    enter();
    // Checked first because a magnitude has no sign: -5 would otherwise be returned as 5.
    if (m_serialNumber.isNegative()) return fail(1, "m_serialNumber", "serial number is not negative");
    serial = m_serialNumber.getMagnitude();
    return 0;
}

int RTSTInfo::decode(ByteView der, Copy) {
    SequenceReader in(*this, der, Copy::Yes);
    // Five is the number of required fields, version to genTime.
    in.atLeast(5, {.what = "count"});
    in.field(m_version, "m_version", Tag::Integer, {.tag = 5, .decode = 4});
    in.field(m_policy, "m_policy", Tag::Oid, {.tag = 8, .decode = 7});
    in.field(m_messageImprint, "m_messageImprint", Tag::Sequence, {.tag = 11, .decode = 10});
    in.field(m_serialNumber, "m_serialNumber", Tag::Integer, {.tag = 14, .decode = 13});
    in.field(m_genTime, "m_genTime", Tag::GeneralizedTime, {.tag = 17, .decode = 16});
    in.optional(kHasAccuracy, m_accuracy, "m_accuracy", Tag::Sequence, {.decode = 19});
    // An absent ordering means FALSE. Storing it keeps an earlier decode's value from remaining,
    // while kHasOrdering still tells an absent flag from a written one.
    if (!in.optional(kHasOrdering, m_ordering, "m_ordering", Tag::Boolean, {.decode = 21})) m_ordering.setValue(false);
    in.optional(kHasNonce, m_nonce, "m_nonce", Tag::Integer, {.decode = 24});
    in.optional(kHasTsa, m_tsa, "m_tsa", wrappedIn(0), {.decode = 27});
    in.optional(kHasExtensions, m_extensions, "m_extensions", implicitTag(1), {.decode = 29});
    return in.result();
}

}  // namespace Halyard
