/*
 * Reads and writes PBKDF2 parameters. The bits of m_ucBitMask record which salt alternative is
 * chosen and which optional fields are there; the setters and decode set them, and encode goes by
 * them.
 */
#include "ASN1Pkix/pkcs/RPBKDF2_params.h"

#include "ASN1/ASN1Null.h"
#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

void RPBKDF2_params::setSalt(ByteView salt) {
    m_specified.setValue(salt);
    // The salt is a CHOICE, so the other alternative's bit is cleared: a mask of 0x06
    // (otherSource, keyLength) becomes 0x05.
    m_ucBitMask = (m_ucBitMask & ~kHasOtherSource) | kHasSpecified;
}

void RPBKDF2_params::setKeyLength(int octets) {
    m_keyLength.setValue(octets);
    m_ucBitMask |= kHasKeyLength;
}

int RPBKDF2_params::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(2);
    // The CHOICE has no tag of its own, so the next element's tag picks the alternative.
    if (in.nextHas(Tag::OctetString)) {
        in.field(m_specified, "m_specified", {.decode = 4});
        markPresent(kHasSpecified, in.status());
    } else {
        in.field(m_otherSource, "m_otherSource", Tag::Sequence,
                 {.tag = 7, .decode = 6, .message = "Any component does not choesen(salt component)."});
        markPresent(kHasOtherSource, in.status());
    }
    in.field(m_iterationCount, "m_iterationCount", Tag::Integer, {.tag = 10, .decode = 9});
    in.optional(kHasKeyLength, m_keyLength, "m_keyLength", Tag::Integer, {.decode = 12});
    // The default is filled in for callers, but kHasPrf stays clear, so encoding again omits it,
    // as DER requires of a default value.
    if (!in.optional(kHasPrf, m_prf, "m_prf", Tag::Sequence, {.decode = 14})) {
        m_prf.setAlgorithm(oid::kHmacWithSha1);
        m_prf.setParameters(ASN1Null::kDer);
    }
    return in.result();
}

int RPBKDF2_params::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    if (has(kHasSpecified)) {
        out.field(m_specified, "m_specified", 1);
    } else if (has(kHasOtherSource)) {
        out.field(m_otherSource, "m_otherSource", 2);
    } else {
        // A new object has neither salt bit, so encoding it before a salt is set ends here.
        return fail(3, "m_ucBitMask", kNothingChosenText);
    }
    out.field(m_iterationCount, "m_iterationCount", 4);
    out.optional(kHasKeyLength, m_keyLength, "m_keyLength", 5);
    out.optional(kHasPrf, m_prf, "m_prf", 6);
    return out.finish();
}

}  // namespace Halyard
