#include "ASN1/ASN1GeneralizedTime.h"

#include <algorithm>

#include "Util/Text.h"

namespace Halyard {
namespace {

constexpr size_t kYearDigits = 4;
constexpr size_t kSecondsAt = 12;
constexpr size_t kFractionAt = 14;
constexpr size_t kShortestText = 15;
constexpr size_t kMicrosecondDigits = 6;

}  // namespace

int ASN1GeneralizedTime::setGMTTime(i64 time) {
    enter();
    if (time < 0 || time > kLatestTime) return refuseTimeValue("m_GMTTime", time);
    storeText(time, kYearDigits);
    m_GMTTime = time;
    m_nFraction = 0;
    return 0;
}

int ASN1GeneralizedTime::setValue(ByteView text) {
    if (checkGMTTime(text, Before1970::Accept) != 0) return fail(1, "checkGMTTime", *this);
    return ASN1Object::setValue(text);
}

int ASN1GeneralizedTime::checkGMTTime(ByteView text, Before1970 rule) {
    enter();
    if (text.size() < kShortestText) return fail(1, "length", "Invalid GMT Format");
    CivilTime fields = readToMinute(text, kYearDigits);
    fields.second = readNumber(text.sub(kSecondsAt, 2));
    if (!isWithin(fields.second, 59)) return refuse(2, "nSec", text, " : seconds error");
    if (const int step = checkToMinute(fields, text, 3)) return step;

    const int microseconds = readMicroseconds(text.first(text.size() - 1).from(kFractionAt));
    if (text.back() != 'Z' || fields.year < 0 || microseconds < 0) return refuse(8, "data", text, " : invalid format");
    const i64 time = timeFromCivil(fields);
    if (time < 0 && rule == Before1970::Refuse) {
        return refuse(9, "data", text,
                      " references a date before midnight, January 1, 1970, or if the calendar time cannot be "
                      "represented.");
    }
    m_date = time;
    m_GMTTime = std::max(time, kBefore1970);
    m_nFraction = microseconds;
    return 0;
}

int ASN1GeneralizedTime::decode(ByteView der, Copy copy) {
    if (const int step = ASN1Object::decode(der, copy)) return step;
    // Every text is read whole, a year before 1970 as any other: none is taken for a time unread.
    return checkGMTTime(getValue(), m_rule) != 0 ? refuseDecoded("checkGMTTime", copy) : 0;
}

/// `fraction` is what stands between the seconds and the Z: nothing, or a '.' or ',' and one or more digits (RFC 5280,
/// 4.1.2.5.2 writes none; X.680 46.2 allows them). Negative for anything else, an offset from UTC among them: no
/// text is dropped or guessed at.
int ASN1GeneralizedTime::readMicroseconds(ByteView fraction) {
    if (fraction.empty()) return 0;
    const bool hasDecimalSign = fraction.front() == '.' || fraction.front() == ',';  // X.680 46.2 takes both
    if (!hasDecimalSign || fraction.size() == 1) return -1;
    const ByteView digits = fraction.from(1);
    if (!std::all_of(digits.begin(), digits.end(), isAsciiDigit)) return -1;
    int microseconds = readNumber(digits.first(kMicrosecondDigits));
    for (size_t count = digits.size(); count < kMicrosecondDigits; ++count) microseconds *= 10;
    return microseconds;
}

}  // namespace Halyard
