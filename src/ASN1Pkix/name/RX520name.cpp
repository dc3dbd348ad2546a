/*
 * Holds one alternative as finished DER: the setter converts and marks the choice, and encode
 * emits it unchanged or fails when none was made.
 */
#include "ASN1Pkix/name/RX520name.h"

#include "ASN1/ASN1UTF8String.h"

namespace Halyard {

int RX520name::setUTF8String(ByteView ucs2) {
    enter();
    ASN1UTF8String text;
    if (text.setUnicode(ucs2) != 0) return fail(1, "asnUTF8String", text);
    m_bsChoice = text.takeASN1Object();
    m_ucBitMask = kUtf8String;
    return 0;
}

int RX520name::encode(DerBuilder& der) {
    if (m_ucBitMask == 0) return failNothingChosen(1);
    der.add(m_bsChoice);
    return 0;
}

}  // namespace Halyard
