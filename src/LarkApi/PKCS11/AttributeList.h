#pragma once

#include <vector>

#include "LarkApi/PKCS11/Cryptoki.h"
#include "Util/ByteString.h"

namespace Halyard {

/// A template to hand to a module. It owns its values, and so wipes them.
class AttributeList {
public:
    struct Attribute {
        Attribute(ck::CK_ULONG id, ByteView bytes) : type(id), value(bytes) {}
        Attribute(ck::CK_ULONG id, const char* text) : Attribute(id, ByteView(text)) {}
        Attribute(ck::CK_ULONG id, bool flag) : type(id) { value += static_cast<u8>(flag); }
        Attribute(ck::CK_ULONG id, ck::CK_ULONG number)
            : Attribute(id, ByteView(reinterpret_cast<const u8*>(&number), sizeof number)) {}

        ck::CK_ULONG type;
        ByteString value;
    };

    AttributeList(std::initializer_list<Attribute> attributes) : m_attributes(attributes) {}

    void add(std::initializer_list<Attribute> attributes) { m_attributes.insert(m_attributes.end(), attributes); }

    /// The module's form of the list, which holds until the list changes.
    ck::CK_ATTRIBUTE* data() {
        m_records.clear();
        for (auto& [type, value] : m_attributes)
            m_records.push_back({type, value.data(), static_cast<ck::CK_ULONG>(value.size())});
        return m_records.data();
    }
    ck::CK_ULONG size() const { return static_cast<ck::CK_ULONG>(m_attributes.size()); }
    const std::vector<Attribute>& attributes() const { return m_attributes; }

private:
    std::vector<Attribute> m_attributes;
    std::vector<ck::CK_ATTRIBUTE> m_records;
};

}  // namespace Halyard
