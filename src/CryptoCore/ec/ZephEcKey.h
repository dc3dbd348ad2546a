#pragma once

#include "CryptoCore/Buffers.h"
#include "CryptoCore/ec/ZephCurve.h"

namespace Halyard {

/// A key on one of the curves, for ECDSA (ANSI X9.62) and key agreement. A decoded key has only one of its halves.
class ZephEcKey {
public:
    /// A BIT STRING of the encoded point, which is looked at only when it is used.
    static std::optional<ZephEcKey> decodePublic(CurveId curve, ByteView der);
    /// An OCTET STRING of d. Nothing unless d lies between 1 and n - 1.
    static std::optional<ZephEcKey> decodePrivate(CurveId curve, ByteView der);
    [[nodiscard]] ResultCode encodePublic(OutputBuffer& der) const;
    [[nodiscard]] ResultCode encodePrivate(OutputBuffer& der) const;

    /// Nothing when the operating system has no entropy to give.
    static std::optional<ZephEcKey> generate(CurveId curve);

    /// SEQUENCE { r INTEGER, s INTEGER }. ZCRV_NOT_ENOUGH_BUFFER; ZCRV_STAGED_OPERATION_FAILED without entropy.
    [[nodiscard]] ResultCode sign(ByteView digest, OutputBuffer& signature) const;
    /// ZCRV_INVALID_SIGNATURE for one that does not decode, ZCRV_VERIFY_FAIL for a wrong one or a bad point.
    [[nodiscard]] ResultCode verify(ByteView digest, ByteView signature) const;

    /// Cofactor Diffie-Hellman (SEC 1, 3.3.2). ZCRV_STAGED_OPERATION_FAILED for a bad point or an infinite result.
    [[nodiscard]] ResultCode agree(const ZephEcKey& peer, OutputBuffer& secret) const;

private:
    explicit ZephEcKey(CurveId curve) : m_curve(ZephCurve::create(curve)) {}

    std::unique_ptr<ZephCurve> m_curve;
    ZephBigNum m_d;
    NumberBytes m_encodedQ = NumberBytes::zeros(0);
};

}  // namespace Halyard
