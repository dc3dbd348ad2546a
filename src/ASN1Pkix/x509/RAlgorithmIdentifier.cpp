/*
 * Reads and writes an algorithm OID with its optional parameters, whose presence is kept as a mask
 * bit beside the stored bytes.
 */
#include "ASN1Pkix/x509/RAlgorithmIdentifier.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

void RAlgorithmIdentifier::setParameters(ByteView der) {
    m_parameters = der;
    // Without this bit getParameters returns no bytes, and encode would lose the parameters just
    // stored.
    m_ucBitMask |= kHasParameters;
}

int RAlgorithmIdentifier::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(1, {.what = "nCount"});
    in.field(m_algorithm, "m_algorithm", {.decode = 4});
    in.optional(kHasParameters, m_parameters, "m_parameters", kAnyTag);
    return in.result();
}

int RAlgorithmIdentifier::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_algorithm, "m_algorithm", 1);
    out.raw(getParameters());
    return out.finish();
}

}  // namespace Halyard
