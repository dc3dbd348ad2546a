/*
 * Decodes one driver file's entry: its name, the hash algorithm and the hash value. The hash is
 * only stored; comparing it with the file is left to the caller.
 */
#include "ASN1Pkix/ctl/RSignatureToken.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int RSignatureToken::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    // No component is optional, so any other count is an error.
    in.exactly(3);
    in.field(m_driverName, "m_driverName", Tag::PrintableString, {.tag = 5, .decode = 4});
    in.field(m_hashID, "m_hashID", Tag::Sequence, {.tag = 8, .decode = 7});
    in.field(m_hashValue, "m_hashValue", Tag::OctetString, {.tag = 11, .decode = 10});
    return in.result();
}

}  // namespace Halyard
