/*
 * Encodes, decodes, generates and checks KCDSA keys, and signs and verifies with them. Signing and
 * verifying share hashMessage and challenge, so both arrive at the same exponent from r, y and the
 * message. Decoding tests only ranges and parity; isConsistentPrivate goes further and ties g, q,
 * x and optionally y together. Arithmetic on exponents runs modulo q, arithmetic on powers of g
 * modulo p. Operations on secrets use power with a fixed exponent width, while those on public
 * values use the publicPower functions.
 */
#include "CryptoCore/kcdsa/ZephKcdsaKey.h"

#include "CryptoCore/bignum/RandomNumbers.h"
#include "CryptoCore/der/DerReader.h"
#include "CryptoCore/der/DerWriter.h"

namespace Halyard {
namespace {

bool isSound(const ZephKcdsaKey& key) {
    const auto& [p, q, g] = key.domain;
    // A public key passes the test of x because its x is zero.
    return ZephMontContext::accepts(p) && q.isOdd() && q < p && g < p && key.x < p && key.y < p;
}

/// H = Hash(z || message), where z is as much of the end of y as fills one block of the hash.
Digest hashMessage(HashType hash, const ZephBigNum& y, ByteView message) {
    return Hash(hash).update(NumberBytes::of(y, Hash::blockLength(hash))).update(message).finish();
}

/// r xor H, as a number.
ZephBigNum challenge(ByteView r, Digest h) {
    // r must be at least as long as the digest: sign passes a digest of the same hash, and verify
    // pads its r to that length first.
    for (size_t i = 0; i < h.size(); ++i) h[i] ^= r[i];
    return ZephBigNum::fromBoundedBytes(h);
}

ZephBigNum powerOfG(const KcdsaDomain& domain, const ZephMontContext& modP, const ZephBigNum& secret) {
    // The width is q's bit length, not the secret's, so a short secret does not show in the work;
    // the secret has to be below q.
    return modP.toNumber(modP.power(modP.toResidue(domain.g), secret, domain.q.bitLength()));
}

}  // namespace

std::optional<ZephKcdsaKey> ZephKcdsaKey::decodePublic(ByteView der) {
    DerReader in = DerReader::wholeSequence(der);
    // Designated initialisers run in order, so the domain is read before y.
    const ZephKcdsaKey key{.domain = KcdsaDomain::readFields(in), .y = in.integer()};
    if (!in.finished() || !isSound(key)) return std::nullopt;
    return key;
}

std::optional<ZephKcdsaKey> ZephKcdsaKey::decodePrivate(ByteView der) {
    DerReader in = DerReader::wholeSequence(der);
    const ZephKcdsaKey key{.domain = KcdsaDomain::readFields(in), .x = in.integer(), .y = in.integer()};
    // isSound bounds x by p only, so a multiple of q could still get here; it has no inverse
    // modulo q, and y = g^(1/x) could not exist. The test comes after isSound, which has
    // established that q is odd.
    if (!in.finished() || !isSound(key) || ZephMontContext(key.domain.q).toResidue(key.x).isZero()) return std::nullopt;
    return key;
}

ResultCode ZephKcdsaKey::encodePublic(OutputBuffer& der) const {
    DerWriter out(der);
    return domain.writeFields(out).integer(y).wrapInSequence().result();
}

ResultCode ZephKcdsaKey::encodePrivate(OutputBuffer& der) const {
    DerWriter out(der);
    return domain.writeFields(out).integer(x).integer(y).wrapInSequence().result();
}

std::optional<ZephKcdsaKey> ZephKcdsaKey::generate(const KcdsaDomain& domain) {
    const ZephMontContext modQ(domain.q);
    const std::optional<Residue> x = randomResidue(modQ);
    const std::optional<Residue> inverse = x ? modQ.invert(*x) : std::nullopt;
    if (!x || !inverse) return std::nullopt;
    // The inverse may be taken modulo q because g has order q.
    return ZephKcdsaKey{domain, modQ.toNumber(*x),
                        powerOfG(domain, ZephMontContext(domain.p), modQ.toNumber(*inverse))};
}

bool ZephKcdsaKey::holdsItsPublicValue() const {
    const ZephMontContext modQ(domain.q);
    const std::optional<Residue> inverse = modQ.invert(modQ.toResidue(x));
    // A missing inverse means false, before any power is computed.
    return inverse && powerOfG(domain, ZephMontContext(domain.p), modQ.toNumber(*inverse)) == y;
}

bool ZephKcdsaKey::isConsistentPrivate(bool withY) const {
    const auto& [p, q, g] = domain;
    // Has to precede the next line, which divides by q.
    if (!ZephMontContext::accepts(p) || !q.isOdd() || q < 3 || q >= p || g < 2 || g >= p) return false;
    if ((p - 1) % q != 0 || x.isZero() || x >= q) return false;
    // The domain is public, so its own check may take the faster road.
    const ZephMontContext modP = ZephMontContext::forPublicModulus(p);
    if (modP.toNumber(modP.publicPower(modP.toResidue(g), q)) != 1) return false;
    // Without `withY`, y is not looked at.
    return !withY || (y < p && holdsItsPublicValue());
}

ResultCode ZephKcdsaKey::sign(HashType hash, KcdsaForm form, ByteView message, OutputBuffer& signature) const {
    // A real key needs a second nonce once in a hundred times at most; a crafted one might never find any.
    constexpr int kMaxAttempts = 64;
    const ZephMontContext modP(domain.p);
    const ZephMontContext modQ(domain.q);
    const size_t width = domain.p.byteLength();
    const Digest h = hashMessage(hash, y, message);

    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        const std::optional<Residue> k = randomResidue(modQ);
        // Without entropy, further attempts are pointless; the exit below reports the failure.
        if (!k) break;
        // W and s are no secrets: a verifier recomputes W from the signature.
        const ZephBigNum w = powerOfG(domain, modP, modQ.toNumber(*k));
        declassify(w.limbs(), w.limbCount() * sizeof(Limb));
        if (form == KcdsaForm::Variant && w.byteLength() < width) continue;

        const Digest r = Hash::digest(hash, NumberBytes::of(w, width));
        // s = x(k - e) mod q, where e is r xor H. Since y = g^(1/x), y^s * g^e = g^(k - e) * g^e =
        // W. With q = 5, x = 2, k = 4 and e = 3, s is 2; 1/x is 3, and 3 * 2 + 3 = 9 is 4 modulo
        // 5, which is k.
        const ZephBigNum s =
            modQ.toNumber(modQ.multiply(modQ.toResidue(x), modQ.subtract(*k, modQ.toResidue(challenge(r, h)))));
        declassify(s.limbs(), s.limbCount() * sizeof(Limb));
        // verify refuses a zero s, so such a nonce is dropped and another drawn.
        if (!s.isZero()) return DerWriter(signature).bitString(r).integer(s).wrapInSequence().result();
    }
    return ZCRV_STAGED_OPERATION_FAILED;
}

