/*
 * Reads and writes the RSA-OAEP parameters, in which every component may be missing. The presence
 * bits tell an omitted component from a given one, and encode leaves out what they do not mark.
 */
#include "ASN1Pkix/keys/RRSAES_OAEP_params.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RRSAES_OAEP_params::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    // No minimum count is set, as an empty SEQUENCE is valid and means all defaults. Those
    // defaults are not filled in here, so callers must test the bits. The context tag identifies
    // each component: a lone [1] is the mask generation algorithm.
    in.optional(kHasHashAlgorithm, m_hashAlgorithm, "m_hashAlgorithm", tagged(0), {.decode = 3});
    in.optional(kHasMaskGenAlgorithm, m_maskGenAlgorithm, "m_maskGenAlgorithm", tagged(1), {.decode = 5});
    in.optional(kHasPSourceAlgorithm, m_pSourceAlgorithm, "m_pSourceAlgorithm", tagged(2), {.decode = 7});
    return in.result();
}

int RRSAES_OAEP_params::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.optional(kHasHashAlgorithm, m_hashAlgorithm, "m_hashAlgorithm", 1);
    out.optional(kHasMaskGenAlgorithm, m_maskGenAlgorithm, "m_maskGenAlgorithm", 2);
    out.optional(kHasPSourceAlgorithm, m_pSourceAlgorithm, "m_pSourceFunc", 3);
    return out.finish();
}

}  // namespace Halyard
