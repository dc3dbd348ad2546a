#pragma once

#include "ASN1/ASN1Time.h"

namespace Halyard {

/// UTCTime: YYMMDDhhmm, optional seconds, then Z or an offset. The years run from 1950 to 2049 (RFC 5280, 4.1.2.5.1).
class ASN1UTCTime : public ASN1Time {
public:
    /// The time value of 2050-01-01 00:00:00, from which on a GeneralizedTime is needed.
    static constexpr i64 kEndOfRange = 2'524'608'000;

    ASN1UTCTime() : ASN1Time(kType) {}

    /// Writes YYMMDDhhmmssZ. 1, and no change, outside the years 1970 to 2049.
    int setUTCTime(i64 time);
    int setValue(ByteView text) override;
    /// Tests a text and takes its time value. Returns 0 or the failing step.
    int checkUTCTime(ByteView text);

    i64 m_UTCTime = kBefore1970;

private:
    static constexpr ASN1Type kType{Tag::UtcTime, "ASN1UTCTime", "TagType(%d) is not ASN1_TAG_UTCTIME"};

    int decode(ByteView der, Copy copy) override;
    int readEnding(ByteView text, CivilTime& fields);
};

}  // namespace Halyard
