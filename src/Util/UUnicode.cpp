#include "Util/UUnicode.h"

#include <array>
#include <utility>

#include "Util/Cp949Table.h"

namespace Halyard {
namespace {

// CP949 is KS X 1001, a grid of 94 by 94 cells whose two bytes both start at 0xA1, plus an extension that gives the
// remaining Hangul syllables, in Unicode order, the free codes from 0x8141 on.
constexpr u32 kFirstLead = 0x81;
constexpr u32 kLastLead = 0xC8;
constexpr u32 kFirstTrail = 0x41;
constexpr u32 kGridStart = 0xA1;
constexpr u32 kGridEnd = 0xFF;
constexpr u32 kGridWidth = kGridEnd - kGridStart;
constexpr u32 kTrailCount = 0x100 - kFirstTrail;
constexpr u32 kFirstGridSyllable = 0xB0A1;
constexpr u32 kFirstSyllable = UUnicode::kFirstSyllable;
constexpr u32 kSyllableCount = UUnicode::kSyllableCount;
constexpr u32 kAsciiEnd = 0x80;

constexpr u32 nextGridCode(u32 code) {
    return (code & 0xFF) + 1 < kGridEnd ? code + 1 : (code & 0xFF00) + 0x100 + kGridStart;
}

/// The trail bytes of the extension are the ASCII letters, then 0x81 up to the grid.
constexpr u32 nextExtensionCode(u32 code) {
    const u32 row = code & 0xFF00;
    const u32 trail = code & 0xFF;
    if (trail == 'Z') return row + 'a';
    if (trail == 'z') return row + kFirstLead;
    return trail + 1 < (row >> 8 < kGridStart ? kGridEnd : kGridStart) ? code + 1 : row + 0x100 + kFirstTrail;
}

constexpr auto kSyllableCodes = [] {
    std::array<u16, kSyllableCount> codes{};
    u32 grid = kFirstGridSyllable;
    u32 extension = kFirstLead << 8 | kFirstTrail;
    for (u32 i = 0; i < kSyllableCount; ++i) {
        const bool inGrid = (cp949::kGridSyllables[i / 32] >> i % 32 & 1) != 0;
        codes[i] = static_cast<u16>(inGrid ? std::exchange(grid, nextGridCode(grid))
                                           : std::exchange(extension, nextExtensionCode(extension)));
    }
    return codes;
}();

constexpr size_t cellOf(u32 lead, u32 trail) {
    return (lead - kFirstLead) * kTrailCount + trail - kFirstTrail;
}

/// 0 where a code is undefined.
constexpr auto kCharacters = [] {
    std::array<u16, cellOf(kLastLead + 1, kFirstTrail)> characters{};
    for (u32 i = 0; i < kSyllableCount; ++i) {
        characters[cellOf(kSyllableCodes[i] >> 8, kSyllableCodes[i] & 0xFF)] = static_cast<u16>(kFirstSyllable + i);
    }
    for (u32 i = 0; i < std::size(cp949::kSymbols); ++i) {
        characters[cellOf(kGridStart + i / kGridWidth, kGridStart + i % kGridWidth)] = cp949::kSymbols[i];
    }
    return characters;
}();

u32 characterOf(u32 lead, u32 trail) {
    return lead >= kFirstLead && lead <= kLastLead && trail >= kFirstTrail ? kCharacters[cellOf(lead, trail)] : 0;
}

/// Characters that follow one another in Unicode and in one row of the grid.
struct Run {
    u32 first;
    u32 last;
    u32 firstCode;
};

constexpr Run kJamo{0x3131, 0x318E, 0xA4A1};
constexpr Run kHiragana{0x3041, 0x3093, 0xAAA1};
constexpr Run kKatakana{0x30A1, 0x30F6, 0xABA1};

u32 codeOf(u32 character) {
    if (character < kAsciiEnd) return character;
    if (UUnicode::isSyllable(character)) return kSyllableCodes[character - kFirstSyllable];
    for (const Run& run : {kJamo, kHiragana, kKatakana}) {
        if (character >= run.first && character <= run.last) return run.firstCode + character - run.first;
    }
    return '?';
}

int append(std::initializer_list<u32> bytes, std::span<u8> out, size_t& written) {
    if (written == out.size()) return UUnicode::kOutputFull;
    if (written + bytes.size() > out.size()) return UUnicode::kHalfCharacterFits;
    for (const u32 byte : bytes) out[written++] = static_cast<u8>(byte);
    return 0;
}

}  // namespace

int UUnicode::KSC2Unicode(ByteView cp949, ByteString& ucs2) {
    ByteString converted = ByteString::forOverwrite(2 * cp949.size());
    size_t written = 0;
    const int result = KSC2UnicodeBuffer(cp949, {converted.data(), converted.size()}, written);
    converted.setLength(result == 0 ? static_cast<i64>(written) : 0);
    ucs2.swap(converted);
    return result;
}

ByteString UUnicode::Unicode2KSC(ByteView ucs2) {
    ByteString cp949 = ByteString::forOverwrite(ucs2.size());
    size_t written = 0;
    Unicode2KSCBuffer(ucs2, {cp949.data(), cp949.size()}, written);
    cp949.setLength(static_cast<i64>(written));
    return cp949;
}

int UUnicode::KSC2UnicodeBuffer(ByteView cp949, std::span<u8> out, size_t& written) {
    written = 0;
    for (size_t i = 0; i < cp949.size();) {
        u32 character = cp949[i++];
        if (character >= kAsciiEnd) {
            character = i < cp949.size() ? characterOf(character, cp949[i++]) : 0;
            if (character == 0) return kBadCode;
        }
        if (const int result = append({character & 0xFF, character >> 8}, out, written)) return result;
    }
    return 0;
}

int UUnicode::Unicode2KSCBuffer(ByteView ucs2, std::span<u8> out, size_t& written) {
    written = 0;
    for (size_t i = 0; i + 1 < ucs2.size(); i += 2) {
        const u32 code = codeOf(ucs2[i] | ucs2[i + 1] << 8);
        const int result =
            code < kAsciiEnd ? append({code}, out, written) : append({code >> 8, code & 0xFF}, out, written);
        if (result != 0) return result;
    }
    return 0;
}

int UUnicode::swapBytes(u8* data, size_t size) {
    if (size % 2 != 0) return kOddLength;
    for (size_t i = 0; i < size; i += 2) std::swap(data[i], data[i + 1]);
    return 0;
}

}  // namespace Halyard
