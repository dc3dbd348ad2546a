/*
 * Moves an RSA private key between its DER SEQUENCE and the member objects, in the member order
 * that RFC 8017 fixes. decode() feeds one SequenceReader and encode() one SequenceWriter; neither
 * tests the single steps, and the helper's final result is what they return.
 */
#include "ASN1Pkix/keys/RRSAPrivateKey.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RRSAPrivateKey::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    // Nine members are mandatory and a tenth may follow, so the count is a minimum here, where the
    // public key demands an exact one.
    in.atLeast(9);
    // The codes follow the position: field n has 3n+2 for a wrong tag and 3n+1 for a failed
    // decode, so m_modulus, the second, gives 8 or 7.
    in.field(m_version, "m_version", Tag::Integer, {.tag = 5, .decode = 4});
    in.field(m_modulus, "m_modulus", Tag::Integer, {.tag = 8, .decode = 7});
    in.field(m_publicExponent, "m_publicExponent", Tag::Integer, {.tag = 11, .decode = 10});
    in.field(m_privateExponent, "m_privateExponent", Tag::Integer, {.tag = 14, .decode = 13});
    in.field(m_prime1, "m_prime1", Tag::Integer, {.tag = 17, .decode = 16});
    in.field(m_prime2, "m_prime2", Tag::Integer, {.tag = 20, .decode = 19});
    in.field(m_exponent1, "m_exponent1", Tag::Integer, {.tag = 23, .decode = 22});
    in.field(m_exponent2, "m_exponent2", Tag::Integer, {.tag = 26, .decode = 25});
    in.field(m_coefficient, "m_coefficient", Tag::Integer, {.tag = 29, .decode = 28});
    in.trailing(kHasOtherPrimeInfos, m_otherPrimeInfos, "m_otherPrimeInfos", Tag::Sequence, {.tag = 32, .decode = 31});
    return in.result();
}

int RRSAPrivateKey::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_version, "m_version", 1);
    out.field(m_modulus, "m_modulus", 2);
    out.field(m_publicExponent, "m_publicExponent", 3);
    out.field(m_privateExponent, "m_privateExponent", 4);
    out.field(m_prime1, "m_prime1", 5);
    out.field(m_prime2, "m_prime2", 6);
    out.field(m_exponent1, "m_exponent1", 7);
    out.field(m_exponent2, "m_exponent2", 8);
    out.field(m_coefficient, "m_coefficient", 9);
    out.optional(kHasOtherPrimeInfos, m_otherPrimeInfos, "m_otherPrimeInfos", 10);
    return out.finish();
}

}  // namespace Halyard
