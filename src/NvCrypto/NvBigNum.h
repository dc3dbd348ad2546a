#pragma once

#include <string>
#include <string_view>

#include "NvCrypto/NvCryptoBase.h"

namespace Halyard {

class NvBigNum : public NvCryptoBase {
public:
    static constexpr size_t kMaxDigits = 600;
    static constexpr int kTooLong = -1;
    static constexpr int kNotHexadecimal = -2;

    /// Writes the number without leading zeros, so zero is the empty text. Returns the count of decimal digits,
    /// kNotHexadecimal, or kTooLong when either form has more than kMaxDigits.
    static int hexToDecimal(std::string& decimal, std::string_view hex);
};

}  // namespace Halyard
