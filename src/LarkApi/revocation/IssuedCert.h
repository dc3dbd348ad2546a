#pragma once

#include "Platform/ByteView.h"

namespace Halyard {

/// A certificate whose revocation is in question, and the one whose key is known to have signed it.
struct IssuedCert {
    ByteView cert;
    ByteView issuerCert;
};

}  // namespace Halyard
