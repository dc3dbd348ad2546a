/*
 * Does curve arithmetic on residues of m_field, with plain numbers at the boundary. Points are
 * turned into projective form, combined by the single formula in add, and brought back by
 * toAffine, so a whole multiplication needs just one inversion. Decompression evaluates the right
 * side of the equation and takes its square root by a search whose running time depends on the
 * value.
 */
#include "CryptoCore/ec/PrimeCurve.h"

namespace Halyard {
namespace {

/// The method of Tonelli and Shanks, which serves every odd prime. Not for secrets.
std::optional<Residue> squareRoot(const ZephMontContext& f, const Residue& a) {
    // Zero is its own root, but the power test below would report it as no square.
    if (a.isZero()) return a;
    const ZephBigNum& p = f.modulus();
    // Euler's criterion: for odd p the shift gives (p - 1) / 2, and that power is 1 exactly for
    // nonzero squares.
    const auto isSquare = [&](const Residue& value) { return f.publicPower(value, p >> 1) == f.one(); };
    if (!isSquare(a)) return std::nullopt;

    Residue nonSquare = f.one();
    while (isSquare(nonSquare)) nonSquare = f.add(nonSquare, f.one());

    // Throughout, root^2 = a * error; the order of `unit` is 2^twos, and that of `error` a smaller power of two.
    size_t twos = (p - 1).trailingZeros();
    // The bit that p - 1 lacks is shifted out anyway. For p = 13, twos is 2 and oddPart is 3.
    const ZephBigNum oddPart = p >> twos;
    Residue unit = f.publicPower(nonSquare, oddPart);
    Residue error = f.publicPower(a, oddPart);
    // Squared, this is a^(oddPart + 1), or a * error. For p = 13 and a = 10, unit is 8, error 12
    // and root 9; one round makes root 9 * 8 = 7 and error 1, and 7^2 is 10.
    Residue root = f.publicPower(a, (oddPart + 1) >> 1);
    while (error != f.one()) {
        size_t errorTwos = 0;
        for (Residue power = error; power != f.one(); power = f.square(power)) ++errorTwos;
        // Lowers the order of `unit` until its square has the same order as `error`. Their product
        // then has a smaller order, which is why the outer loop ends.
        for (; twos > errorTwos + 1; --twos) unit = f.square(unit);
        root = f.multiply(root, unit);
        error = f.multiply(error, f.square(unit));
    }
    return root;
}

}  // namespace

// The coefficients are converted through m_field, so it has to be initialized before them.
PrimeCurve::PrimeCurve(const CurveParameters& parameters)
    : ZephCurve(parameters, parameters.modulus.bitLength()),
      m_field(parameters.modulus),
      m_a(m_field.toResidue(parameters.a)),
      m_b(m_field.toResidue(parameters.b)),
      m_threeB(m_field.toResidue(parameters.b * 3)) {}

EcPoint PrimeCurve::pointAdd(const EcPoint& p, const EcPoint& q) const {
    return toAffine(add(toProjective(p), toProjective(q)));
}

// Fixed windows; every entry of the table is read for each.
EcPoint PrimeCurve::pointMul(const ZephBigNum& k, const EcPoint& p) const {
    constexpr size_t kWindowBits = 4;
    // Entry i is i times p. Entry 0 is infinity, so a zero window is added like the others.
    std::array<Projective, size_t{1} << kWindowBits> multiples = {toProjective({}), toProjective(p)};
    for (size_t i = 2; i < multiples.size(); ++i) multiples[i] = add(multiples[i - 1], multiples[1]);

    Projective sum = multiples[0];
    // Rounds up, so that a partial top window counts. For k = 0x2B the windows 2 and 11 give 2p,
    // then 16 * 2p + 11p = 43p.
    for (size_t window = (scalarBits(k) + kWindowBits - 1) / kWindowBits; window-- > 0;) {
        for (size_t i = 0; i < kWindowBits; ++i) sum = add(sum, sum);
        Projective multiple;
        for (size_t i = 0; i < multiples.size(); ++i) {
            // The indices cover all 16 window values, so exactly one mask is set and `multiple` is
            // always filled.
            const Limb mask = maskIfEqual(i, k.bits(window * kWindowBits, kWindowBits));
            multiple.x.assignIf(mask, multiples[i].x);
            multiple.y.assignIf(mask, multiples[i].y);
            multiple.z.assignIf(mask, multiples[i].z);
        }
        sum = add(sum, multiple);
    }
    return toAffine(sum);
}

bool PrimeCurve::isInField(const ZephBigNum& coordinate) const {
    return coordinate < m_field.modulus();
}

bool PrimeCurve::isOnCurve(const EcPoint& p) const {
    return m_field.square(m_field.toResidue(p.y)) == rightSide(p.x);
}

std::optional<ZephBigNum> PrimeCurve::decompress(const ZephBigNum& x, bool yBit) const {
    const std::optional<Residue> y = squareRoot(m_field, rightSide(x));
    if (!y) return std::nullopt;
    // The roots y and p - y differ in parity because p is odd, so the bit picks one of them.
    return m_field.toNumber(m_field.toNumber(*y).isOdd() == yBit ? *y : m_field.negate(*y));
}

PrimeCurve::Projective PrimeCurve::toProjective(const EcPoint& p) const {
    if (p.isInfinity()) return {.y = m_field.one()};
    return {m_field.toResidue(p.x), m_field.toResidue(p.y), m_field.one()};
}

EcPoint PrimeCurve::toAffine(const Projective& p) const {
    const std::optional<Residue> scale = m_field.invert(p.z);
    // z is zero only at infinity, which has no affine coordinates.
    if (!scale) return {};
    return {m_field.toNumber(m_field.multiply(p.x, *scale)), m_field.toNumber(m_field.multiply(p.y, *scale))};
}

// One formula for all pairs of points, equal, opposite or infinite ones included: Renes, Costello and Batina,
// "Complete addition formulas for prime order elliptic curves" (2016).
PrimeCurve::Projective PrimeCurve::add(const Projective& p, const Projective& q) const {
    const ZephMontContext& f = m_field;
    const auto sumOfProducts = [&](const Residue& a, const Residue& b, const Residue& c, const Residue& d) {
        return f.add(f.multiply(a, b), f.multiply(c, d));
    };
    // The formula stays complete because a group of prime order above 2 has no point of order 2;
    // the difference of two inputs must not be such a point.
    const Residue xx = f.multiply(p.x, q.x), yy = f.multiply(p.y, q.y), zz = f.multiply(p.z, q.z);
    const Residue xy = sumOfProducts(p.x, q.y, q.x, p.y);
    const Residue yz = sumOfProducts(p.y, q.z, q.y, p.z);
    const Residue xz = sumOfProducts(p.x, q.z, q.x, p.z);

    const Residue azz = f.multiply(m_a, zz);
    const Residue offset = sumOfProducts(m_a, xz, m_threeB, zz);
    const Residue above = f.add(yy, offset);
    const Residue below = f.subtract(yy, offset);
    const Residue tangent = f.add(f.add(xx, xx), f.add(xx, azz));
    // Taking m_a out of both terms yields a * xx - a^2 * zz with one multiplication.
    const Residue chord = sumOfProducts(m_a, f.subtract(xx, azz), m_threeB, xz);
    return {f.subtract(f.multiply(xy, below), f.multiply(yz, chord)), sumOfProducts(tangent, chord, above, below),
            sumOfProducts(yz, above, xy, tangent)};
}

Residue PrimeCurve::rightSide(const ZephBigNum& x) const {
    const Residue element = m_field.toResidue(x);
    // Evaluated as (x^2 + a) * x + b, which saves a separate product for ax.
    return m_field.add(m_field.multiply(m_field.add(m_field.square(element), m_a), element), m_b);
}

}  // namespace Halyard
