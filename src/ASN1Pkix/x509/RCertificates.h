#pragma once

#include "ASN1Pkix/x509/RCertificate.h"
#include "ASN1Pkix/x509/RPCaPubs.h"

namespace Halyard {

/// Certificates ::= SEQUENCE {                                       (X.509, with a flat path that is required)
///     userCertificate    Certificate,
///     certificationPath  SEQUENCE OF Certificate }
///
/// The decoder always copies.
class RCertificates : public SETCodeBase {
public:
    RCertificates() : SETCodeBase("RCertificates") {}

    RCertificate m_userCertificate;
    RPCaPubs m_certificationPath;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
