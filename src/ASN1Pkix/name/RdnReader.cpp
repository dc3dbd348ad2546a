/*
 * Moves the reader to one attribute, checking for two components led by an object identifier
 * before the type is turned into text.
 */
#include "ASN1Pkix/name/RdnReader.h"

namespace Halyard {

RdnReader::Fault RdnReader::select(int index) {
    if (m_attribute.fromASN1Object(m_rdn[index], Copy::No) != 0 || m_attribute.count() != 2 ||
        !m_attribute.componentIs(0, Tag::Oid) || m_type.fromASN1Object(m_attribute[0], Copy::No) != 0) {
        return Fault::Attribute;
    }
    m_typeText = m_type.getOID();
    return m_type.status() != 0 ? Fault::Type : Fault::None;
}

}  // namespace Halyard
