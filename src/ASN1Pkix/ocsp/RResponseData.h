#pragma once

#include "ASN1/ASN1GeneralizedTime.h"
#include "ASN1/ASN1Integer.h"
#include "ASN1/ASN1Sequence.h"
#include "ASN1Pkix/ocsp/RResponderID.h"
#include "ASN1Pkix/x509/RExtensions.h"

namespace Halyard {

/// ResponseData ::= SEQUENCE {                                       (RFC 2560, 4.2.1)
///     version             [0] EXPLICIT INTEGER DEFAULT 0,
///     responderID         ResponderID,
///     producedAt          GeneralizedTime,
///     responses           SEQUENCE OF SingleResponse,
///     responseExtensions  [1] EXPLICIT Extensions OPTIONAL }
///
/// Encoding a record decoded from DER gives back the bytes that the responder signed.
class RResponseData : public SETCodeBase {
public:
    static constexpr unsigned kHasVersion = 0x01;
    static constexpr unsigned kHasResponseExtensions = 0x02;

    RResponseData() : SETCodeBase("RResponseData") {}

    /// The DER of one SingleResponse; status 1 for a bad index.
    ByteView getResponses(int index) { return componentOf(m_responses, "m_responses", index); }

    ASN1Integer m_version;
    RResponderID m_responderID;
    ASN1GeneralizedTime m_producedAt;
    ASN1Sequence m_responses;
    RExtensions m_responseExtensions;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
