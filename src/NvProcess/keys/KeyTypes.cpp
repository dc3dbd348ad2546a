#include "NvProcess/keys/KeyTypes.h"

#include "ASN1Pkix/Oids.h"

namespace Halyard {

bool isKcdsaKey(ByteView algorithm) {
    return algorithm == oid::kKcdsa || algorithm == oid::kKcdsa1;
}

bool isEllipticCurveKey(ByteView algorithm) {
    return algorithm == oid::kEcPublicKey || algorithm == oid::kKisaEcPublicKey;
}

}  // namespace Halyard
