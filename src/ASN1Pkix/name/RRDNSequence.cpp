#include "ASN1Pkix/name/RRDNSequence.h"

#include "ASN1/ASN1Object.h"
#include "ASN1Pkix/name/NameGrammar.h"

namespace Halyard {

int RRDNSequence::decode(ByteView der, Copy copy) {
    if (const int step = SequenceOf::decode(der, copy)) return step;
    // A Name is a CHOICE, so a tag around it is EXPLICIT: constructed, and around exactly one SEQUENCE.
    bool isName = der.front() == ber::identifier(Tag::Sequence);
    if ((der.front() & ber::kClassMask) != 0 && (der.front() & ber::kConstructed) != 0) {
        const ByteView inner = ASN1Object::contentOf(ASN1Object::firstElement(der));
        isName = ASN1Object::isOneElement(inner) && inner.front() == ber::identifier(Tag::Sequence);
    }
    if (isName) {
        for (const ByteView rdn : *this) {
            if (!dn::isRdn(rdn)) {
                isName = false;
                break;
            }
        }
    }
    if (isName) return 0;
    clear();
    return fail(2, label(), "The name is not a SEQUENCE OF RelativeDistinguishedName.");
}

}  // namespace Halyard
