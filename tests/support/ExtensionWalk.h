#pragma once

#include "ASN1Pkix/x509/RExtensions.h"

namespace Halyard::test {

/// Decodes every extension that has a record down to its leaves, through all the getters. Returns whether all of it
/// could be read.
bool walkExtensions(const RExtensions& extensions);

}  // namespace Halyard::test
