#pragma once

#include "ASN1Pkix/x509/RAlgorithmIdentifier.h"

namespace Halyard {

/// The two fields that the parameters of RSASSA-PSS and RSAES-OAEP begin with (RFC 4055).
///
/// A field at its default is absent: the setters leave it out, and the decoders fill nothing in.
class RsaSchemeParams : public SETCodeBase {
public:
    static constexpr unsigned kHasHashAlgorithm = 0x01;
    static constexpr unsigned kHasMaskGenAlgorithm = 0x02;

    int setHashAlgorithm(RAlgorithmIdentifier& hash);
    /// The parameters of `function` have to be the AlgorithmIdentifier of its hash.
    int setMaskGenAlgorithm(RAlgorithmIdentifier& function);

    RAlgorithmIdentifier m_hashAlgorithm;
    RAlgorithmIdentifier m_maskGenAlgorithm;

protected:
    using SETCodeBase::SETCodeBase;
};

}  // namespace Halyard
