#pragma once

#include "Platform/ByteView.h"
#include "Util/Site.h"

namespace Halyard {

class RRDNSequence;

/// Marks octets as the flags of a key usage.
struct KeyUsageBits {
    ByteView octets;
};

// Each writes a field of a certificate or CRL as one INFO line of the process-wide log, and costs nothing when that
// is off.

void logCertField(const char* label, KeyUsageBits usage, Site site = {});
void logCertField(const char* label, const RRDNSequence& name, Site site = {});
/// In hexadecimal.
void logCertField(const char* label, ByteView octets, Site site = {});
/// Seconds since 1970, as local time.
void logCertField(const char* label, i64 time, Site site = {});

}  // namespace Halyard
