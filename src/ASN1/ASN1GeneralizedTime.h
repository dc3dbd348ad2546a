#pragma once

#include "ASN1/ASN1Time.h"

namespace Halyard {

/// GeneralizedTime: YYYYMMDDhhmmss, an optional fraction after '.', then Z.
///
/// The decoder takes a text that starts with '0', such as the placeholder 00000000000000Z, unchecked as kBefore1970.
class ASN1GeneralizedTime : public ASN1Time {
public:
    enum class Before1970 : bool { Refuse, Accept };

    /// The rule is the decoder's; setValue always accepts such dates.
    explicit ASN1GeneralizedTime(Before1970 rule = Before1970::Refuse) : ASN1Time(kType), m_rule(rule) {}

    /// Writes YYYYMMDDhhmmssZ. 1, and no change, outside the years 1970 to 9999.
    int setGMTTime(i64 time);
    int setValue(ByteView text) override;
    /// Tests a text and takes its time value and fraction. Returns 0 or the failing step.
    int checkGMTTime(ByteView text, Before1970 rule);

    i64 m_GMTTime = kBefore1970;
    int m_nFraction = 0;  ///< microseconds

private:
    static constexpr ASN1Type kType{Tag::GeneralizedTime, "ASN1GeneralizedTime",
                                    "TagType(%d) is not ASN1_TAG_GENERALIZEDTIME"};

    int decode(ByteView der, Copy copy) override;
    static int readMicroseconds(ByteView fraction);

    Before1970 m_rule;
};

}  // namespace Halyard
