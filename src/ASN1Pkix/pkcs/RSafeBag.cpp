/*
 * Reads and writes one bag of a PKCS #12 file, keeping its value as undecoded bytes because the
 * type depends on bagId.
 */
#include "ASN1Pkix/pkcs/RSafeBag.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RSafeBag::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(2);
    in.field(m_bagId, "m_bagId", Tag::Oid, {.tag = 5, .decode = 4});
    in.field(m_bagValue, "m_bagValue", wrappedIn(0),
             {.tag = 9, .message = "bagValue component's option number is wrong."});
    // Attributes are optional, so those of an earlier decode would otherwise remain when this bag
    // has none.
    m_bagAttributes.clear();
    in.optional(kHasBagAttributes, m_bagAttributes, "m_bagAttributes", Tag::Set, {.decode = 11});
    return in.result();
}

int RSafeBag::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_bagId, "m_bagId", 1);
    out.wrapped(0, m_bagValue);
    out.optional(kHasBagAttributes, m_bagAttributes, "m_bagAttributes", 3);
    return out.finish();
}

}  // namespace Halyard
