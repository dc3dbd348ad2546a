/*
 * Signs, verifies and agrees on secrets with elliptic-curve keys, and carries the keys to and from
 * DER. The private half is a plain number and the public half stays an encoded point, which verify
 * and agree decode when they need it. Arithmetic modulo the order runs on residues of a
 * ZephMontContext, which are turned back into numbers before they go to the curve or into a
 * signature.
 */
#include "CryptoCore/ec/ZephEcKey.h"

#include "CryptoCore/bignum/RandomNumbers.h"
#include "CryptoCore/der/DerReader.h"
#include "CryptoCore/der/DerWriter.h"

namespace Halyard {
namespace {

bool isScalar(const ZephBigNum& value, const ZephCurve& curve) {
    return !value.isZero() && value < curve.order();
}

/// The leftmost bits of the digest, as many as the order has.
Residue zephEcTruncateDigest(ByteView digest, const ZephMontContext& modN) {
    const size_t digestBits = 8 * digest.size();
    // The min keeps the unsigned subtraction from wrapping when the digest is the shorter one. 256
    // bits against an order of 224 drop 32, while 160 bits against 163 drop none.
    const size_t excess = digestBits - std::min(digestBits, modN.modulus().bitLength());
    return modN.toResidue(ZephBigNum::fromBoundedBytes(digest) >> excess);
}

}  // namespace

std::optional<ZephEcKey> ZephEcKey::decodePublic(CurveId curve, ByteView der) {
    DerReader in(der);
    ZephEcKey key(curve);
    // The bytes are kept as they came, so encodePublic gives a compressed point back in compressed
    // form.
    key.m_encodedQ = in.bitString();
    if (!in.finished()) return std::nullopt;
    return key;
}

std::optional<ZephEcKey> ZephEcKey::decodePrivate(CurveId curve, ByteView der) {
    DerReader in(der);
    ZephEcKey key(curve);
    // The public half stays empty; sign and agree use just m_d of this key.
    key.m_d = in.octetString().number();
    if (!in.finished() || !isScalar(key.m_d, *key.m_curve)) return std::nullopt;
    return key;
}

ResultCode ZephEcKey::encodePublic(OutputBuffer& der) const {
    return DerWriter(der).bitString(m_encodedQ).result();
}

ResultCode ZephEcKey::encodePrivate(OutputBuffer& der) const {
    return DerWriter(der).octetString(NumberBytes::of(m_d)).result();
}

std::optional<ZephEcKey> ZephEcKey::generate(CurveId curve) {
    ZephEcKey key(curve);
    const ZephMontContext modN(key.m_curve->order());
    const std::optional<Residue> d = randomResidue(modN);
    if (!d) return std::nullopt;
    key.m_d = modN.toNumber(*d);
    key.m_encodedQ = key.m_curve->encodePoint(key.m_curve->baseMul(key.m_d));
    return key;
}

ResultCode ZephEcKey::sign(ByteView digest, OutputBuffer& signature) const {
    const ZephMontContext modN(m_curve->order());
    const Residue e = zephEcTruncateDigest(digest, modN);
    // Each attempt draws a new k. A k of zero leads to the point at infinity, whose x is 0, so r
    // is zero and the loop goes round again.
    while (const std::optional<Residue> k = randomResidue(modN)) {
        const Residue r = modN.toResidue(m_curve->baseMul(modN.toNumber(*k)).x);
        const Residue sum = modN.add(e, modN.multiply(modN.toResidue(m_d), r));
        // s = (e + d * r) / k modulo the order. With order 11, e = 5, d = 3, r = 4 and k = 2, the
        // sum is 17 = 6 and s is 6 * 6 = 36 = 3.
        const Residue s = modN.multiply(modN.invert(*k).value_or(Residue()), sum);
        if (r.isZero() || s.isZero()) continue;
        return DerWriter(signature).integer(modN.toNumber(r)).integer(modN.toNumber(s)).wrapInSequence().result();
    }
    return ZCRV_STAGED_OPERATION_FAILED;
}

ResultCode ZephEcKey::verify(ByteView digest, ByteView signature) const {
    DerReader outer(signature);
    DerReader in = outer.sequence();
    const ZephBigNum r = in.integer();
    const ZephBigNum s = in.integer();
    // Both readers are asked, so extra data inside the sequence is refused as well as data after
    // it.
    if (!in.finished() || !outer.finished()) return ZCRV_INVALID_SIGNATURE;
    if (!isScalar(r, *m_curve) || !isScalar(s, *m_curve)) return ZCRV_VERIFY_FAIL;

    const ZephMontContext modN(m_curve->order());
    const std::optional<EcPoint> q = m_curve->decodePoint(m_encodedQ);
    const std::optional<Residue> w = modN.invert(modN.toResidue(s));
    if (!q || !w) return ZCRV_VERIFY_FAIL;

    // u1 + u2 * d gives back the k of sign. With the numbers used there, w = 1 / 3 = 4, u1 = 20 =
    // 9 and u2 = 16 = 5, and 9 + 5 * 3 = 24 = 2.
    const ZephBigNum u1 = modN.toNumber(modN.multiply(zephEcTruncateDigest(digest, modN), *w));
    const ZephBigNum u2 = modN.toNumber(modN.multiply(modN.toResidue(r), *w));
    const EcPoint sum = m_curve->pointAdd(m_curve->baseMul(u1), m_curve->pointMul(u2, *q));
    // x is a field element and can exceed the order, so it is reduced before it is compared with
    // r.
    return !sum.isInfinity() && sum.x % m_curve->order() == r ? ZCRV_OK : ZCRV_VERIFY_FAIL;
}

ResultCode ZephEcKey::agree(const ZephEcKey& peer, OutputBuffer& secret) const {
    // The peer's point is decoded on this key's curve, so both keys must have been made for the
    // same one.
    const std::optional<EcPoint> q = m_curve->decodePoint(peer.m_encodedQ);
    if (!q) return ZCRV_STAGED_OPERATION_FAILED;
    // The cofactor goes first, so that d never meets a point of small order.
    const EcPoint shared = m_curve->pointMul(m_d, m_curve->pointMul(m_curve->cofactor(), *q));
    if (shared.isInfinity()) return ZCRV_STAGED_OPERATION_FAILED;
    // The fixed width keeps leading zeros, so the secret has the same length for every x: 30 bytes
    // in a 233-bit field.
    return secret.assign(NumberBytes::of(shared.x, m_curve->fieldLength()));
}

}  // namespace Halyard
