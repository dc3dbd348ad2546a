// Comparing decoded names, each prepared once (PreparedName).

#include "ASN1Pkix/name/PreparedName.h"
#include "ASN1Pkix/name/UDNSettings.h"

namespace Halyard {

int UDNSettings::CompareByRDN(const RRDNSequence& first, const RRDNSequence& second) {
    return PreparedName(first).compare(PreparedName(second));
}

int UDNSettings::CompareBySubtree(const RRDNSequence& name, const RRDNSequence& base) {
    return PreparedName(name).startsWith(PreparedName(base));
}

}  // namespace Halyard
