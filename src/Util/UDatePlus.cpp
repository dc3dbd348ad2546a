#include "Util/UDatePlus.h"

#include <algorithm>

#include "Platform/Calendar.h"
#include "Platform/Clock.h"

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

bool isCovered(i64 time) {
    return time >= kEarliestTime && time <= kLatestTime;
}

/// Keeps "no expiry" (99991231235959Z, RFC 5280, 4.1.2.5) within the year 9999 east of Greenwich.
CivilTime localFields(i64 time) {
    return civilFromTime(std::clamp(time + platform::utcOffset(time), kEarliestTime, kLatestTime));
}

/// The fields as they are, without rolling over.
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

}  // namespace

std::string utcTimeText(i64 time, std::string_view pattern) {
    return isCovered(time) ? civilTimeText(civilFromTime(time), pattern) : "";
}

std::string localTimeText(i64 time, std::string_view pattern) {
    return isCovered(time) ? civilTimeText(localFields(time), pattern) : "";
}

}  // namespace Halyard