ResultCode ZephKcdsaKey::verify(HashType hash, KcdsaForm form, ByteView message, ByteView signature) const {
    DerReader outer(signature);
    DerReader in = outer.sequence();
    const NumberBytes rField = in.bitString();
    const ZephBigNum s = in.integer();
    // Both readers must be used up: `in` for extra fields within the SEQUENCE, `outer` for bytes
    // after it.
    if (!in.finished() || !outer.finished()) return ZCRV_INVALID_SIGNATURE;

    const size_t digestLength = Hash::digestLength(hash);
    // The length is tested before r is padded to the digest, and the bound on s rules out s + q as
    // a second form of the same signature.
    if (rField.size() > digestLength || s.isZero() || s >= domain.q) return ZCRV_VERIFY_FAIL;
    const NumberBytes r = NumberBytes::of(rField.number(), digestLength);  // a signer may have dropped leading zeros
    const ZephBigNum e = challenge(r, hashMessage(hash, y, message)) % domain.q;

    const ZephMontContext modP(domain.p);
    // Rebuilds W as y^s * g^e mod p.
    const ZephBigNum w = modP.toNumber(modP.publicPowerProduct({modP.toResidue(y), s}, {modP.toResidue(domain.g), e}));
    const size_t width = (form == KcdsaForm::Variant ? w : domain.p).byteLength();
    // The signature holds if hashing the rebuilt W gives r again.
    return Hash::digest(hash, NumberBytes::of(w, width)).view() == r.view() ? ZCRV_OK : ZCRV_VERIFY_FAIL;
}

}  // namespace Halyard
