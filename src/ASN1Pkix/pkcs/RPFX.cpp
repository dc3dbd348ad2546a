/*
 * Reads and writes the outermost structure of a PKCS #12 file: a version, the content, and an
 * optional MAC over it.
 */
#include "ASN1Pkix/pkcs/RPFX.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"
#include "Util/InputHint.h"

namespace Halyard {

int RPFX::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(2, {.message = "At least 2 components are requried."});
    in.field(m_version, "m_version", Tag::Integer, {.tag = 5, .decode = 4});
    in.field(m_authSafe, "m_authSafe", Tag::Sequence, {.tag = 8, .decode = 7});
    in.optional(kHasMacData, m_macData, "m_macData", Tag::Sequence, {.decode = 10});
    // PFX files are binary, so on failure the raw input is passed on for a hint in case PEM text
    // was given; the decode still fails.
    if (!in.ok()) notePemGiven(der.text());
    return in.result();
}

int RPFX::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_version, "m_version", 1);
    out.field(m_authSafe, "m_authSafe", 2);
    out.optional(kHasMacData, m_macData, "m_macData", 3);
    return out.finish();
}

}  // namespace Halyard
