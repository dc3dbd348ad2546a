/*
 * Reads exactly two components, the OID of the method and then the location.
 */
#include "ASN1Pkix/x509/extensions/RAccessDescription.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int RAccessDescription::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.exactly(2);
    in.field(m_accessMethod, "m_accessMethod", Tag::Oid, {.tag = 5, .decode = 4});
    // A GeneralName has no single tag to expect, so its own decode judges it.
    in.field(m_accessLocation, "m_accessLocation", {.decode = 7});
    return in.result();
}

}  // namespace Halyard
