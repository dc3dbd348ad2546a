#pragma once

#include "Util/ByteString.h"

namespace Halyard {

/// The DER of a PrivateKeyInfo's attribute whose one value is a BIT STRING of whole octets.
ByteString bitStringAttribute(ByteView type, ByteView bits);

}  // namespace Halyard
