#pragma once

#include "Util/ByteString.h"

namespace Halyard {

/// Big-endian magnitudes: the primes p and q, and g of order q modulo p.
struct DomainParams {
    ByteString p;
    ByteString q;
    ByteString g;
};

/// The built-in KCDSA domain parameters for a p of 1,024 or 2,048 bits; empty for any other size.
DomainParams getDomainParams(int bits);

}  // namespace Halyard
