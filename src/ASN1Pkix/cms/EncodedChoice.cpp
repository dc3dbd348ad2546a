/*
 * Keeps the chosen alternative of a CHOICE as encoded bytes and writes them back as they stand.
 */
#include "ASN1Pkix/cms/EncodedChoice.h"

namespace Halyard {

int EncodedChoice::encode(DerBuilder& der) {
    if (m_ucBitMask == 0) return failNothingChosen(1);
    der.add(m_choice);
    return 0;
}

int EncodedChoice::setChoice(unsigned alternative, ASN1Value& value, Site site) {
    enter(site.function);
    // Must come before the status check below, which reports whether this encoding worked.
    m_choice = value.takeASN1Object();
    return choose(alternative, value.status() != 0 ? fail(1, "data", value, site) : 0);
}

int EncodedChoice::keepChoice(unsigned alternative, ByteView der) {
    m_choice = der;
    m_ucBitMask = alternative;
    return 0;
}

}  // namespace Halyard
