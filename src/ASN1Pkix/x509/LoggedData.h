#pragma once

#include <string_view>

#include "Util/Log.h"

namespace Halyard {

/// Whether bytes are known to be public: they decode whole as a Certificate or a CertificateList (RFC 5280, 4.1 and
/// 5.1), or as a SEQUENCE OF Certificate with at least one (a caPubs, a path). Nothing else is, however it begins or
/// whatever it wraps: a key is not recognised in any form, so no new wrapping of one can pass for harmless.
bool isKnownPublic(ByteView der);

/// The one way into a log line for bytes that a caller gave, a peer sent, or the library made from them: the label and
/// the length, and the bytes themselves only when isKnownPublic. A text that carries DER (Base64, PEM) is logged by
/// its length alone: the DER it decodes to is what may be shown. The bytes are looked at only when the line is on.
void logData(const LogLine& line, std::string_view label, ByteView bytes);

}  // namespace Halyard
