#pragma once

#include "Platform/Types.h"

namespace Halyard {

/// The universal tag numbers that the codec and the records name (X.680, 8.4).
enum class Tag : u8 {
    Boolean = 1,
    Integer = 2,
    BitString = 3,
    OctetString = 4,
    Null = 5,
    Oid = 6,
    Enumerated = 10,
    Utf8String = 12,
    Sequence = 16,
    Set = 17,
    NumericString = 18,
    PrintableString = 19,
    T61String = 20,
    VideotexString = 21,
    Ia5String = 22,
    UtcTime = 23,
    GeneralizedTime = 24,
    GraphicString = 25,
    VisibleString = 26,
    GeneralString = 27,
    UniversalString = 28,
    BmpString = 30,
    None = 0xFF,  ///< an object that takes whatever it decodes
};

enum class TagMode : u8 { None, Implicit, Explicit };

/// The fields of identifier and length octets (X.690, 8.1.2 and 8.1.3).
namespace ber {
constexpr u8 kClassMask = 0xC0;
constexpr u8 kContextClass = 0x80;
constexpr u8 kConstructed = 0x20;
constexpr u8 kTagNumberMask = 0x1F;  ///< all ones: the number follows in base 128
constexpr u8 kMoreDigits = 0x80;
constexpr u8 kIndefiniteLength = 0x80;  ///< above it: that many length octets follow

constexpr char kLengthError[] = "ASN1 Format(Length) Error";

constexpr bool isAlwaysConstructed(Tag tag) {
    return tag == Tag::Sequence || tag == Tag::Set;
}

/// The restricted character strings and the times, which X.690 8.23 encodes as OCTET STRINGs.
constexpr bool isCharacterString(Tag tag) {
    switch (tag) {
        case Tag::Utf8String:
        case Tag::NumericString:
        case Tag::PrintableString:
        case Tag::T61String:
        case Tag::VideotexString:
        case Tag::Ia5String:
        case Tag::UtcTime:
        case Tag::GeneralizedTime:
        case Tag::GraphicString:
        case Tag::VisibleString:
        case Tag::GeneralString:
        case Tag::UniversalString:
        case Tag::BmpString: return true;
        default: return false;
    }
}

/// The types whose encoding is primitive in every rule set (X.690 8.2.1, 8.3.1, 8.4, 8.8.1, 8.19.1).
constexpr bool isAlwaysPrimitive(Tag tag) {
    return tag == Tag::Boolean || tag == Tag::Integer || tag == Tag::Enumerated || tag == Tag::Null || tag == Tag::Oid;
}

/// The identifier octet of an untagged DER element.
constexpr u8 identifier(Tag tag) {
    return static_cast<u8>(tag) | (isAlwaysConstructed(tag) ? kConstructed : 0);
}

/// The identifier octet of a constructed [number], for numbers up to 30.
constexpr u8 constructedContext(int number) {
    return static_cast<u8>(kContextClass | kConstructed | number);
}
}  // namespace ber

}  // namespace Halyard
