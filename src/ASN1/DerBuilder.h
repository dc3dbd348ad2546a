#pragma once

#include <vector>

#include "Util/ByteString.h"

namespace Halyard {

/// Gathers a DER encoding as a list of headers and borrowed contents, so that however deeply a value is nested its
/// bytes are copied once, into a buffer of the final size.
class DerBuilder {
public:
    /// Where the content of an element begins.
    struct Mark {
        size_t piece;
        size_t offset;
    };

    DerBuilder() { m_pieces.reserve(kUsualPieces); }

    /// Appends bytes that stay where they are until finish.
    void add(ByteView bytes);
    /// Appends bytes that would not live that long.
    void keep(ByteString bytes);

    Mark mark() const { return {m_pieces.size(), m_size}; }
    /// Makes everything added since `start` the content of one element. `classBits` are the top three bits of the
    /// identifier octet.
    void wrap(Mark start, u8 classBits, u32 tagNumber);

    ByteString finish() const;

    /// Writes `value` in base 128 as tag numbers and subidentifiers are (X.690, 8.19.2); returns the end, at most
    /// kMaxBase128Digits further on.
    static u8* putBase128(u8* out, u64 value);
    static constexpr size_t kMaxBase128Digits = 10;

private:
    static constexpr size_t kUsualPieces = 16;

    struct Piece {
        const u8* borrowed;  ///< null for a header
        size_t size;
        u8 header[16];
    };

    std::vector<Piece> m_pieces;
    std::vector<ByteString> m_kept;
    size_t m_size = 0;
};

}  // namespace Halyard
