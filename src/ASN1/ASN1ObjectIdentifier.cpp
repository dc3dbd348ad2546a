#include "ASN1/ASN1ObjectIdentifier.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

#include "Util/Text.h"

namespace Halyard {
namespace {

constexpr size_t kMaxArcs = 19;
constexpr size_t kMaxSubidentifierSize = 4;
constexpr u32 kArcsUnderRoot = 40;  // the first subidentifier is 40 * first arc + second arc (X.690, 8.19.4)
constexpr u32 kLastRoot = 2;

/// Takes one subidentifier off the front of `content`; none when it is padded, too long or cut off.
std::optional<u32> takeSubidentifier(ByteView& content) {
    if (content.front() == ber::kMoreDigits) return std::nullopt;
    u32 value = 0;
    for (const u8 digit : content.first(kMaxSubidentifierSize)) {
        content = content.from(1);
        value = value << 7 | (digit & ~ber::kMoreDigits);
        if ((digit & ber::kMoreDigits) == 0) return value;
    }
    return std::nullopt;
}

}  // namespace

int ASN1ObjectIdentifier::setOID(ByteView text) {
    enter();
    const auto refuse = [&](int code, Site site = {}) {
        return fail(code, "nOID", ByteString::concat({"Value(", text, ") is not ASN1 OID Format"}), site);
    };

    std::array<u32, kMaxArcs> arcs{};
    size_t count = 0;
    const char* next = text.text().data();
    const char* const end = next + text.size();
    while ((next = std::find_if(next, end, isAsciiDigit)) != end) {
        if (count == kMaxArcs) return refuse(2);
        const auto [after, error] = std::from_chars(next, end, arcs[count++]);
        if (error != std::errc()) return refuse(3);
        next = after;
    }
    if (count < 2 || arcs[0] > kLastRoot || (arcs[0] < kLastRoot && arcs[1] >= kArcsUnderRoot)) return refuse(3);

    u8 content[kMaxArcs * DerBuilder::kMaxBase128Digits];
    u8* out = DerBuilder::putBase128(content, u64{arcs[0]} * kArcsUnderRoot + arcs[1]);
    for (size_t i = 2; i < count; ++i) out = DerBuilder::putBase128(out, arcs[i]);
    m_bsValue.assign(ByteView(content, static_cast<size_t>(out - content)));
    return 0;
}

const ByteString& ASN1ObjectIdentifier::getOID() {
    enter();
    m_nStatus = 0;
    m_bsEncoded.clear();
    const auto refuse = [&](int code, Site site = {}) -> const ByteString& {
        failStatus(code, "nOID", "ASN1 OID Format Error", site);
        return m_bsEncoded;
    };
    ByteView content = getValue();
    if (content.empty()) return refuse(2);

    char text[(kMaxArcs + 1) * (std::numeric_limits<u32>::digits10 + 2)];
    char* out = text;
    for (size_t count = 0; !content.empty(); ++count) {
        std::optional<u32> arc = takeSubidentifier(content);
        if (!arc || count == kMaxArcs) return refuse(1);
        if (count == 0) {
            const u32 root = std::min(*arc / kArcsUnderRoot, kLastRoot);
            *out++ = static_cast<char>('0' + root);
            *arc -= root * kArcsUnderRoot;
        }
        *out++ = ' ';
        out = std::to_chars(out, std::end(text), *arc).ptr;
    }
    m_bsEncoded = std::string_view(text, out);
    return m_bsEncoded;
}

}  // namespace Halyard
