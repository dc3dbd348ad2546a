/*
 * Supplies the steps that records share in their setters, getters and CHOICE codecs. A helper runs
 * an operation on a member and, when it fails, reports the record's own step number with the
 * member as the cause. Setters pass the code back, while getters store it in m_nStatus through
 * takeStatus and return their result either way. Values enter a record by being encoded to DER and
 * decoded again, so member and argument need not share a type.
 */
#include "ASN1Pkix/SETCodeBase.h"

#include "ASN1/ASN1BitString.h"
#include "ASN1/ASN1Integer.h"
#include "ASN1/ASN1ObjectIdentifier.h"
#include "ASN1/ASN1Sequence.h"

namespace Halyard {

// Counts one identifier octet, which suits tag numbers up to 30. For 30 82 01 00 the second octet
// gives 0x82 - 0x80 = 2 length octets, so the header is 4. `der` moves only on success, and the
// length's value is not compared with what remains.
int SETCodeBase::skipTagLength(ByteView& der) {
    enter();
    if (der.empty()) return fail(1, "nRemainLen", ber::kLengthError);
    const size_t lengthOctets = der.size() > 1 && der[1] > ber::kIndefiniteLength ? der[1] - ber::kIndefiniteLength : 0;
    const size_t header = 2 + lengthOctets;
    if (der.size() < header) return fail(2, "nRemainLen", ber::kLengthError);
    der = der.from(header);
    return 0;
}

int SETCodeBase::decode(ByteView, Copy) {
    return fail(1, "this", "The record cannot be decoded.");
}

int SETCodeBase::encode(DerBuilder&) {
    return fail(1, "this", "The record cannot be encoded.");
}

int SETCodeBase::copyMember(ASN1Value& member, const char* what, ASN1Value& value, CopySteps steps, Site site) {
    enter(site.function);
    const ByteString der = value.takeASN1Object();
    if (value.status() != 0) return fail(steps.data, "data", value, site);
    // Has to be set before decoding, so that the member expects a replaced tag where the argument
    // was encoded with one.
    member.m_ucImplicit = value.m_ucTaggedType == TagMode::Implicit;
    // Copy::Yes is needed because `der` is a local that ends with this call.
    return decodeMember(member, what, der, Copy::Yes, steps.decode, site);
}

int SETCodeBase::copyMember(ASN1Value& member, const char* what, ASN1Value& value, Site site) {
    return copyMember(member, what, value, CopySteps{}, site);
}

int SETCodeBase::appendTo(ASN1Sequence& list, ASN1Value& value, int step, const char* what, Site site) {
    enter(site.function);
    const ByteString der = value.takeASN1Object();
    // Checked before the append, so a value that does not encode leaves the list as it was.
    if (value.status() != 0) return fail(step, what, value, site);
    list.addComponent(der);
    return 0;
}

int SETCodeBase::setOid(ASN1ObjectIdentifier& member, const char* what, ByteView text, int step, Site site) {
    enter(site.function);
    return member.setOID(text) != 0 ? fail(step, what, member, site) : 0;
}

const ByteString& SETCodeBase::oidOf(ASN1ObjectIdentifier& member, const char* what, int step, Site site) {
    const ByteString& text = member.getOID();
    // Runs after the read, since the read is what sets the member's status.
    takeStatus(member, what, step, site);
    return text;
}

ByteView SETCodeBase::bitsOf(ASN1BitString& member, const char* what, int step, Site site) {
    const ByteView bits = member.getBitString();
    takeStatus(member, what, step, site);
    return bits;
}

ByteView SETCodeBase::componentOf(ASN1Sequence& member, const char* what, int index, int step, Site site) {
    const ByteView component = member.getComponent(index);
    takeStatus(member, what, step, site);
    return component;
}

const ByteString& SETCodeBase::derOf(ASN1Value& member, const char* what, int step, Site site) {
    const ByteString& der = member.toASN1Object();
    takeStatus(member, what, step, site);
    return der;
}

ByteView SETCodeBase::magnitudeOf(const ASN1Integer& member, const char* what, Cause whenNegative, Site site) {
    // Clears an older failure. A getter for several integers starts here and goes on with
    // nextMagnitudeOf, which leaves the status alone when the sign is fine.
    m_nStatus = 0;
    return nextMagnitudeOf(member, what, whenNegative, site);
}

ByteView SETCodeBase::nextMagnitudeOf(const ASN1Integer& member, const char* what, Cause whenNegative, Site site) {
    enter(site.function);
    if (member.isNegative()) failStatus(1, what, whenNegative, site);
    return member.getMagnitude();
}

bool SETCodeBase::readAs(ASN1Value& value, const char* what, ByteView der, int step, Site site) {
    enter(site.function);
    // Emptied before decoding, so `der` must not be a view of m_bsEncoded. With Copy::No, `value`
    // must not outlive the bytes behind `der`.
    m_bsEncoded.clear();
    m_nStatus = decodeMember(value, what, der, Copy::No, step, site);
    return m_nStatus == 0;
}

const ByteString& SETCodeBase::contentAs(ASN1Object&& type, const char* what, ByteView der, Site site) {
    // After a failure m_bsEncoded stays empty, as readAs left it.
    if (readAs(type, what, der, 1, site)) m_bsEncoded = type.getValue();
    return m_bsEncoded;
}

int SETCodeBase::markPresent(unsigned presenceBit, int result) {
    if (result == 0) m_ucBitMask |= presenceBit;
    return result;
}

int SETCodeBase::choose(unsigned alternative, int result) {
    // Assigns where markPresent adds: with a mask of 1, choosing 4 gives 4, while marking 4 gives
    // 5. A failed call keeps the former choice.
    if (result == 0) m_ucBitMask = alternative;
    return result;
}

int SETCodeBase::decodeMember(ASN1Value& member, const char* what, ByteView der, Copy copy, int step, Site site) {
    return member.fromASN1Object(der, copy) != 0 ? fail(step, what, member, site) : 0;
}

int SETCodeBase::encodeMember(ASN1Value& member, const char* what, DerBuilder& der, int step, Site site) {
    return member.encodeInto(der) != 0 ? fail(step, what, member, site) : 0;
}

void SETCodeBase::wrapChoice(DerBuilder& der, DerBuilder::Mark start) const {
    // With a mode of None the encoding stays as it is. Otherwise the content must already have
    // been added, as the wrap covers everything since `start`.
    if (m_ucTaggedType != TagMode::None)
        der.wrap(start, m_ucClass | ber::kConstructed, static_cast<u32>(m_nOptionTagNo));
}

int SETCodeBase::failUnknownChoice(int step, Site site) {
    return fail(step, "asnObj", "Unknown component is chosen.", site);
}

int SETCodeBase::failNothingChosen(int step, Site site) {
    return fail(step, "m_ucBitMask", "Any component is not chosen.", site);
}

void SETCodeBase::takeStatus(const ASN1Value& member, const char* what, int step, Site site) {
    enter(site.function);
    // Writes 0 on success too, so a second call in one getter would erase the failure of the
    // first.
    m_nStatus = member.status() != 0 ? fail(step, what, member, site) : 0;
}

}  // namespace Halyard
