#include "LarkApi/PKCS11/SlashDN.h"

namespace Halyard {
namespace {

using std::string_view;

constexpr size_t kMaxValue = 199;
constexpr size_t kMaxUnit = 99;
constexpr size_t kMaxUnits = 20;
constexpr size_t kMaxCountry = 49;
constexpr size_t kMaxText = 259;

/// What stands between the first `start` and the next `end`, and leaves `text` at that end. Without an end it is the
/// rest, cut to the limit; with one, exceeding the limit is a failure.
std::optional<std::string> takeValue(string_view& text, string_view start, string_view end, size_t limit) {
    const size_t found = text.find(start);
    text.remove_prefix(found == string_view::npos ? text.size() : found + start.size());
    const size_t length = text.find(end);
    if (length != string_view::npos && length > limit) return std::nullopt;
    std::string value(text.substr(0, std::min(length, limit)));
    text.remove_prefix(std::min(length, text.size()));
    return value;
}

std::optional<std::string> valueOf(string_view text, string_view start, string_view end, size_t limit) {
    return takeValue(text, start, end, limit);
}

std::optional<std::string> unitsOf(string_view text) {
    std::string units;
    for (size_t count = 0; text.find("ou=") != string_view::npos; ++count) {
        const auto unit = takeValue(text, "ou=", ",", kMaxUnit);
        if (!unit || count == kMaxUnits) return std::nullopt;
        units.insert(0, ("/OU=" + *unit).substr(0, kMaxUnit));
    }
    return units.substr(0, kMaxValue);
}

}  // namespace

std::optional<std::string> toSlashDN(string_view dnText) {
    const auto name = valueOf(dnText, "cn=", ",ou=", kMaxValue);
    const auto units = unitsOf(dnText);
    const auto organization = valueOf(dnText, "o=", ",c=", kMaxValue);
    const auto country = valueOf(dnText, "c=", ",", kMaxCountry);
    if (!name || !units || !organization || !country) return std::nullopt;
    return ("/C=" + *country + "/O=" + *organization + *units + "/CN=" + *name).substr(0, kMaxText);
}

}  // namespace Halyard
