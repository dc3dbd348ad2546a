/*
 * Turns a time text of fixed width into seconds since 1970: the form is checked first, then the
 * fields are cut out, converted as UTC or local time, and checked for range.
 */
#include "LarkApi/TimeText.h"

#include <limits>

#include "Platform/Clock.h"
#include "Util/Format.h"

namespace Halyard {
namespace {

constexpr size_t kDigits = 14;

/// The first seconds of 1970 are refused too: as time values they could be taken for failure codes.
constexpr i64 kEarliestAccepted = 50;
constexpr i64 kLatestAccepted = std::numeric_limits<i32>::max();

bool isWellFormed(ByteView text) {
    // The length is tested first, so that 14 characters are there to be looked at.
    return (text.size() == kDigits || text.size() == kDigits + 1) &&
           text.first(kDigits).text().find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

int parseTimeText(ApiCall& call, ByteView text, i64& time) {
    if (!isWellFormed(text)) return call.fail(LARK_ERR_BAD_TIME);
    const auto field = [&](size_t offset, size_t width) {
        return leadingInt(text.sub(offset, width).text()).value_or(0);
    };
    // "20240131093000" is cut into 2024, 1, 31, 9, 30 and 0.
    const CivilTime fields{field(0, 4), field(4, 2), field(6, 2), field(8, 2), field(10, 2), field(12, 2)};

    const ByteView zone = text.from(kDigits);
    const i64 asUtc = timeFromCivil(fields);
    const i64 value = zone == "Z" || zone == "z" ? asUtc : platform::timeFromLocal(fields).value_or(-1);
    // The lower limit applies to the fields read as UTC, whatever the zone: "19700101000049" is
    // refused and "19700101000050" passes it. A failed local conversion arrives as -1 and is
    // caught by the second test. `time` is written only after all three.
    if (asUtc < kEarliestAccepted || value < 0 || value > kLatestAccepted) {
        return call.fail(LARK_ERR_BAD_TIME, msg::kTimeOutOfRange);
    }
    time = value;
    return LARK_OK;
}

}  // namespace Halyard
