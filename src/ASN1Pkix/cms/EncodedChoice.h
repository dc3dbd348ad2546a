#pragma once

#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// The base of a CHOICE record that leaves its alternative encoded: a reader looks at m_ucBitMask and decodes m_choice
/// with the record of that alternative.
class EncodedChoice : public SETCodeBase {
public:
    ByteString m_choice;  ///< the complete element, tag included; always a copy

protected:
    explicit EncodedChoice(const char* className) : SETCodeBase(className) {}

    int encode(DerBuilder& der) override;

    /// The body of a setter: 1 when `value` does not encode.
    int setChoice(unsigned alternative, ASN1Value& value, Site site = {});
    /// The end of a decoder. Returns 0.
    int keepChoice(unsigned alternative, ByteView der);
};

}  // namespace Halyard
