#pragma once

#include <optional>

#include "ASN1/ASN1Object.h"
#include "Platform/Calendar.h"

namespace Halyard {

/// What UTCTime and GeneralizedTime share. Each keeps its text as the content, and beside it the time value (seconds
/// since 1970-01-01 UTC) of the last text that passed its check. A text that fails it gives 3 from the decoder, or 4
/// with Copy::No.
class ASN1Time : public ASN1Object {
public:
    /// The time value of every date before 1970.
    static constexpr i64 kBefore1970 = -1;

    /// The date of the last text that passed its check, as it is, before 1970 as after (kBefore1970 aside): what a
    /// text that prints the date shows. None for a text that is no date, such as a placeholder.
    std::optional<i64> m_date;

protected:
    using ASN1Object::ASN1Object;

    /// The number that the digits spell; negative when anything else is among them.
    static int readNumber(ByteView digits);
    /// The fields of a text that starts with a year of `yearDigits` digits and goes on with MMDDhhmm.
    static CivilTime readToMinute(ByteView text, size_t yearDigits);
    static bool isWithin(int field, int last) { return field >= 0 && field <= last; }

    /// Tests the minute, the hour, the month, a day of February and a day of another month, as five steps in a row.
    int checkToMinute(const CivilTime& fields, ByteView text, int firstStep);
    /// A frame whose message is the text under test and then the complaint.
    int refuse(int step, const char* what, ByteView text, const char* complaint, Site site = {});
    int refuseTimeValue(const char* what, i64 time, Site site = {});
    int refuseDecoded(const char* what, Copy copy, Site site = {});

    /// Stores the text of a time value, with the last `yearDigits` digits of its year.
    void storeText(i64 time, size_t yearDigits);
};

}  // namespace Halyard
