#pragma once

#include "ASN1/ASN1Integer.h"
#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// The domain parameters that a DSA or KCDSA key in the toolkit's own layout begins with. The standard containers keep
/// them apart from the key, as SEQUENCE { p, q, g } in the AlgorithmIdentifier.
class DsaKeyRecord : public SETCodeBase {
public:
    /// SEQUENCE { p, q, g }, until the next call on this record.
    const ByteString& getParam();

    // Big-endian magnitudes. A negative number is handed out too, with status 1.
    ByteView getParam_p() { return magnitudeOf(m_p, "m_p", "p is negative."); }
    ByteView getParam_q() { return magnitudeOf(m_q, "m_q", "q is negative."); }
    ByteView getParam_g() { return magnitudeOf(m_g, "m_g", "g is negative."); }

    ASN1Integer m_p;
    ASN1Integer m_q;
    ASN1Integer m_g;

protected:
    using SETCodeBase::SETCodeBase;

    /// Reads SEQUENCE { p, q, g, ... }: whatever follows g, such as the j of KCDSA parameters, is not read.
    int readParam(ByteView der, Site site = {});
};

}  // namespace Halyard
