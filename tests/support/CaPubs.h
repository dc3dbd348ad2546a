#pragma once

#include <vector>

#include "support/Der.h"
#include "support/TestPki.h"

namespace Halyard::test {

/// A SEQUENCE OF Certificate.
inline ByteString caPubsOf(const std::vector<ByteString>& certificates) {
    ByteString contents;
    for (const ByteString& certificate : certificates) contents += certificate;
    return tlv(0x30, {contents});
}

/// The root and the CA of TestPki, in the order of a path.
inline ByteString testCaPubs() {
    return caPubsOf({TestPki::root().certificate, TestPki::ca().certificate});
}

}  // namespace Halyard::test
