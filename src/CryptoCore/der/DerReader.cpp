/*
 * Takes BER elements off the front of a view that shrinks as it is read. takeElement parses one
 * header and finds where the contents end; for an indefinite length it and takeIndefiniteContents
 * call each other, one level deeper each time. The reader's typed methods go through take, except
 * octetString, which must also join nested segments. They share m_ok: once it is false nothing
 * more is parsed, and each method still returns a value that can be used.
 */
#include "CryptoCore/der/DerReader.h"

#include <algorithm>

namespace Halyard {
namespace {

// Bounds the recursion, whose depth is otherwise set by the input.
constexpr size_t kMaxDepth = 32;
// Tested after each octet, so the u64 accumulators hold at most 31 bits before the next shift and
// cannot overflow.
constexpr u64 kMaxHeaderNumber = 0x7FFFFFFF;
constexpr u8 kTagNumberMask = 0x1F;
constexpr u8 kTopBit = 0x80;
constexpr u8 kEndOfContents[] = {0, 0};

struct Element {
    DerTag tag;
    bool constructed;
    ByteView contents;
};

// Each of these moves `input` past what it has read.

std::optional<u8> takeByte(ByteView& input) {
    if (input.empty()) return std::nullopt;
    const u8 byte = input.front();
    input = input.from(1);
    return byte;
}

std::optional<u32> takeHighTagNumber(ByteView& input) {
    u64 number = 0;
    while (const std::optional<u8> byte = takeByte(input)) {
        // Seven bits from each octet, highest first, and a clear top bit marks the last: 0x81 0x01
        // gives 1 * 128 + 1 = 129.
        number = number << 7 | (*byte & ~kTopBit);
        if (number > kMaxHeaderNumber) break;
        if (*byte < kTopBit) return static_cast<u32>(number);
    }
    return std::nullopt;
}

// The caller has already dealt with kDerLongLength itself. A smaller octet is the length; a larger
// one counts the octets that follow, so 0x82 0x01 0x00 means 256.
std::optional<ByteView> takeDefiniteContents(ByteView& input, u8 firstLengthOctet) {
    u64 length = firstLengthOctet;
    if (firstLengthOctet > kDerLongLength) {
        length = 0;
        for (int count = firstLengthOctet - kDerLongLength; count > 0; --count) {
            const std::optional<u8> byte = takeByte(input);
            if (!byte) return std::nullopt;
            length = length << 8 | *byte;
            if (length > kMaxHeaderNumber) return std::nullopt;
        }
    }
    // Must come before the view is split, since the length is only a claim made by the input.
    if (length > input.size()) return std::nullopt;
    const ByteView contents = input.first(length);
    input = input.from(length);
    return contents;
}

std::optional<Element> takeElement(ByteView& input, size_t depth);

std::optional<ByteView> takeIndefiniteContents(ByteView& input, size_t depth) {
    const ByteView start = input;
    while (input.first(sizeof kEndOfContents) != kEndOfContents) {
        // The elements are parsed just to step over them, because two zero octets inside a value
        // do not end the contents.
        if (!takeElement(input, depth + 1)) return std::nullopt;
    }
    // `input` now stands at the end marker, so the difference in size covers the elements without
    // it.
    const ByteView contents = start.first(start.size() - input.size());
    input = input.from(sizeof kEndOfContents);
    return contents;
}

/// `depth` counts the elements around this one.
std::optional<Element> takeElement(ByteView& input, size_t depth) {
    const std::optional<u8> identifier = takeByte(input);
    if (!identifier || depth > kMaxDepth) return std::nullopt;
    const bool constructed = (*identifier & kDerConstructed) != 0;
    // Five one bits are not a number themselves but announce that it follows in further octets.
    std::optional<u32> number = *identifier & kTagNumberMask;
    if (number == kTagNumberMask) number = takeHighTagNumber(input);

    const std::optional<u8> lengthOctet = takeByte(input);
    if (!number || !lengthOctet) return std::nullopt;
    const bool indefinite = *lengthOctet == kDerLongLength;
    // Only a constructed element consists of elements that can be walked to find the end marker.
    if (indefinite && !constructed) return std::nullopt;

    const std::optional<ByteView> contents =
        indefinite ? takeIndefiniteContents(input, depth) : takeDefiniteContents(input, *lengthOctet);
    if (!contents) return std::nullopt;
    return Element{static_cast<DerTag>(*number), constructed, *contents};
}

/// Copies an OCTET STRING to the start of `room`, which moves past it.
bool takeOctets(ByteView& input, MutableBytes& room, size_t depth) {
    std::optional<Element> string = takeElement(input, depth);
    if (!string || string->tag != DerTag::OctetString) return false;
    ByteView contents = string->contents;
    if (string->constructed) {
        // Segments may be constructed in turn. They share one `room`, so each lands right behind
        // the one before.
        while (!contents.empty()) {
            if (!takeOctets(contents, room, depth + 1)) return false;
        }
        return true;
    }
    if (contents.size() > room.size()) return false;
    std::copy(contents.begin(), contents.end(), room.begin());
    room = room.subspan(contents.size());
    return true;
}

}  // namespace

ByteView DerReader::take(DerTag tag) {
    const std::optional<Element> element = m_ok ? takeElement(m_rest, 0) : std::nullopt;
    // A wrong tag has already moved m_rest past the element, so there is no trying again with
    // another tag; m_ok turns false.
    if (element && element->tag == tag) return element->contents;
    m_ok = false;
    return {};
}

DerReader DerReader::sequence() {
    DerReader components(take(DerTag::Sequence));
    // After a failure the new reader has an empty view and would count as finished, so it must
    // take over the state of this one.
    components.require(m_ok);
    return components;
}

DerReader DerReader::wholeSequence(ByteView der) {
    DerReader outer(der);
    DerReader components = outer.sequence();
    components.require(outer.finished());
    return components;
}

ZephBigNum DerReader::integer() {
    ByteView contents = take(DerTag::Integer);
    // X.690, 8.3.1: one content octet at least; 8.3.2: a leading zero only where the next octet would read as a sign.
    require(!contents.empty());
    // The checks below read the first octet, which an empty value does not have.
    if (!m_ok) return 0;
    require(contents.front() < kTopBit);
    // Accepts 00 and 00 80, but not 00 7F, where the zero is superfluous.
    require(contents.size() == 1 || contents[0] != 0 || contents[1] >= kTopBit);
    // Dropped before the size check, so that a number of full length with its top bit set still
    // passes.
    if (contents.front() == 0) contents = contents.from(1);
    require(contents.size() <= ZephBigNum::kMaxBytes);
    return m_ok ? ZephBigNum::fromBoundedBytes(contents) : 0;
}

NumberBytes DerReader::bitString() {
    const ByteView contents = take(DerTag::BitString);
    const ByteView data = contents.from(1);
    require(!contents.empty() && data.size() <= ZephBigNum::kMaxBytes);

    NumberBytes bits = NumberBytes::copyOf(m_ok ? data : ByteView());
    // The first content octet counts the unused bits: 3 gives the mask 0xF8. The remainder keeps
    // the shift below 8 for any octet.
    if (bits.size() > 0) bits.span().back() &= static_cast<u8>(0xFF << (contents.front() % 8));
    return bits;
}

NumberBytes DerReader::octetString() {
    NumberBytes joined = NumberBytes::zeros(ZephBigNum::kMaxBytes);
    MutableBytes room = joined.span();
    require(m_ok && takeOctets(m_rest, room, 0));
    // What `room` has lost is what was written; after a failure the segments copied so far are
    // left out.
    return NumberBytes::copyOf(joined.view().first(m_ok ? joined.size() - room.size() : 0));
}

}  // namespace Halyard
