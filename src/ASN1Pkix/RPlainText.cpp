#include "ASN1Pkix/RPlainText.h"

#include "ASN1/ASN1OctetString.h"

namespace Halyard {

void RPlainText::add(ByteView item) {
    m_SEQ.addComponent(ASN1OctetString::derOf(item));
}

const ByteString& RPlainText::get(int index) {
    enter();
    m_bsEncoded.clear();
    const ByteView component = m_SEQ.getComponent(index);
    ASN1OctetString octets;
    m_nStatus =
        m_SEQ.status() != 0 ? fail(1, "m_SEQ", m_SEQ) : decodeMember(octets, "asnOctetStr", component, Copy::No, 2);
    if (m_nStatus == 0) m_bsEncoded = octets.getValue();
    return m_bsEncoded;
}

// Every component is read here, so that a list of anything else is no list at all, rather than one whose items fail.
int RPlainText::decode(ByteView der, Copy copy) {
    if (m_SEQ.fromASN1Object(der, copy) != 0) {
        m_SEQ.clear();
        return fail(1, "m_SEQ", m_SEQ);
    }
    for (int i = 0; i < m_SEQ.count(); ++i) {
        ASN1OctetString octets;
        if (const int code = decodeMember(octets, "asnOctetStr", m_SEQ[i], Copy::No, 2)) {
            m_SEQ.clear();
            return code;
        }
    }
    copyTagging(m_SEQ);
    return 0;
}

int RPlainText::encode(DerBuilder& der) {
    return encodeMember(m_SEQ, "m_SEQ", der, 1);
}

}  // namespace Halyard
