#pragma once

#include "ASN1/ASN1Integer.h"
#include "ASN1/ASN1OctetString.h"
#include "ASN1Pkix/cms/RAttributes.h"
#include "ASN1Pkix/cms/RSignerIdentifier.h"
#include "ASN1Pkix/x509/RAlgorithmIdentifier.h"

namespace Halyard {

/// SignerInfo ::= SEQUENCE {                                         (RFC 5652, 5.3)
///     version             INTEGER,
///     sid                 SignerIdentifier,
///     digestAlgorithm     AlgorithmIdentifier,
///     signedAttrs         [0] IMPLICIT Attributes OPTIONAL,
///     signatureAlgorithm  AlgorithmIdentifier,
///     signature           OCTET STRING,
///     unsignedAttrs       [1] IMPLICIT Attributes OPTIONAL }
class RSignerInfo : public SETCodeBase {
public:
    static constexpr unsigned kHasSignedAttrs = 0x01;
    static constexpr unsigned kHasUnsignedAttrs = 0x02;

    RSignerInfo() : SETCodeBase("RSignerInfo") {}
    /// Decodes a copy of `der`; the result is in status().
    explicit RSignerInfo(ByteView der) : RSignerInfo() { m_nStatus = fromASN1Object(der); }

    void setVersion(int version) { m_version.setValue(version); }
    int setSid(RSignerIdentifier& sid) { return copyMember(m_sid, "m_sid", sid); }
    int setSignedAttres(RAttributes& attributes);
    int setUnsignedAttrs(RAttributes& attributes);

    ASN1Integer m_version;
    RSignerIdentifier m_sid;
    RAlgorithmIdentifier m_digestAlgorithm;
    RAttributes m_signedAttrs;
    RAlgorithmIdentifier m_signatureAlgorithm;
    ASN1OctetString m_signature;
    RAttributes m_unsignedAttrs;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
