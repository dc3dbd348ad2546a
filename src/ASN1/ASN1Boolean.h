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

    /// True for every non-zero octet (X.690 8.2.2): BER lets a sender spell TRUE as any of them.
    bool getBoolValue() const { return !getValue().empty() && getValue().front() != 0; }

protected:
    /// X.690 8.2.1: the content is exactly one octet.
    int decode(ByteView der, Copy copy) override {
        if (const int step = ASN1Object::decode(der, copy)) return step;
        if (getValue().size() != 1) return fail(1, "m_bsValue", "The content of a BOOLEAN is not one octet.");
        return 0;
    }

private:
    static constexpr u8 kTrue = 0xFF;
    static constexpr ASN1Type kType{Tag::Boolean, "ASN1Boolean", "TagType(%d) is not ASN1_TAG_BOOLEAN"};
};

}  // namespace Halyard
