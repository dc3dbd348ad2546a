#include "CryptoCore/ec/BinaryCurve.h"

namespace Halyard {

/// The x coordinate of a point as the fraction x / z; z is zero at infinity.
struct BinaryCurve::Rung {
    Element x;
    Element z;

    ~Rung() {
        wipe(x);
        wipe(z);
    }
    void swapIf(Limb mask, Rung& other) {
        x.swapIf(mask, other.x);
        z.swapIf(mask, other.z);
    }
};

BinaryCurve::BinaryCurve(const CurveParameters& parameters)
    : ZephCurve(parameters, parameters.modulus.bitLength() - 1),
      m_field(parameters.modulus),
      m_a(Element::fromNumber(parameters.a)),
      m_b(Element::fromNumber(parameters.b)) {}

// SEC 1, 2.2.2
EcPoint BinaryCurve::pointAdd(const EcPoint& p, const EcPoint& q) const {
    if (p.isInfinity()) return q;
    if (q.isInfinity()) return p;
    const BinaryField& f = m_field;
    const Element x1 = Element::fromNumber(p.x), y1 = Element::fromNumber(p.y);
    const Element x2 = Element::fromNumber(q.x), y2 = Element::fromNumber(q.y);
    if (x1 == x2 && y2 == x1 + y1) return {};  // q is -p, which covers doubling the point of order 2

    const Element slope = x1 == x2 ? x1 + f.divide(y1, x1) : f.divide(y1 + y2, x1 + x2);
    const Element x3 = f.square(slope) + slope + x1 + x2 + m_a;
    return {x3.toNumber(), (f.multiply(slope, x1 + x3) + x3 + y1).toNumber()};
}

// The Montgomery ladder of López and Dahab: two points whose difference stays p.
EcPoint BinaryCurve::pointMul(const ZephBigNum& k, const EcPoint& p) const {
    if (p.x.isZero()) return k.isOdd() ? p : EcPoint{};  // infinity, or the point of order 2

    const Element x = Element::fromNumber(p.x);
    Rung low{BinaryField::kOne, {}};
    Rung high{x, BinaryField::kOne};
    for (size_t i = scalarBits(k); i-- > 0;) {
        const Limb mask = maskFromBit(k.bits(i, 1));
        low.swapIf(mask, high);
        climb(low, high, x);
        low.swapIf(mask, high);
    }
    return recoverPoint(low, high, p);
}

/// high += low, then low += low; x belongs to their difference.
void BinaryCurve::climb(Rung& low, Rung& high, const Element& x) const {
    const BinaryField& f = m_field;
    const Element u = f.multiply(low.x, high.z);
    const Element v = f.multiply(high.x, low.z);
    high.z = f.square(u + v);
    high.x = f.multiply(x, high.z) + f.multiply(u, v);

    const Element xx = f.square(low.x);
    const Element zz = f.square(low.z);
    low.x = f.square(xx) + f.multiply(m_b, f.square(zz));
    low.z = f.multiply(xx, zz);
}

/// The whole point of `low`, given that `high` is that point plus p.
EcPoint BinaryCurve::recoverPoint(const Rung& low, const Rung& high, const EcPoint& p) const {
    const BinaryField& f = m_field;
    const Element x = Element::fromNumber(p.x), y = Element::fromNumber(p.y);
    if (low.z.isZero()) return {};
    if (high.z.isZero()) return {p.x, (x + y).toNumber()};

    const Element zz = f.multiply(low.z, high.z);
    const Element inverse = f.invert(f.multiply(x, zz));
    const Element x3 = f.multiply(f.multiply(low.x, inverse), f.multiply(x, high.z));
    const Element bracket =
        f.multiply(low.x + f.multiply(x, low.z), high.x + f.multiply(x, high.z)) + f.multiply(f.square(x) + y, zz);
    return {x3.toNumber(), (f.multiply(f.multiply(x + x3, bracket), inverse) + y).toNumber()};
}

bool BinaryCurve::isInField(const ZephBigNum& coordinate) const {
    return coordinate.bitLength() <= m_field.degree();
}

bool BinaryCurve::isOnCurve(const EcPoint& p) const {
    const Element x = Element::fromNumber(p.x), y = Element::fromNumber(p.y);
    return m_field.multiply(y, y + x) == m_field.multiply(m_field.square(x), x + m_a) + m_b;
}

// With y = xz the equation becomes z^2 + z = x + a + b / x^2, and the bit is the lowest of z.
std::optional<ZephBigNum> BinaryCurve::decompress(const ZephBigNum& x, bool yBit) const {
    const BinaryField& f = m_field;
    if (x.isZero()) return f.squareRoot(m_b).toNumber();

    const Element element = Element::fromNumber(x);
    const std::optional<Element> z = f.solveQuadratic(element + m_a + f.divide(m_b, f.square(element)));
    if (!z) return std::nullopt;
    return f.multiply(element, z->toNumber().isOdd() == yBit ? *z : *z + BinaryField::kOne).toNumber();
}

}  // namespace Halyard
