#pragma once

#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// DisplayText ::= CHOICE {                                          (RFC 5280, 4.2.1.4)
///     ia5String      IA5String,
///     visibleString  VisibleString,
///     bmpString      BMPString,
///     utf8String     UTF8String }
class RDisplayText : public SETCodeBase {
public:
    static constexpr unsigned kIa5String = 1;
    static constexpr unsigned kVisibleString = 2;
    static constexpr unsigned kBmpString = 4;
    static constexpr unsigned kUtf8String = 8;

    RDisplayText() : SETCodeBase("RDisplayText") {}

    /// The whole element of the chosen alternative; always a copy.
    ByteString m_bsChoice;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
