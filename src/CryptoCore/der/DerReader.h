#pragma once

#include "CryptoCore/bignum/NumberBytes.h"
#include "CryptoCore/der/DerTag.h"

namespace Halyard {

/// Reads the BER of keys, parameters and signatures, never beyond the bytes given. Tags are compared by number alone.
///
/// The first failure sticks: later reads give empty values, so a decoder reads all its fields and asks once at the end.
/// Values longer than ZephBigNum::kMaxBytes, lengths beyond 31 bits and nesting deeper than 32 levels are failures.
class DerReader {
public:
    explicit DerReader(ByteView input) : m_rest(input) {}

    bool ok() const { return m_ok; }
    bool hasMore() const { return m_ok && !m_rest.empty(); }
    /// Everything was read, and read well.
    bool finished() const { return m_ok && m_rest.empty(); }

    /// A reader for the components; a failed one if no SEQUENCE comes next.
    DerReader sequence();
    /// A reader for the components of the SEQUENCE that is all of `der`: a failed one if anything follows it, so that
    /// a key or domain is read to its end.
    static DerReader wholeSequence(ByteView der);
    /// An empty, negative or not minimal INTEGER is a failure.
    ZephBigNum integer();
    /// The unused bits come back as zeros.
    NumberBytes bitString();
    /// The segments of a constructed string come back joined.
    NumberBytes octetString();

private:
    /// The contents of the next element, which must have this tag.
    ByteView take(DerTag tag);
    void require(bool condition) { m_ok = m_ok && condition; }

    ByteView m_rest;
    bool m_ok = true;
};

}  // namespace Halyard
