#pragma once

#include <optional>
#include <string>

#include "ASN1/Tag.h"
#include "Platform/ByteView.h"

/// The string preparation of attribute values for matching (RFC 4518, 2), which RFC 5280, 7.1 asks of name
/// comparisons.
namespace Halyard::dn {

/// Whether values of the type are text to prepare: UTF8String, BMPString and UniversalString, the strings of ASCII,
/// and the other strings of octets, which are CP949 here as everywhere in the names.
bool isPreparedString(Tag type);

/// The content of a string of that type, transcoded, mapped, case folded and normalised, with its insignificant
/// spaces removed: two values match when these are equal.
///
/// The case folding covers Latin, Greek, Cyrillic, Armenian and the fullwidth forms; the normalisation the fullwidth
/// forms, the Hangul compatibility jamo and the parenthesised and circled Hangul, and composes Hangul syllables.
/// Nothing else is decomposed or composed, so a character for which that is not known to be enough is one that the
/// value cannot be prepared with: it gives nullopt, as do a NUL, the characters that RFC 4518, 2.4 prohibits, and
/// content that is not text of its type.
std::optional<std::u32string> prepare(Tag type, ByteView content);

}  // namespace Halyard::dn
