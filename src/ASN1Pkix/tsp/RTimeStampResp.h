/*
 * Models the reply of a time-stamp server.
 */
#pragma once

#include "ASN1Pkix/cmp/RPKIStatusInfo.h"
#include "ASN1Pkix/cms/RContentInfo.h"

namespace Halyard {

/// TimeStampResp ::= SEQUENCE {                                      (RFC 3161, 2.4.2)
///     status          PKIStatusInfo,
///     timeStampToken  ContentInfo OPTIONAL }
class RTimeStampResp : public SETCodeBase {
public:
    static constexpr unsigned kHasTimeStampToken = 0x01;

    RTimeStampResp() : SETCodeBase("RTimeStampResp") {}

    // The server's verdict on the request, not the outcome of decoding, which is in m_nStatus.
    RPKIStatusInfo m_status;
    // Look at kHasTimeStampToken before using this.
    RContentInfo m_timeStampToken;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
