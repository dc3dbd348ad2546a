// Comparing decoded names, each prepared once (PreparedName).

#include "ASN1Pkix/name/PreparedName.h"
#include "ASN1Pkix/name/UDNSettings.h"

namespace Halyard {

int UDNSettings::CompareByRDN(const RRDNSequence& first, const RRDNSequence& second) {
    // The same octets are the same name, and the usual case of a path: nothing to prepare.
    if (first.elements().getValue() == second.elements().getValue()) return 0;
    // Names of other lengths differ, whatever their values: nothing to prepare either.
    if (first.count() != second.count()) return kCountMismatch;
    return PreparedName(first).compare(PreparedName(second));
}

int UDNSettings::CompareBySubtree(const RRDNSequence& name, const RRDNSequence& base) {
    return PreparedName(name).startsWith(PreparedName(base));
}

}  // namespace Halyard
