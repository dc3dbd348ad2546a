#include "ASN1/DerBuilder.h"

#include <bit>
#include <utility>

#include "ASN1/Tag.h"

namespace Halyard {
namespace {

int digitCount(u64 value, int bitsPerDigit) {
    return value == 0 ? 1 : (static_cast<int>(std::bit_width(value)) + bitsPerDigit - 1) / bitsPerDigit;
}

u8* encodeIdentifier(u8* out, u8 classBits, u32 tagNumber) {
    if (tagNumber < ber::kTagNumberMask) {
        *out++ = static_cast<u8>(classBits | tagNumber);
        return out;
    }
    *out++ = classBits | ber::kTagNumberMask;
    return DerBuilder::putBase128(out, tagNumber);
}

u8* encodeLength(u8* out, size_t length) {
    const int octets = digitCount(length, 8);
    if (length >= ber::kIndefiniteLength) *out++ = static_cast<u8>(ber::kIndefiniteLength + octets);
    for (int i = octets - 1; i >= 0; --i) *out++ = static_cast<u8>(length >> (8 * i));
    return out;
}

}  // namespace

void DerBuilder::add(ByteView bytes) {
    if (bytes.empty()) return;
    m_pieces.push_back({.borrowed = bytes.data(), .size = bytes.size()});
    m_size += bytes.size();
}

void DerBuilder::keep(ByteString bytes) {
    add(m_kept.emplace_back(std::move(bytes)));
}

void DerBuilder::wrap(Mark start, u8 classBits, u32 tagNumber) {
    Piece piece{};
    const u8* end = encodeLength(encodeIdentifier(piece.header, classBits, tagNumber), m_size - start.offset);
    piece.size = static_cast<size_t>(end - piece.header);
    m_pieces.insert(m_pieces.begin() + static_cast<std::ptrdiff_t>(start.piece), piece);
    m_size += piece.size;
}

ByteString DerBuilder::finish() const {
    ByteString der = ByteString::forOverwrite(m_size);
    u8* out = der.data();
    for (const Piece& piece : m_pieces) {
        std::memcpy(out, piece.borrowed ? piece.borrowed : piece.header, piece.size);
        out += piece.size;
    }
    return der;
}

u8* DerBuilder::putBase128(u8* out, u64 value) {
    for (int i = digitCount(value, 7) - 1; i >= 0; --i) {
        *out++ = static_cast<u8>((value >> (7 * i) & 0x7F) | (i > 0 ? ber::kMoreDigits : 0));
    }
    return out;
}

}  // namespace Halyard
