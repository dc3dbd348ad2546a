/*
 * Builds, reads and writes the RC2-CBC parameters: an optional version and the initialization
 * vector. The version's presence bit is set by setVersion or decode and consulted by encode.
 */
#include "ASN1Pkix/keys/RRC2_CBC_Parameter.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

void RRC2_CBC_Parameter::setVersion(int version) {
    m_rc2ParameterVersion.setValue(version);
    // Without this bit encode would treat the version as absent, whatever value was stored.
    m_ucBitMask |= kHasVersion;
}

int RRC2_CBC_Parameter::setIV(ByteView iv) {
    constexpr size_t kIvSize = 8;
    enter();
    // Checked before storing, so a 16-octet iv returns 1 and the previous one stays in place.
    if (iv.size() != kIvSize) return fail(1, "data", "iv's length must be 8.");
    return m_iv.setValue(iv);
}

int RRC2_CBC_Parameter::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(1);
    in.optional(kHasVersion, m_rc2ParameterVersion, "m_rc2ParameterVersion", Tag::Integer, {.decode = 4});
    in.field(m_iv, "m_iv", Tag::OctetString, {.tag = 7, .decode = 6});
    return in.result();
}

int RRC2_CBC_Parameter::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.optional(kHasVersion, m_rc2ParameterVersion, "m_rc2ParameterVersion", 1);
    out.field(m_iv, "m_iv", 2);
    return out.finish();
}

}  // namespace Halyard
