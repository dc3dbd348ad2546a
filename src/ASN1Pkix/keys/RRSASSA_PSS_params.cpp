/*
 * Sets, reads and writes the parameters of RSASSA-PSS, where m_ucBitMask records which of the four
 * fields are present.
 */
#include "ASN1Pkix/keys/RRSASSA_PSS_params.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

void RRSASSA_PSS_params::setSaltLength(int octets) {
    m_saltLength.setValue(octets);
    m_saltLength.setExplicitTag(2);
    // DER leaves out a field at its default, so 20 clears the bit while m_saltLength still holds
    // the 20; 32 sets the bit.
    m_ucBitMask = octets == kDefaultSaltLength ? m_ucBitMask & ~kHasSaltLength : m_ucBitMask | kHasSaltLength;
}

int RRSASSA_PSS_params::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    // No count is demanded: all four fields have defaults, so even an empty SEQUENCE is a valid
    // value.
    in.optional(kHasHashAlgorithm, m_hashAlgorithm, "m_hashAlgorithm", tagged(0), {.decode = 2});
    in.optional(kHasMaskGenAlgorithm, m_maskGenAlgorithm, "m_maskGenAlgorithm", tagged(1), {.decode = 4});
    in.optional(kHasSaltLength, m_saltLength, "m_saltLength", tagged(2), {.decode = 6});
    in.optional(kHasTrailerField, m_trailerField, "m_trailerField", tagged(3), {.decode = 8});
    return in.result();
}

int RRSASSA_PSS_params::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.optional(kHasHashAlgorithm, m_hashAlgorithm, "m_hashAlgorithm", 1);
    out.optional(kHasMaskGenAlgorithm, m_maskGenAlgorithm, "m_maskGenAlgorithm", 2);
    out.optional(kHasSaltLength, m_saltLength, "m_saltLength", 3);
    out.optional(kHasTrailerField, m_trailerField, "m_trailerField", 4);
    return out.finish();
}

}  // namespace Halyard
