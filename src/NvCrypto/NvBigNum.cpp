/*
 * Converts hexadecimal to decimal text by long multiplication on a string of digits, so the number
 * may exceed any machine integer.
 */
#include "NvCrypto/NvBigNum.h"

#include <charconv>

namespace Halyard {

int NvBigNum::hexToDecimal(std::string& decimal, std::string_view hex) {
    if (hex.find_first_not_of("0123456789ABCDEFabcdef") != std::string_view::npos) return kNotHexadecimal;
    if (hex.size() > kMaxDigits) return kTooLong;

    std::string digits;  // least significant first
    for (const char& hexDigit : hex) {
        int carry = 0;
        std::from_chars(&hexDigit, &hexDigit + 1, carry, 16);
        // Multiplies by 16 and adds the new digit. For "1F", "1" is followed by 15 + 16 * 1 = 31:
        // 1 stays, carry 3 is appended, and "13" reads backwards as 31. Leading zeros add nothing.
        for (size_t i = 0; i < digits.size() || carry != 0; ++i, carry /= 10) {
            if (i == digits.size()) digits += '0';
            carry += 16 * (digits[i] - '0');
            digits[i] = static_cast<char>('0' + carry % 10);
        }
    }
    // Checked again because decimal is longer: 600 hexadecimal digits can need 723 decimal ones.
    if (digits.size() > kMaxDigits) return kTooLong;
    decimal.assign(digits.rbegin(), digits.rend());
    return static_cast<int>(decimal.size());
}

}  // namespace Halyard
