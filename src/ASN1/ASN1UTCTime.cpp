#include "ASN1/ASN1UTCTime.h"

#include <algorithm>

namespace Halyard {
namespace {

constexpr size_t kYearDigits = 2;
constexpr size_t kSecondsAt = 10;
constexpr size_t kOffsetSize = 5;  // +hhmm
constexpr int kFirstYearOfLastCentury = 50;
constexpr char kFormatError[] = " : UTC Time Format Error";

/// The four forms, by their lengths.
enum Form : size_t { kMinutesZ = 11, kSecondsZ = 13, kMinutesOffset = 15, kSecondsOffset = 17 };

}  // namespace

int ASN1UTCTime::setUTCTime(i64 time) {
    enter();
    if (time < 0 || time >= kEndOfRange) return refuseTimeValue("m_UTCTime", time);
    storeText(time, kYearDigits);
    m_UTCTime = time;
    return 0;
}

int ASN1UTCTime::setValue(ByteView text) {
    return checkUTCTime(text) != 0 ? 1 : ASN1Object::setValue(text);
}

int ASN1UTCTime::checkUTCTime(ByteView text) {
    enter();
    if (text.size() < kMinutesZ) return fail(1, "length", "Invalid GMT Format");
    CivilTime fields = readToMinute(text, kYearDigits);
    if (fields.year >= 0) fields.year += fields.year < kFirstYearOfLastCentury ? 2000 : 1900;
    if (const int step = checkToMinute(fields, text, 2)) return step;
    if (const int step = readEnding(text, fields)) return step;
    if (fields.year < 0) return refuse(13, "length", text, kFormatError);
    m_date = timeFromCivil(fields);
    m_UTCTime = std::max(*m_date, kBefore1970);
    return 0;
}

int ASN1UTCTime::decode(ByteView der, Copy copy) {
    if (const int step = ASN1Object::decode(der, copy)) return step;
    return checkUTCTime(getValue()) != 0 ? refuseDecoded("checkUTCTime", copy) : 0;
}

/// Reads what follows the minutes. An offset is taken off the fields, which may leave them out of range.
int ASN1UTCTime::readEnding(ByteView text, CivilTime& fields) {
    const bool hasSeconds = text.size() == kSecondsZ || text.size() == kSecondsOffset;
    const bool endsInZ = text.size() == kMinutesZ || text.size() == kSecondsZ;
    if (endsInZ && text.back() != 'Z') return refuse(hasSeconds ? 8 : 7, "length", text, kFormatError);
    if (hasSeconds) fields.second = readNumber(text.sub(kSecondsAt, 2));
    if (!isWithin(fields.second, 59)) return refuse(9, "length", text, " : sec error");
    if (endsInZ) return 0;
    if (text.size() != kMinutesOffset && text.size() != kSecondsOffset) return refuse(13, "length", text, kFormatError);

    const ByteView offset = text.last(kOffsetSize);
    const int hours = readNumber(offset.sub(1, 2));
    const int minutes = readNumber(offset.last(2));
    if (offset.front() != '+' && offset.front() != '-') return refuse(10, "length", text, kFormatError);
    if (!isWithin(minutes, 59)) return refuse(11, "length", text, kFormatError);
    if (!isWithin(hours, 23)) return refuse(12, "length", text, kFormatError);
    const int sign = offset.front() == '+' ? 1 : -1;
    fields.hour -= sign * hours;
    fields.minute -= sign * minutes;
    return 0;
}

}  // namespace Halyard
