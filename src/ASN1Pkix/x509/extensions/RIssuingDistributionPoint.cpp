/*
 * Sets defaults first, then offers each optional field in the order of the SEQUENCE, and at last
 * refuses what remains.
 */
#include "ASN1Pkix/x509/extensions/RIssuingDistributionPoint.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int RIssuingDistributionPoint::decode(ByteView der, Copy) {
    // Done before reading, since an absent field would otherwise leave an earlier decode's value.
    for (ASN1Boolean* flag :
         {&m_onlyContainsUserCerts, &m_onlyContainsCACerts, &m_indirectCRL, &m_onlyContainsAttributeCerts}) {
        flag->setValue(false);
    }

    SequenceReader in(*this, der, Copy::Yes);
    // The name is itself a CHOICE, so its [0] wraps it; an implicit tag would replace the one that
    // tells its alternatives apart.
    in.optional(kHasDistributionPoint, m_distributionPoint, "m_distributionPoint", wrappedIn(0), {.decode = 4});
    in.optional(kHasOnlyUserCerts, m_onlyContainsUserCerts, "m_onlyContainsUserCerts", tagged(1), {.decode = 6});
    in.optional(kHasOnlyCaCerts, m_onlyContainsCACerts, "m_onlyContainsCACerts", tagged(2), {.decode = 8});
    in.optional(kHasReasons, m_reasons, "m_reasons", tagged(3), {.decode = 10});
    in.optional(kHasIndirectCrl, m_indirectCRL, "m_indirectCRL", tagged(4), {.decode = 12});
    in.optional(kHasOnlyAttributeCerts, m_onlyContainsAttributeCerts, "m_onlyContainsAttributeCerts", tagged(5),
                {.decode = 14});
    // A field out of its place, repeated or unknown would otherwise be passed over, and with it a scope.
    in.nothingLeft(16);
    return in.result();
}

}  // namespace Halyard
