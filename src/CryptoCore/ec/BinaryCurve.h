/*
 * Adds points with affine formulas, but multiplies with a ladder on x alone: climb takes one step
 * for each scalar bit, and recoverPoint works out y at the end from both rungs.
 */
#pragma once

#include "CryptoCore/ec/BinaryField.h"
#include "CryptoCore/ec/ZephCurve.h"

namespace Halyard {

/// y^2 + xy = x^3 + ax^2 + b over GF(2^m).
class BinaryCurve final : public ZephCurve {
public:
    explicit BinaryCurve(const CurveParameters& parameters);

    EcPoint pointAdd(const EcPoint& p, const EcPoint& q) const override;
    EcPoint pointMul(const ZephBigNum& k, const EcPoint& p) const override;

private:
    using Element = BinaryField::Element;
    struct Rung;

    bool isInField(const ZephBigNum& coordinate) const override;
    bool isOnCurve(const EcPoint& p) const override;
    // At x = 0 there is a single y, the square root of b, and yBit has no effect.
    std::optional<ZephBigNum> decompress(const ZephBigNum& x, bool yBit) const override;

    void climb(Rung& low, Rung& high, const Element& x) const;
    EcPoint recoverPoint(const Rung& low, const Rung& high, const EcPoint& p) const;

    BinaryField m_field;
    Element m_a;
    Element m_b;
};

}  // namespace Halyard
