/*
 * Holds a name as the encoded bytes of one alternative, with m_ucBitMask telling which. The
 * setters build a typed value, tag it and hand it to store, while decode keeps the element it was
 * given. The getters decode those bytes afresh at each call and do not check which alternative is
 * chosen.
 */
#include "ASN1Pkix/x509/RGeneralName.h"

#include "ASN1/ASN1IA5String.h"
#include "ASN1/ASN1ObjectIdentifier.h"
#include "ASN1/ASN1OctetString.h"
#include "ASN1Pkix/name/NameGrammar.h"
#include "ASN1Pkix/name/RRDNSequence.h"
#include "ASN1Pkix/name/UDNSettings.h"
#include "ASN1Pkix/x509/RAnotherName.h"

namespace Halyard {

int RGeneralName::setRFC822Name(ByteView address) {
    enter();
    ASN1IA5String text;
    if (text.setValue(address) != 0) return fail(1, "asnRFC822Name", text);
    // The tag number is one less than the alternative: [1] goes with kRfc822Name, 2.
    text.setImplicitTag(1);
    return store(kRfc822Name, text, "asnRFC822Name", 2);
}

int RGeneralName::setDirectoryName(RRDNSequence& name) {
    RRDNSequence copy;
    if (const int step = copyMember(copy, "rdnSequence", name)) return step;
    // The tag goes on the copy, so the caller's name keeps its own. It is explicit because Name is
    // a CHOICE, which has no single tag to replace.
    copy.setExplicitTag(4);
    return store(kDirectoryName, copy, "rdnSequence", 3);
}

int RGeneralName::setDirectoryName(ByteView dnText) {
    enter();
    RRDNSequence name;
    if (UDNSettings::Str2RDN(dnText, name) != 0) return fail(1, "UDNSettings::Str2RDN");
    name.setExplicitTag(4);
    return store(kDirectoryName, name, "rdnSequence", 2);
}

const ByteString& RGeneralName::getRFC822Name() {
    return contentAs(ASN1IA5String(), "asnRFC822Name", m_alternative);
}

const ByteString& RGeneralName::getDNSName() {
    return contentAs(ASN1IA5String(), "asnDNSName", m_alternative);
}

const ByteString& RGeneralName::getUniformResourceIdentifier() {
    return contentAs(ASN1IA5String(), "asnUniformResId", m_alternative);
}

const ByteString& RGeneralName::getIPAddress() {
    return contentAs(ASN1OctetString(), "asnIPAddr", m_alternative);
}

const ByteString& RGeneralName::getRegisteredID() {
    ASN1ObjectIdentifier id;
    if (readAs(id, "asnRegisteredID", m_alternative)) m_bsEncoded = oidOf(id, "asnRegisteredID");
    return m_bsEncoded;
}

const ByteString& RGeneralName::getDNformDirectoryName() {
    RRDNSequence name;
    // A name without RDNs skips the printing and raises no failure here.
    if (readAs(name, "rdnSequence", m_alternative) && name.count() > 0) {
        if (UDNSettings::RDN2Str(name, m_bsEncoded) != 0) failStatus(1, "rdnSequence", "Make DN String failed.");
    }
    return m_bsEncoded;
}

const ByteString& RGeneralName::getOtherName(ByteString& typeId) {
    RAnotherName name;
    // The [0] tag stands in place of the SEQUENCE tag, so the reader has to be told that the
    // tagging is implicit.
    name.m_ucImplicit = true;
    if (!readAs(name, "anotherName", m_alternative)) return m_bsEncoded;
    // Assigned before the status is checked, so typeId is overwritten even when the call ends with
    // status 2.
    typeId = name.getTypeId();
    if (name.status() != 0) {
        failStatus(2, "anotherName", name);
    } else {
        m_bsEncoded = std::move(name.m_value);
    }
    return m_bsEncoded;
}

int RGeneralName::decode(ByteView der, Copy) {
    // Cleared first, so that a refused input leaves nothing chosen instead of the earlier name.
    m_ucBitMask = 0;
    m_alternative.clear();
    ASN1Object element;
    if (const int step = decodeMember(element, "asnObj", der, Copy::No, 2)) return step;

    // Adding one keeps 0 free for nothing chosen: [4] gives 5, kDirectoryName, while [3] gives 4,
    // which no case accepts.
    const auto alternative = static_cast<unsigned>(element.m_nOptionTagNo + 1);
    switch (alternative) {
        case kOtherName:
        case kRfc822Name:
        case kDnsName:
        case kDirectoryName:
        case kUniformResourceIdentifier:
        case kIpAddress:
        case kRegisteredId: break;
        default: return failNothingChosen(3);
    }
    // Every reader of a directoryName takes it as the one Name it must be: `84 <Name>`, an empty [4], a SET or a
    // Name wrapped twice are no name at all.
    if (alternative == kDirectoryName && !dn::isDirectoryName(der)) {
        return fail(4, "rdnSequence", "The directoryName is not one Name under a constructed [4].");
    }
    // Set only after the checks have passed; m_alternative takes the whole element, tag included,
    // which is what the getters decode.
    m_ucBitMask = alternative;
    m_alternative = der;
    return 0;
}

int RGeneralName::encode(DerBuilder& der) {
    if (m_ucBitMask == 0) return fail(1, "m_ucBitMask", kNothingChosenText);
    // Marked before the alternative is added, so that wrapChoice knows where the bytes to wrap
    // begin.
    const DerBuilder::Mark start = der.mark();
    der.add(m_alternative);
    wrapChoice(der, start);
    return 0;
}

int RGeneralName::store(unsigned alternative, ASN1Value& value, const char* what, int step, Site site) {
    // The value is encoded here, and its status is read only afterwards to learn whether that
    // worked. The earlier alternative is replaced even if it did not.
    m_alternative = value.takeASN1Object();
    return choose(alternative, value.status() != 0 ? fail(step, what, value, site) : 0);
}

}  // namespace Halyard
