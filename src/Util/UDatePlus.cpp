#include "Util/UDatePlus.h"

#include <algorithm>

#include "Platform/Clock.h"
#include "Util/Format.h"

namespace Halyard {
namespace {

struct Field {
    char conversion;
    size_t width;
    int CivilTime::*member;
};

constexpr Field kFields[] = {{'Y', 4, &CivilTime::year}, {'m', 2, &CivilTime::month},  {'d', 2, &CivilTime::day},
                             {'H', 2, &CivilTime::hour}, {'M', 2, &CivilTime::minute}, {'S', 2, &CivilTime::second}};

/// The field whose conversion starts `pattern`, or null.
const Field* fieldAt(std::string_view pattern) {
    if (pattern.size() < 2 || pattern[0] != '%') return nullptr;
    for (const Field& field : kFields) {
        if (field.conversion == pattern[1]) return &field;
    }
    return nullptr;
}

bool isCovered(i64 time, i64 earliest) {
    return time >= earliest && time <= kLatestTime;
}

/// Keeps "no expiry" (99991231235959Z, RFC 5280, 4.1.2.5) within the year 9999 east of Greenwich.
CivilTime localFields(i64 time) {
    return civilFromTime(std::clamp(time + platform::utcOffset(time), kEarliestTime, kLatestTime));
}

}  // namespace

std::string civilTimeText(const CivilTime& civil, std::string_view pattern) {
    std::string text;
    while (!pattern.empty()) {
        const Field* field = fieldAt(pattern);
        if (field) {
            const std::string digits = std::to_string(civil.*field->member);
            text.append(field->width - std::min(field->width, digits.size()), '0').append(digits);
        } else {
            text += pattern.front();
        }
        pattern.remove_prefix(field ? 2 : 1);
    }
    return text;
}

std::string utcTimeText(i64 time, std::string_view pattern) {
    return isCovered(time, kEarliestTime) ? civilTimeText(civilFromTime(time), pattern) : "";
}

std::string localTimeText(i64 time, std::string_view pattern) {
    return isCovered(time, kEarliestTime) ? civilTimeText(localFields(time), pattern) : "";
}

void UDatePlus::setCurrentTime() {
    *this = UDatePlus(civilFromTime(platform::now()));
}

void UDatePlus::setTime(i64 time) {
    if (isCovered(time, 0)) *this = UDatePlus(localFields(time));
}

i64 UDatePlus::getTime() const {
    const i64 time = timeFromCivil(*this);
    return isCovered(time, 0) ? time : kInvalidTime;
}

std::string UDatePlus::format(std::string_view pattern) const {
    // West of Greenwich the first hours of 1970 are still the last day of 1969.
    const i64 time = timeFromCivil(*this);
    return isCovered(time, -kSecondsPerDay) ? utcTimeText(time, pattern) : "";
}

i64 UDatePlus::parseTime(std::string_view text) {
    constexpr size_t kMaxLength = 29;
    constexpr std::string_view kSeparators = "-: ";
    text = text.substr(0, kMaxLength);

    UDatePlus date;
    i64 fieldNumber = 0;
    size_t end = 0;
    for (const Field& field : kFields) {
        ++fieldNumber;
        const size_t start = text.find_first_not_of(kSeparators, end);
        if (start == std::string_view::npos) return fieldNumber;
        end = text.find_first_of(kSeparators, start);
        date.*field.member = leadingInt(text.substr(start, end - start)).value_or(0);
    }
    const i64 time = date.getTime();
    return time == kInvalidTime ? fieldNumber : time;
}

}  // namespace Halyard
