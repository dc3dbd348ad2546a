#pragma once

#include "ASN1/ASN1Object.h"

namespace Halyard {

/// OBJECT IDENTIFIER. Outside this class identifiers are text with one blank between the arcs: "1 2 840 113549".
class ASN1ObjectIdentifier : public ASN1Object {
public:
    ASN1ObjectIdentifier() : ASN1Object(kType) {}

    /// Anything but a digit separates arcs. 2 for more than 19 arcs, 3 for fewer than two or one out of range; the
    /// value then stays as it was.
    int setOID(ByteView text);
    /// The text form. Empty, with status 1 for malformed content and 2 for none, on failure.
    const ByteString& getOID();

private:
    static constexpr ASN1Type kType{Tag::Oid, "ASN1Object", "TagType(%d) is not ASN1_TAG_OID"};
};

}  // namespace Halyard
