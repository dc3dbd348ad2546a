#pragma once

#include "ASN1Pkix/SequenceOf.h"

namespace Halyard {

/// PKIFreeText ::= SEQUENCE OF UTF8String                            (RFC 4210, 5.1.1)
///
/// Nothing makes a sender keep to UTF-8, so a reader can ask whether a text is.
class RPKIFreeText : public SequenceOf {
public:
    RPKIFreeText() : SequenceOf("RPKIFreeText") {}

    /// The octets of a text. Given `converted`, a text that passes checkUTF8 comes back in UCS-2, low octet first, and
    /// the flag tells whether it did. Status 1 for a bad index, 2 for an element of another type.
    const ByteString& getUTF8String(int index, bool* converted = nullptr);

    /// Whether the text, up to its first NUL, is UTF-8 (RFC 3629, 4) with no ASCII controls but TAB, LF and CR.
    static bool checkUTF8(ByteView text);
};

}  // namespace Halyard
