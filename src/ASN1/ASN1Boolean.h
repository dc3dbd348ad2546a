#pragma once

#include "ASN1/ASN1Object.h"

namespace Halyard {

class ASN1Boolean : public ASN1Object {
public:
    ASN1Boolean() : ASN1Object(kType) {}

    using ASN1Object::setValue;
    void setValue(std::same_as<bool> auto value) {
        const u8 content[] = {value ? kTrue : u8{0}};
        m_bsValue.assign(content);
    }

    /// True for DER's TRUE alone: another non-zero octet reads as false.
    bool getBoolValue() const { return !getValue().empty() && getValue().front() == kTrue; }

private:
    static constexpr u8 kTrue = 0xFF;
    static constexpr ASN1Type kType{Tag::Boolean, "ASN1Boolean", "TagType(%d) is not ASN1_TAG_BOOLEAN"};
};

}  // namespace Halyard
