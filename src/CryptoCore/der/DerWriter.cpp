/*
 * Builds DER from the inside out: values are appended one after another, and wrapInSequence then
 * pushes them back to put a header in front, when their length is known. Every byte passes through
 * insert, which keeps the output length and the m_fits flag, so calls can be chained and result
 * asked once at the end.
 */
#include "CryptoCore/der/DerWriter.h"

#include <bit>

#include "CryptoCore/bignum/NumberBytes.h"

namespace Halyard {

// The bit length is a multiple of 8 for zero and when the first octet has its top bit set: 255
// becomes 02 02 00 FF, but 127 becomes 02 01 7F.
DerWriter& DerWriter::integer(const ZephBigNum& value) {
    // Zero needs an octet too, and a set top bit would read as a sign.
    return primitive(DerTag::Integer, value.bitLength() % 8 == 0, NumberBytes::of(value));
}

DerWriter& DerWriter::bitString(ByteView bytes) {
    // The leading zero is the count of unused bits.
    return primitive(DerTag::BitString, true, bytes);
}

DerWriter& DerWriter::octetString(ByteView bytes) {
    return primitive(DerTag::OctetString, false, bytes);
}

DerWriter& DerWriter::wrapInSequence() {
    insertHeader(0, kDerConstructed | static_cast<u8>(DerTag::Sequence), m_output.length);
    return *this;
}

ResultCode DerWriter::result() {
    if (m_fits) return ZCRV_OK;
    wipe(m_output.room.data(), m_output.length);
    m_output.length = 0;
    return ZCRV_NOT_ENOUGH_BUFFER;
}

DerWriter& DerWriter::primitive(DerTag tag, bool leadingZero, ByteView bytes) {
    static constexpr u8 kZero[] = {0};
    insertHeader(m_output.length, static_cast<u8>(tag), bytes.size() + (leadingZero ? 1 : 0));
    if (leadingZero) insert(m_output.length, kZero);
    insert(m_output.length, bytes);
    return *this;
}

void DerWriter::insertHeader(size_t position, u8 identifier, size_t length) {
    // Lengths below 128 fit the one octet. 300 has 9 bits and needs two more octets, which gives
    // 82 01 2C.
    const size_t lengthOctets = length < kDerLongLength ? 0 : (std::bit_width(length) + 7) / 8;
    u8 header[2 + sizeof length] = {identifier, static_cast<u8>(lengthOctets ? kDerLongLength | lengthOctets : length)};
    for (size_t i = 0; i < lengthOctets; ++i) header[1 + lengthOctets - i] = static_cast<u8>(length >> (8 * i));
    insert(position, {header, 2 + lengthOctets});
}

void DerWriter::insert(size_t position, ByteView bytes) {
    // The output length never exceeds the room, so the subtraction cannot wrap, as a sum of
    // lengths might.
    m_fits = m_fits && bytes.size() <= m_output.room.size() - m_output.length;
    if (!m_fits || bytes.empty()) return;
    u8* gap = m_output.room.data() + position;
    // The ranges may overlap, and the old bytes must move before the gap is filled. When
    // appending, nothing moves.
    std::memmove(gap + bytes.size(), gap, m_output.length - position);
    std::memcpy(gap, bytes.data(), bytes.size());
    m_output.length += bytes.size();
}

}  // namespace Halyard
