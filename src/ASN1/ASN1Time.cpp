#include "ASN1/ASN1Time.h"

#include "Util/Format.h"
#include "Util/Text.h"
#include "Util/UDatePlus.h"

namespace Halyard {

int ASN1Time::readNumber(ByteView digits) {
    int number = 0;
    for (const char digit : digits.text()) {
        if (!isAsciiDigit(digit)) return -1;
        number = number * 10 + (digit - '0');
    }
    return number;
}

CivilTime ASN1Time::readToMinute(ByteView text, size_t yearDigits) {
    const auto field = [&](size_t index) { return readNumber(text.sub(yearDigits + 2 * index, 2)); };
    return {.year = readNumber(text.first(yearDigits)),
            .month = field(0),
            .day = field(1),
            .hour = field(2),
            .minute = field(3)};
}

int ASN1Time::checkToMinute(const CivilTime& fields, ByteView text, int firstStep) {
    constexpr int kFebruary = 2;
    constexpr int kAnyLeapYear = 2000;
    if (!isWithin(fields.minute, 59)) return refuse(firstStep, "nMin", text, " : minutes error");
    if (!isWithin(fields.hour, 23)) return refuse(firstStep + 1, "nHour", text, " : hour error");
    if (fields.month < 1 || fields.month > 12) return refuse(firstStep + 2, "nMonth", text, " : month error");
    // An unreadable year has a later step of its own.
    if (fields.day < 1 || fields.day > daysInMonth(fields.year < 0 ? kAnyLeapYear : fields.year, fields.month)) {
        return refuse(firstStep + (fields.month == kFebruary ? 3 : 4), "nDay", text, " : day error");
    }
    return 0;
}

int ASN1Time::refuse(int step, const char* what, ByteView text, const char* complaint, Site site) {
    return fail(step, what, ByteString::concat({text, complaint}), site);
}

int ASN1Time::refuseTimeValue(const char* what, i64 time, Site site) {
    const char* reason = time < 0 ? "before midnight, January 1, 1970" : "beyond the last year of this type";
    return fail(1, what, formatText("%lld represents a date %s", static_cast<long long>(time), reason), site);
}

int ASN1Time::refuseDecoded(const char* what, Copy copy, Site site) {
    return fail(copy == Copy::Yes ? 3 : 4, what, *this, site);
}

void ASN1Time::storeText(i64 time, size_t yearDigits) {
    constexpr std::string_view kAfterYear = "MMDDhhmmssZ";
    m_bsValue.assign(ByteView(utcTimeText(time, "%Y%m%d%H%M%SZ")).last(yearDigits + kAfterYear.size()));
}

}  // namespace Halyard
