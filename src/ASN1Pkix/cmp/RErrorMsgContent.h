#pragma once

#include "ASN1Pkix/cmp/RPKIStatusInfo.h"

namespace Halyard {

/// ErrorMsgContent ::= SEQUENCE {                                    (RFC 4210, 5.3.21)
///     pKIStatusInfo  PKIStatusInfo,
///     errorCode      INTEGER OPTIONAL,
///     errorDetails   PKIFreeText OPTIONAL }
class RErrorMsgContent : public SETCodeBase {
public:
    static constexpr unsigned kHasErrorCode = 0x01;
    static constexpr unsigned kHasErrorDetails = 0x02;

    RErrorMsgContent() : SETCodeBase("RErrorMsgContent") {}

    RPKIStatusInfo m_pKIStatusInfo;
    ASN1Integer m_errorCode;
    RPKIFreeText m_errorDetails;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
