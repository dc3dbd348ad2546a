#include "Util/InputHint.h"

#include <algorithm>
#include <array>
#include <functional>
#include <span>

namespace Halyard {

namespace {

/// Bytes that the caller passed, which are still theirs while the export runs.
struct Span {
    const char* begin = nullptr;
    const char* end = nullptr;

    explicit Span(std::string_view bytes = {}) : begin(bytes.data()), end(bytes.data() + bytes.size()) {}
    /// Whether `inner` lies in these bytes, or is a copy of them all, as an export may decode.
    bool holds(const Span& inner) const {
        if (std::less_equal<>()(begin, inner.begin) && std::less_equal<>()(inner.end, end)) return true;
        return std::string_view(begin, end) == std::string_view(inner.begin, inner.end);
    }
};

/// An export takes a few inputs; a caller that passed more than this many gets no hint about the others.
constexpr size_t kMaxCallerInputs = 16;

thread_local InputHint t_hint = InputHint::None;
thread_local std::array<Span, kMaxCallerInputs> t_callerInputs;
thread_local size_t t_callerInputCount = 0;

bool isCallerInput(const Span& bytes) {
    const auto inputs = std::span(t_callerInputs).first(t_callerInputCount);
    return std::ranges::any_of(inputs, [&](const Span& input) { return input.holds(bytes); });
}

}  // namespace

bool isPemText(std::string_view given) {
    constexpr std::string_view kBegin = "-----BEGIN ";
    while (!given.empty() &&
           (given.front() == ' ' || given.front() == '\t' || given.front() == '\r' || given.front() == '\n'))
        given.remove_prefix(1);
    return given.starts_with(kBegin);
}

void notePemGiven(std::string_view given) {
    if (isPemText(given)) noteInputHint(InputHint::PemGiven, given);
}

void noteInputHint(InputHint hint, std::string_view about) {
    // The first cause found in the caller's input stands: what a later step makes of the same input follows from it.
    if (t_hint != InputHint::None || !isCallerInput(Span(about))) return;
    t_hint = hint;
}

void noteCallerInput(std::string_view given) {
    if (given.empty() || t_callerInputCount == kMaxCallerInputs) return;
    const Span input(given);
    if (std::ranges::any_of(std::span(t_callerInputs).first(t_callerInputCount),
                            [&](const Span& known) { return known.begin == input.begin && known.end == input.end; }))
        return;
    t_callerInputs[t_callerInputCount++] = Span(given);
}

InputHint takeInputHint() {
    const InputHint hint = t_hint;
    t_hint = InputHint::None;
    return hint;
}

void clearInputHint() {
    t_hint = InputHint::None;
    t_callerInputCount = 0;
}

std::string_view inputHintText(InputHint hint) {
    switch (hint) {
        case InputHint::PemGiven:
            return "DER이 필요한데 PEM 텍스트가 주어졌습니다. LARK_PEM_Decode가 PEM을 DER로 바꿉니다.";
        case InputHint::BareKey:
            return "PKCS#8 PrivateKeyInfo(RFC 5208)가 필요한데 RSAPrivateKey 같은 맨 키가 주어졌습니다. openssl "
                   "pkcs8 -topk8 -nocrypt가 그것을 PKCS#8로 바꿉니다.";
        case InputHint::None: break;
    }
    return {};
}

}  // namespace Halyard
