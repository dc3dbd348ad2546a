// String preparation for matching (RFC 4518, 2): transcode, map and case fold, normalise, refuse what is not covered,
// and drop the insignificant spaces. The case folding is that of RFC 3454, B.2 for the scripts that it covers.

#include "ASN1Pkix/name/StringPrep.h"

#include <algorithm>

#include "Util/UUnicode.h"

namespace Halyard::dn {
namespace {

using CodePoints = std::u32string;

constexpr char32_t kSpace = U' ';
constexpr size_t kBmpUnitSize = 2;
constexpr size_t kUniversalUnitSize = 4;

struct Range {
    char32_t first, last;

    constexpr bool holds(char32_t c) const { return c >= first && c <= last; }
};

template <size_t count>
bool inRanges(const Range (&ranges)[count], char32_t c) {
    return std::ranges::any_of(ranges, [&](const Range& range) { return range.holds(c); });
}

// Transcoding (RFC 4518, 2.1)

constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr Range kSurrogates{0xD800, 0xDFFF};

bool isScalar(char32_t c) {
    return c <= kLastCodePoint && !kSurrogates.holds(c);
}

/// The shortest form of each scalar value alone (RFC 3629, 3).
bool readUtf8(ByteView utf8, CodePoints& out) {
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    for (size_t i = 0; i < utf8.size();) {
        const u8 lead = utf8[i];
        const size_t length = lead < 0x80   ? 1
                              : lead < 0xC0 ? 0
                              : lead < 0xE0 ? 2
                              : lead < 0xF0 ? 3
                              : lead < 0xF8 ? 4
                                            : 0;
        if (length == 0 || utf8.size() - i < length) return false;
        if (length == 1) {
            out += lead;
            ++i;
            continue;
        }
        char32_t c = lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            if ((utf8[i + k] & 0xC0) != 0x80) return false;
            c = c << 6 | (utf8[i + k] & 0x3F);
        }
        if (c < kShortest[length] || !isScalar(c)) return false;
        out += c;
        i += length;
    }
    return true;
}

/// BMPString and UniversalString: units of `unitSize` octets, the most significant first.
bool readUnits(ByteView content, size_t unitSize, CodePoints& out) {
    if (content.size() % unitSize != 0) return false;
    for (size_t i = 0; i < content.size(); i += unitSize) {
        char32_t c = 0;
        for (size_t k = 0; k < unitSize; ++k) c = c << 8 | content[i + k];
        if (!isScalar(c)) return false;
        out += c;
    }
    return true;
}

bool readCp949(ByteView content, CodePoints& out) {
    ByteString ucs2;
    if (UUnicode::KSC2Unicode(content, ucs2) != 0) return false;
    for (size_t i = 0; i + 1 < ucs2.size(); i += 2) out += static_cast<char32_t>(ucs2[i] | ucs2[i + 1] << 8);
    return true;
}

/// The string types whose characters are all ASCII (X.680, 41).
bool isAsciiType(Tag type) {
    return type == Tag::PrintableString || type == Tag::Ia5String || type == Tag::VisibleString ||
           type == Tag::NumericString;
}

bool transcode(Tag type, ByteView content, CodePoints& out) {
    if (type == Tag::Utf8String) return readUtf8(content, out);
    if (isAsciiType(type) && std::ranges::any_of(content, [](u8 octet) { return octet >= 0x80; })) return false;
    if (type == Tag::BmpString) return readUnits(content, kBmpUnitSize, out);
    if (type == Tag::UniversalString) return readUnits(content, kUniversalUnitSize, out);
    return readCp949(content, out);
}

// Mapping (RFC 4518, 2.2)

/// Soft hyphens, the combining grapheme joiner, variation selectors, the object replacement character, zero width
/// space, and the other controls but NUL. RFC 4518 maps NUL to nothing too; but a C reader ends a name at a NUL, so
/// a value with one is instead a value that cannot be prepared (isCovered): "bank.example\0" is never the name
/// "bank.example", nor ever taken for another name than it, and a check that must tell cannot.
constexpr Range kMappedToNothing[] = {
    {0x0001, 0x0008}, {0x000E, 0x001F}, {0x007F, 0x0084},   {0x0086, 0x009F},   {0x00AD, 0x00AD},
    {0x034F, 0x034F}, {0x06DD, 0x06DD}, {0x070F, 0x070F},   {0x1806, 0x1806},   {0x180B, 0x180E},
    {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x2063},   {0x206A, 0x206F},   {0xFE00, 0xFE0F},
    {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFC}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
};

/// The controls that lay out text, and the separators.
constexpr Range kMappedToSpace[] = {
    {0x0009, 0x000D}, {0x0020, 0x0020}, {0x0085, 0x0085}, {0x00A0, 0x00A0}, {0x1680, 0x1680},
    {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000},
};

/// Capitals from `first` to `last` that fold by adding `delta`: each of them, or every other one from `first`.
struct Fold {
    char32_t first, last;
    int delta;
    bool everyOther = false;
};

constexpr Fold kFolds[] = {
    {0x0041, 0x005A, 32},
    {0x00B5, 0x00B5, 0x03BC - 0x00B5},
    {0x00C0, 0x00D6, 32},
    {0x00D8, 0x00DE, 32},
    {0x0100, 0x012E, 1, true},
    {0x0132, 0x0136, 1, true},
    {0x0139, 0x0147, 1, true},
    {0x014A, 0x0176, 1, true},
    {0x0178, 0x0178, 0x00FF - 0x0178},
    {0x0179, 0x017D, 1, true},
    {0x017F, 0x017F, 0x0073 - 0x017F},
    {0x0181, 0x0181, 0x0253 - 0x0181},
    {0x0182, 0x0184, 1, true},
    {0x0186, 0x0186, 0x0254 - 0x0186},
    {0x0187, 0x0187, 1},
    {0x0189, 0x018A, 0x0256 - 0x0189},
    {0x018B, 0x018B, 1},
    {0x018E, 0x018E, 0x01DD - 0x018E},
    {0x018F, 0x018F, 0x0259 - 0x018F},
    {0x0190, 0x0190, 0x025B - 0x0190},
    {0x0191, 0x0191, 1},
    {0x0193, 0x0193, 0x0260 - 0x0193},
    {0x0194, 0x0194, 0x0263 - 0x0194},
    {0x0196, 0x0196, 0x0269 - 0x0196},
    {0x0197, 0x0197, 0x0268 - 0x0197},
    {0x0198, 0x0198, 1},
    {0x019C, 0x019C, 0x026F - 0x019C},
    {0x019D, 0x019D, 0x0272 - 0x019D},
    {0x019F, 0x019F, 0x0275 - 0x019F},
    {0x01A0, 0x01A4, 1, true},
    {0x01A6, 0x01A6, 0x0280 - 0x01A6},
    {0x01A7, 0x01A7, 1},
    {0x01A9, 0x01A9, 0x0283 - 0x01A9},
    {0x01AC, 0x01AC, 1},
    {0x01AE, 0x01AE, 0x0288 - 0x01AE},
    {0x01AF, 0x01AF, 1},
    {0x01B1, 0x01B2, 0x028A - 0x01B1},
    {0x01B3, 0x01B5, 1, true},
    {0x01B7, 0x01B7, 0x0292 - 0x01B7},
    {0x01B8, 0x01B8, 1},
    {0x01BC, 0x01BC, 1},
    {0x01CD, 0x01DB, 1, true},
    {0x01DE, 0x01EE, 1, true},
    {0x01F4, 0x01F4, 1},
    {0x01F6, 0x01F6, 0x0195 - 0x01F6},
    {0x01F7, 0x01F7, 0x01BF - 0x01F7},
    {0x01F8, 0x021E, 1, true},
    {0x0220, 0x0220, 0x019E - 0x0220},
    {0x0222, 0x0232, 1, true},
    {0x0386, 0x0386, 0x03AC - 0x0386},
    {0x0388, 0x038A, 0x03AD - 0x0388},
    {0x038C, 0x038C, 0x03CC - 0x038C},
    {0x038E, 0x038F, 0x03CD - 0x038E},
    {0x0391, 0x03A1, 32},
    {0x03A3, 0x03AB, 32},
    {0x03C2, 0x03C2, 1},
    {0x03D0, 0x03D0, 0x03B2 - 0x03D0},
    {0x03D1, 0x03D1, 0x03B8 - 0x03D1},
    {0x03D2, 0x03D2, 0x03C5 - 0x03D2},
    {0x03D3, 0x03D3, 0x03CD - 0x03D3},
    {0x03D4, 0x03D4, 0x03CB - 0x03D4},
    {0x03D5, 0x03D5, 0x03C6 - 0x03D5},
    {0x03D6, 0x03D6, 0x03C0 - 0x03D6},
    {0x03D8, 0x03EE, 1, true},
    {0x03F0, 0x03F0, 0x03BA - 0x03F0},
    {0x03F1, 0x03F1, 0x03C1 - 0x03F1},
    {0x03F2, 0x03F2, 0x03C3 - 0x03F2},
    {0x03F4, 0x03F4, 0x03B8 - 0x03F4},
    {0x03F5, 0x03F5, 0x03B5 - 0x03F5},
    {0x0400, 0x040F, 80},
    {0x0410, 0x042F, 32},
    {0x0460, 0x0480, 1, true},
    {0x048A, 0x04BE, 1, true},
    {0x04C0, 0x04C0, 0x04CF - 0x04C0},
    {0x04C1, 0x04CD, 1, true},
    {0x04D0, 0x052E, 1, true},
    {0x0531, 0x0556, 48},
    {0x1E00, 0x1E94, 1, true},
    {0x1E9B, 0x1E9B, 0x1E61 - 0x1E9B},
    {0x1EA0, 0x1EFE, 1, true},
};

constexpr char32_t kCapitalDottedI = 0x0130;
constexpr char32_t kCombiningDotAbove = 0x0307;
constexpr char32_t kSharpS = 0x00DF;
constexpr char32_t kCapitalSharpS = 0x1E9E;

void fold(char32_t c, CodePoints& out) {
    if (c == kSharpS || c == kCapitalSharpS) {
        out += U"ss";
        return;
    }
    if (c == kCapitalDottedI) {
        out += U'i';
        out += kCombiningDotAbove;
        return;
    }
    const auto* found =
        std::ranges::find_if(kFolds, [&](const Fold& entry) { return c >= entry.first && c <= entry.last; });
    const bool folds = found != std::end(kFolds) && (!found->everyOther || (c - found->first) % 2 == 0);
    out += folds ? static_cast<char32_t>(static_cast<int>(c) + found->delta) : c;
}

// Normalisation (RFC 4518, 2.3), as far as covered: compatibility mappings, then Hangul composition

constexpr Range kFullwidthAscii{0xFF01, 0xFF5E};
constexpr char32_t kFullwidthOffset = 0xFF01 - 0x0021;

constexpr Range kCompatibilityConsonants{0x3131, 0x314E};
constexpr char32_t kConjoiningConsonants[] = {
    0x1100, 0x1101, 0x11AA, 0x1102, 0x11AC, 0x11AD, 0x1103, 0x1104, 0x1105, 0x11B0,
    0x11B1, 0x11B2, 0x11B3, 0x11B4, 0x11B5, 0x111A, 0x1106, 0x1107, 0x1108, 0x1121,
    0x1109, 0x110A, 0x110B, 0x110C, 0x110D, 0x110E, 0x110F, 0x1110, 0x1111, 0x1112,
};
constexpr Range kCompatibilityVowels{0x314F, 0x3163};

/// The leading consonants of the parenthesised and circled Hangul, in their order: ㄱ ㄴ ㄷ ㄹ ㅁ ㅂ ㅅ ㅇ ㅈ ㅊ ㅋ ㅌ
/// ㅍ ㅎ.
constexpr char32_t kEnclosedLeads[] = {0x1100, 0x1102, 0x1103, 0x1105, 0x1106, 0x1107, 0x1109,
                                       0x110B, 0x110C, 0x110E, 0x110F, 0x1110, 0x1111, 0x1112};
constexpr size_t kEnclosedCount = std::size(kEnclosedLeads);
constexpr char32_t kParenthesisedConsonants = 0x3200;
constexpr char32_t kParenthesisedSyllables = kParenthesisedConsonants + kEnclosedCount;  // each with the vowel ㅏ
constexpr char32_t kParenthesisedCieucU = kParenthesisedSyllables + kEnclosedCount;      // ㈜
constexpr char32_t kCircledConsonants = 0x3260;                                          // then the circled syllables

constexpr char32_t kLeadBase = 0x1100;
constexpr char32_t kVowelBase = 0x1161;
constexpr char32_t kTrailBase = 0x11A7;  ///< one before the first trailing consonant
constexpr char32_t kSyllableBase = UUnicode::kFirstSyllable;
constexpr char32_t kLeadCount = 19, kVowelCount = 21, kTrailCount = 28;
constexpr char32_t kVowelU = 0x116E;
constexpr char32_t kCieuc = 0x110C;

/// Appends an enclosed Hangul of the 14 leads at `first`, the next 14 of them with ㅏ, without its enclosure;
/// false when `c` is not one.
bool appendEnclosed(char32_t c, char32_t first, CodePoints& out) {
    if (c < first || c >= first + 2 * kEnclosedCount) return false;
    const size_t index = c - first;
    out += kEnclosedLeads[index % kEnclosedCount];
    if (index >= kEnclosedCount) out += kVowelBase;
    return true;
}

/// Maps, normalises and folds one character.
void mapCharacter(char32_t c, CodePoints& out) {
    if (inRanges(kMappedToNothing, c)) return;
    if (inRanges(kMappedToSpace, c)) {
        out += kSpace;
    } else if (kFullwidthAscii.holds(c)) {
        fold(c - kFullwidthOffset, out);
    } else if (kCompatibilityConsonants.holds(c)) {
        out += kConjoiningConsonants[c - kCompatibilityConsonants.first];
    } else if (kCompatibilityVowels.holds(c)) {
        out += kVowelBase + (c - kCompatibilityVowels.first);
    } else if (c >= kParenthesisedConsonants && c <= kParenthesisedCieucU) {
        out += U'(';
        if (c == kParenthesisedCieucU) {
            out += kCieuc;
            out += kVowelU;
        } else {
            appendEnclosed(c, kParenthesisedConsonants, out);
        }
        out += U')';
    } else if (!appendEnclosed(c, kCircledConsonants, out)) {
        fold(c, out);
    }
}

/// Leading consonant and vowel, and syllable and trailing consonant, make one syllable (The Unicode Standard, 3.12).
CodePoints composeHangul(const CodePoints& text) {
    CodePoints composed;
    composed.reserve(text.size());
    for (const char32_t c : text) {
        if (!composed.empty()) {
            const char32_t last = composed.back();
            const bool isLead = last >= kLeadBase && last < kLeadBase + kLeadCount;
            if (isLead && c >= kVowelBase && c < kVowelBase + kVowelCount) {
                composed.back() = kSyllableBase + ((last - kLeadBase) * kVowelCount + (c - kVowelBase)) * kTrailCount;
                continue;
            }
            const bool hasNoTrail = UUnicode::isSyllable(last) && (last - kSyllableBase) % kTrailCount == 0;
            if (hasNoTrail && c > kTrailBase && c < kTrailBase + kTrailCount) {
                composed.back() += c - kTrailBase;
                continue;
            }
        }
        composed += c;
    }
    return composed;
}

// Prohibition (RFC 4518, 2.4), widened to every character whose normal form the steps above do not know

/// Folded characters that normalisation leaves as they are.
constexpr Range kCovered[] = {
    {0x0020, 0x007E}, {0x00A1, 0x00A7}, {0x00A9, 0x00A9}, {0x00AB, 0x00AE}, {0x00B0, 0x00B1}, {0x00B6, 0x00B7},
    {0x00BB, 0x00BB}, {0x00BF, 0x00FF}, {0x0100, 0x0131}, {0x0134, 0x013E}, {0x0141, 0x0148}, {0x014A, 0x017E},
    {0x0180, 0x01C3}, {0x01CD, 0x01F0}, {0x01F4, 0x0233}, {0x0250, 0x02AF}, {0x0386, 0x0386}, {0x0388, 0x038A},
    {0x038C, 0x038C}, {0x038E, 0x03A1}, {0x03A3, 0x03CE}, {0x03D8, 0x03EF}, {0x0400, 0x0482}, {0x048A, 0x052F},
    {0x0531, 0x0556}, {0x0561, 0x0586}, {0x1100, 0x11FF}, {0x1E00, 0x1E99}, {0x1EA0, 0x1EFF}, {0x3001, 0x3002},
    {0x3041, 0x3096}, {0x309D, 0x309E}, {0x30A1, 0x30FE}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xAC00, 0xD7A3},
};

