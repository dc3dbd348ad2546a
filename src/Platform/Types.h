#pragma once

#include <cstddef>
#include <cstdint>

namespace Halyard {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i32 = std::int32_t;
using i64 = std::int64_t;
using std::size_t;

}  // namespace Halyard

/// Has the compiler check a printf-style call. The arguments count from 1, `this` included.
#if defined(__clang__)
#define LARK_PRINTF(formatIndex, firstArgument) [[gnu::format(printf, formatIndex, firstArgument)]]
#else
#define LARK_PRINTF(formatIndex, firstArgument) [[gnu::format(gnu_printf, formatIndex, firstArgument)]]
#endif
