#include "NvProcess/keys/KeyAttribute.h"

#include "ASN1/ASN1BitString.h"
#include "ASN1Pkix/x509/RAttribute.h"

namespace Halyard {

ByteString bitStringAttribute(ByteView type, ByteView bits) {
    ASN1BitString value;
    value.setBitString(bits);
    RAttribute attribute;
    attribute.setAttrType(type);
    attribute.m_attrValues.addComponent(value.toASN1Object());
    return attribute.takeASN1Object();
}

}  // namespace Halyard
