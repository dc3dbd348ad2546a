#pragma once

#include "CryptoCore/bignum/ZephMontContext.h"
#include "CryptoCore/ec/ZephCurve.h"

namespace Halyard {

/// y^2 = x^3 + ax + b over GF(p), with an odd number of points.
class PrimeCurve final : public ZephCurve {
public:
    explicit PrimeCurve(const CurveParameters& parameters);

    EcPoint pointAdd(const EcPoint& p, const EcPoint& q) const override;
    EcPoint pointMul(const ZephBigNum& k, const EcPoint& p) const override;

private:
    /// The point (x / z, y / z); z is zero at infinity.
    struct Projective {
        Residue x;
        Residue y;
        Residue z;
    };

    bool isInField(const ZephBigNum& coordinate) const override;
    bool isOnCurve(const EcPoint& p) const override;
    std::optional<ZephBigNum> decompress(const ZephBigNum& x, bool yBit) const override;

    Projective toProjective(const EcPoint& p) const;
    EcPoint toAffine(const Projective& p) const;
    Projective add(const Projective& p, const Projective& q) const;
    Residue rightSide(const ZephBigNum& x) const;

    ZephMontContext m_field;
    Residue m_a;
    Residue m_b;
    Residue m_threeB;
};

}  // namespace Halyard
