#pragma once

#include "ASN1/ASN1Integer.h"
#include "ASN1/ASN1Sequence.h"
#include "ASN1Pkix/ocsp/RRequest.h"
#include "ASN1Pkix/x509/RExtensions.h"
#include "ASN1Pkix/x509/RGeneralName.h"

namespace Halyard {

/// TBSRequest ::= SEQUENCE {                                         (RFC 2560, 4.1.1)
///     version            [0] EXPLICIT INTEGER DEFAULT 0,
///     requestorName      [1] EXPLICIT GeneralName OPTIONAL,
///     requestList        SEQUENCE OF Request,
///     requestExtensions  [2] EXPLICIT Extensions OPTIONAL }
///
/// The decoder always copies.
class RTBSRequest : public SETCodeBase {
public:
    static constexpr unsigned kHasVersion = 0x01;
    static constexpr unsigned kHasRequestorName = 0x02;
    static constexpr unsigned kHasRequestExtensions = 0x04;

    RTBSRequest() : SETCodeBase("RTBSRequest") {}

    int setRequestorName(RGeneralName& name);
    int addRequestList(RRequest& request) { return appendTo(m_requestList, request); }
    int setRequestExtensions(RExtensions& extensions);

    ASN1Integer m_version;
    RGeneralName m_requestorName;
    ASN1Sequence m_requestList;
    RExtensions m_requestExtensions;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
