#pragma once

#include "CryptoCore/Buffers.h"
#include "CryptoCore/bignum/ZephBigNum.h"
#include "CryptoCore/der/DerTag.h"

namespace Halyard {

/// Writes the DER of a key or signature straight into the caller's buffer. Once something does not fit, nothing more
/// is written and `result` says so.
class DerWriter {
public:
    explicit DerWriter(OutputBuffer& output) : m_output(output) { m_output.length = 0; }

    DerWriter& integer(const ZephBigNum& value);
    /// Whole bytes: no unused bits.
    DerWriter& bitString(ByteView bytes);
    DerWriter& octetString(ByteView bytes);
    /// Makes everything written so far the components of a SEQUENCE.
    DerWriter& wrapInSequence();

    /// ZCRV_OK, or ZCRV_NOT_ENOUGH_BUFFER with the buffer wiped.
    [[nodiscard]] ResultCode result();

private:
    DerWriter& primitive(DerTag tag, bool leadingZero, ByteView bytes);
    void insertHeader(size_t position, u8 identifier, size_t length);
    void insert(size_t position, ByteView bytes);

    OutputBuffer& m_output;
    bool m_fits = true;
};

}  // namespace Halyard
