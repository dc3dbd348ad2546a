#include "Util/InputHint.h"

namespace Halyard {

namespace {
thread_local InputHint t_hint = InputHint::None;
}

bool isPemText(std::string_view given) {
    constexpr std::string_view kBegin = "-----BEGIN ";
    while (!given.empty() &&
           (given.front() == ' ' || given.front() == '\t' || given.front() == '\r' || given.front() == '\n'))
        given.remove_prefix(1);
    return given.starts_with(kBegin);
}

void notePemGiven(std::string_view given) {
    if (isPemText(given)) noteInputHint(InputHint::PemGiven);
}

void noteInputHint(InputHint hint) {
    // The first cause found stands: what a later step makes of the same input follows from it.
    if (t_hint == InputHint::None) t_hint = hint;
}

InputHint takeInputHint() {
    const InputHint hint = t_hint;
    t_hint = InputHint::None;
    return hint;
}

void clearInputHint() {
    t_hint = InputHint::None;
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
