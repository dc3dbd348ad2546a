#pragma once

#include <span>

#include "Util/ByteString.h"

namespace Halyard {

/// Converts between CP949 and UCS-2, which is little-endian here. An input may lie in the byte string that receives
/// the result.
class UUnicode {
public:
    enum Result : int { kOddLength = 1, kBadCode = 2, kOutputFull = 2, kHalfCharacterFits = 3 };

    static constexpr u32 kFirstSyllable = 0xAC00;
    static constexpr u32 kSyllableCount = 11'172;

    static constexpr bool isSyllable(u32 character) { return character - kFirstSyllable < kSyllableCount; }

    /// Covers ASCII and the codes 0x8141 to 0xC8FE: Hangul and symbols, no Hanja. 0; or kBadCode, with `ucs2` empty,
    /// for any other code, an undefined one or a lead byte at the end.
    static int KSC2Unicode(ByteView cp949, ByteString& ucs2);

    /// Covers ASCII, Hangul syllables and jamo, and kana; all else becomes '?'. An odd last byte is ignored.
    static ByteString Unicode2KSC(ByteView ucs2);

    /// The same into a caller's buffer, which can also end in kOutputFull or kHalfCharacterFits.
    static int KSC2UnicodeBuffer(ByteView cp949, std::span<u8> out, size_t& written);
    static int Unicode2KSCBuffer(ByteView ucs2, std::span<u8> out, size_t& written);

    /// Turns the contents of a BMPString into UCS-2 and back. 0; or kOddLength, with nothing swapped.
    static int swapBytes(u8* data, size_t size);
};

}  // namespace Halyard
