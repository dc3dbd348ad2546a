/*
 * Reads the three optional parts that identify an issuer's key, and hands out the serial number as
 * a magnitude. The presence bits decide whether a member counts.
 */
#include "ASN1Pkix/x509/extensions/RAuthorityKeyIdentifier.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

ByteView RAuthorityKeyIdentifier::getAuthorityCertSerialNumber() {
    // Without this reset, the empty result for an absent number could carry the failure status of
    // an earlier call.
    m_nStatus = 0;
    if (!has(kHasAuthorityCertSerialNumber)) return {};
    return magnitudeOf(m_authorityCertSerialNumber, "m_authorityCertSerialNumber", "Serial Number is Negative");
}

int RAuthorityKeyIdentifier::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.optional(kHasKeyIdentifier, m_keyIdentifier, "m_keyIdentifier", tagged(0), {.decode = 3});
    in.optional(kHasAuthorityCertIssuer, m_authorityCertIssuer, "m_authorityCertIssuer", tagged(1), {.decode = 5});
    in.optional(kHasAuthorityCertSerialNumber, m_authorityCertSerialNumber, "m_authorityCertSerialNumber", tagged(2),
                {.decode = 7});
    // Comparing the two bits catches either one alone: [1] without [2] fails, [0] by itself
    // passes.
    if (has(kHasAuthorityCertIssuer) != has(kHasAuthorityCertSerialNumber)) {
        in.fail(4, "authorityCertIssuer and authorityCertSerialNumber",
                "authorityCertIssuer and authorityCertSerialNumber shall both be present or both be absent");
    }
    return in.result();
}

}  // namespace Halyard
