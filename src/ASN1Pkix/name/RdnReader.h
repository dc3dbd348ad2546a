#pragma once

#include "ASN1/ASN1ObjectIdentifier.h"
#include "ASN1/ASN1Set.h"

namespace Halyard {

/// Takes RDNs apart into views of their encoding. One reader serves a whole name and allocates only at first, which a
/// record for each attribute would not.
class RdnReader {
public:
    enum class Fault : u8 { None, Attribute, Type };

    /// Whether `rdn` is a SET.
    bool open(ByteView rdn) { return m_rdn.fromASN1Object(rdn, Copy::No) == 0; }
    int count() const { return m_rdn.count(); }

    /// Moves to an attribute of the open RDN.
    Fault select(int index);
    /// The attribute's type as text, valid until the next select.
    ByteView type() const { return m_typeText; }
    /// The attribute's value as a complete element.
    ByteView value() const { return m_attribute[1]; }

private:
    ASN1Set m_rdn;
    ASN1Sequence m_attribute;
    ASN1ObjectIdentifier m_type;
    ByteView m_typeText;
};

}  // namespace Halyard
