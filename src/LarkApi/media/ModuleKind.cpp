#include "LarkApi/media/ModuleKind.h"

#include <utility>

#include "Util/Text.h"

namespace Halyard {

u32 classifyTokenModule(ByteView modulePath) {
    static constexpr std::pair<std::string_view, u32> kKnown[] = {
        {"etpkcs11.dll", moduleKind::kShortTemplates},
        {"ellipk.dll", moduleKind::kFixedSignFlag},
        {"xecurehsm.dll", moduleKind::kKnownHsm},
        {"ferntoken.dll", moduleKind::kKnownToken},
    };
    const std::string_view path = modulePath.text();
    const std::string name = asciiLower(path.substr(path.find_last_of("/\\") + 1));
    for (const auto& [prefix, kind] : kKnown) {
        if (name.starts_with(prefix)) return kind;
    }
    return moduleKind::kOrdinary;
}

}  // namespace Halyard