bool isCovered(const CodePoints& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        // The dot that folding gives the capital dotted I is the one combining mark that composes with nothing.
        const bool isFoldedDot = text[i] == kCombiningDotAbove && i > 0 && text[i - 1] == U'i';
        if (!isFoldedDot && !inRanges(kCovered, text[i])) return false;
    }
    return true;
}

// Insignificant space handling (RFC 4518, 2.6.1): for equality, no space at the ends and one between words

CodePoints withoutInsignificantSpaces(const CodePoints& text) {
    CodePoints result;
    result.reserve(text.size());
    bool afterSpace = false;
    for (const char32_t c : text) {
        if (c == kSpace) {
            afterSpace = true;
            continue;
        }
        if (afterSpace && !result.empty()) result += kSpace;
        result += c;
        afterSpace = false;
    }
    return result;
}

}  // namespace

bool isPreparedString(Tag type) {
    constexpr Tag kStrings[] = {Tag::Utf8String,     Tag::BmpString,     Tag::UniversalString, Tag::PrintableString,
                                Tag::T61String,      Tag::Ia5String,     Tag::VisibleString,   Tag::NumericString,
                                Tag::VideotexString, Tag::GraphicString, Tag::GeneralString};
    return std::ranges::find(kStrings, type) != std::end(kStrings);
}

std::optional<std::u32string> prepare(Tag type, ByteView content) {
    CodePoints text;
    if (!isPreparedString(type) || !transcode(type, content, text)) return std::nullopt;
    CodePoints mapped;
    mapped.reserve(text.size());
    for (const char32_t c : text) mapCharacter(c, mapped);
    const CodePoints composed = composeHangul(mapped);
    if (!isCovered(composed)) return std::nullopt;
    return withoutInsignificantSpaces(composed);
}

}  // namespace Halyard::dn
