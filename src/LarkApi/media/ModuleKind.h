#pragma once

#include "Platform/ByteView.h"

namespace Halyard {

/// The PKCS#11 modules that are treated differently from the rest. Callers may name a kind by its number.
namespace moduleKind {
inline constexpr u32 kOrdinary = 0;
inline constexpr u32 kShortTemplates = 2;  ///< generates RSA keys from templates without usage flags
inline constexpr u32 kFixedSignFlag = 3;   ///< does not let CKA_SIGN be set
/// Recognised by name, and treated as ordinary modules.
inline constexpr u32 kKnownHsm = 4;
inline constexpr u32 kKnownToken = 5;
}  // namespace moduleKind

/// The kind of a module, by the beginning of its file name in either case.
u32 classifyTokenModule(ByteView modulePath);

}  // namespace Halyard
