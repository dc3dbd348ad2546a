#pragma once

#include <optional>

#include "ASN1Pkix/keys/RRSAPrivateKey.h"
#include "NvProcess/ProcessBase.h"

namespace Halyard {

/// Takes a PrivateKeyInfo apart, down to its numbers. It checks structure only: the caller looks at m_bsAlgorithm and
/// picks the parser. Numbers come as big-endian magnitudes.
class PPrivateKeyUtil : public ProcessBase {
public:
    PPrivateKeyUtil() : ProcessBase("PPrivateKeyUtil") {}

    /// Fills the three members below; 1, and no change, when `der` does not decode.
    int parsePriKeyInfo(ByteView der);

    /// 2 when `der` is no RSAPrivateKey.
    int parseRSAPriKey(ByteView der);
    // Valid until the next parseRSAPriKey. Before the first: no bytes, and status 1.
    ByteView getModulus() { return rsaNumber(&RRSAPrivateKey::getModulus); }
    ByteView getPublicExponent() { return rsaNumber(&RRSAPrivateKey::getPublicExponent); }
    ByteView getPrivateExponent() { return rsaNumber(&RRSAPrivateKey::getPrivateExponent); }
    ByteView getPrime1() { return rsaNumber(&RRSAPrivateKey::getPrime1); }
    ByteView getPrime2() { return rsaNumber(&RRSAPrivateKey::getPrime2); }
    ByteView getExponent1() { return rsaNumber(&RRSAPrivateKey::getExponent1); }
    ByteView getExponent2() { return rsaNumber(&RRSAPrivateKey::getExponent2); }
    ByteView getCoefficient() { return rsaNumber(&RRSAPrivateKey::getCoefficient); }

    /// 1 when `der` is no SEQUENCE { p, q, g, ... }.
    int parseKCDSAParam(ByteView der, ByteString& p, ByteString& q, ByteString& g);
    /// 1 when `der` is no INTEGER; 2 when it is negative, with `x` filled all the same.
    int parseKCDSAPriKey(ByteView der, ByteString& x);
    /// Elliptic curves are refused, with 2.
    int parseECCParam(ByteView der);

    ByteString m_bsAlgorithm;   ///< the OID as text
    ByteString m_bsParameters;  ///< one whole element, or empty
    ByteString m_bsPrivateKey;  ///< the content of privateKey

private:
    ByteView rsaNumber(ByteView (RRSAPrivateKey::*getter)(), Site site = {});

    std::optional<RRSAPrivateKey> m_pRSAPriKey;
};

}  // namespace Halyard
