#pragma once

#include <memory>

#include "CryptoCore/bignum/NumberBytes.h"

namespace Halyard {

/// The curves of SEC 2, and c2pnb163v1 of ANSI X9.62.
enum class CurveId { Sect163k1, C2pnb163v1, Secp160r1, Sect233k1, Sect233r1, Secp224r1 };

/// An affine point. (0, 0) lies on none of the curves and stands for the point at infinity.
struct EcPoint {
    ZephBigNum x;
    ZephBigNum y;

    bool isInfinity() const { return x.isZero() && y.isZero(); }
    bool operator==(const EcPoint&) const = default;
};

struct CurveParameters {
    ZephBigNum modulus;  ///< the prime, or the reduction polynomial
    ZephBigNum a;
    ZephBigNum b;
    EcPoint generator;
    ZephBigNum order;  ///< of the generator
    Limb cofactor;
};

/// An elliptic curve over a prime or a binary field. Points given to it are on the curve, or at infinity.
class ZephCurve {
public:
    static std::unique_ptr<ZephCurve> create(CurveId id);
    virtual ~ZephCurve() = default;

    const EcPoint& generator() const { return m_generator; }
    const ZephBigNum& order() const { return m_order; }
    Limb cofactor() const { return m_cofactor; }
    /// The bytes of a coordinate.
    size_t fieldLength() const { return (m_fieldBits + 7) / 8; }

    virtual EcPoint pointAdd(const EcPoint& p, const EcPoint& q) const = 0;
    /// Takes the same steps for every k that is no longer than the order.
    virtual EcPoint pointMul(const ZephBigNum& k, const EcPoint& p) const = 0;
    EcPoint baseMul(const ZephBigNum& k) const { return pointMul(k, m_generator); }

    /// The uncompressed form (SEC 1, 2.3.3).
    NumberBytes encodePoint(const EcPoint& p) const;
    /// Compressed or not (SEC 1, 2.3.4). Nothing unless the coordinates are in the field and on the curve.
    std::optional<EcPoint> decodePoint(ByteView encoded) const;

protected:
    ZephCurve(const CurveParameters& parameters, size_t fieldBits)
        : m_generator(parameters.generator),
          m_order(parameters.order),
          m_cofactor(parameters.cofactor),
          m_fieldBits(fieldBits) {}

    size_t scalarBits(const ZephBigNum& k) const { return std::max(k.bitLength(), m_order.bitLength()); }

private:
    virtual bool isInField(const ZephBigNum& coordinate) const = 0;
    virtual bool isOnCurve(const EcPoint& p) const = 0;
    /// The y that belongs to x and the bit of a compressed point.
    virtual std::optional<ZephBigNum> decompress(const ZephBigNum& x, bool yBit) const = 0;

    EcPoint m_generator;
    ZephBigNum m_order;
    Limb m_cofactor;
    size_t m_fieldBits;
};

}  // namespace Halyard
