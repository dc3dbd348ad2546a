#include "ASN1Pkix/cmp/RPKIBody.h"

#include "ASN1/ASN1Null.h"
#include "ASN1Pkix/cmp/RCertReqMessages.h"
#include "ASN1Pkix/cmp/RGenMsgContent.h"
#include "ASN1Pkix/cmp/RRevReqContent.h"

namespace Halyard {

void RPKIBody::setInitializationRequest(RCertReqMessages& requests) {
    store(kIr, requests);
}

void RPKIBody::setKeyUpdateRequest(RCertReqMessages& requests) {
    store(kKur, requests);
}

void RPKIBody::setKeyRecoveryRequest(RCertReqMessages& requests) {
    store(kKrr, requests);
}

void RPKIBody::setRevocationRequest(RRevReqContent& requests) {
    store(kRr, requests);
}

void RPKIBody::setGeneralMessage(RGenMsgContent& content) {
    store(kGenm, content);
}

void RPKIBody::setPKIConfirmContent() {
    ASN1Null nothing;
    store(kConf, nothing);
}

void RPKIBody::store(unsigned alternative, ASN1Value& content) {
    DerBuilder der;
    const DerBuilder::Mark start = der.mark();
    content.encodeInto(der);
    der.wrap(start, ber::kContextClass | ber::kConstructed, alternative);
    m_content = der.finish();
    m_ucBitMask = alternative;
}

int RPKIBody::decode(ByteView der, Copy) {
    ASN1Object element;
    if (const int step = decodeMember(element, "asnPKIBody", der, Copy::No, 1)) return step;
    if (element.m_ucTaggedType != TagMode::Explicit)
        return fail(2, "asnPKIBody", "The PKIBody tag type is not EXPLICIT.");
    m_ucBitMask = element.m_nOptionTagNo;
    if (m_ucBitMask > kError) {
        return fail(3, "asnPKIBody", "Unknown component is chosen. (or Any component does not chosen.)");
    }
    m_content = der;
    return 0;
}

int RPKIBody::encode(DerBuilder& der) {
    if (m_ucBitMask == kNothingChosen) return fail(1, "m_ucBitMask", "AnyComponent is not chosen.");
    der.add(m_content);
    return 0;
}

}  // namespace Halyard
