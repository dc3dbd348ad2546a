#pragma once

#include "ASN1/ASN1Boolean.h"
#include "ASN1/ASN1Integer.h"
#include "ASN1/ASN1ObjectIdentifier.h"
#include "ASN1Pkix/tsp/RMessageImprint.h"
#include "ASN1Pkix/x509/RExtensions.h"

namespace Halyard {

/// TimeStampReq ::= SEQUENCE {                                       (RFC 3161, 2.4.1)
///     version         INTEGER,
///     messageImprint  MessageImprint,
///     reqPolicy       OBJECT IDENTIFIER OPTIONAL,
///     nonce           INTEGER OPTIONAL,
///     certReq         BOOLEAN DEFAULT FALSE,
///     extensions      [0] IMPLICIT Extensions OPTIONAL }
class RTimeStampReq : public SETCodeBase {
public:
    static constexpr unsigned kHasReqPolicy = 0x01;
    static constexpr unsigned kHasNonce = 0x02;
    static constexpr unsigned kHasCertReq = 0x04;
    static constexpr unsigned kHasExtensions = 0x08;

    RTimeStampReq() : SETCodeBase("RTimeStampReq") {}

    void setVersion(int version) { m_version.setValue(version); }
    int setReqPolicy(ASN1ObjectIdentifier& policy);
    /// A big-endian magnitude.
    void setNonce(ByteView nonce);
    void setCertReq(bool wanted);
    int setExtensions(RExtensions& extensions);

    ASN1Integer m_version;
    RMessageImprint m_messageImprint;
    ASN1ObjectIdentifier m_reqPolicy;
    ASN1Integer m_nonce;
    ASN1Boolean m_certReq;
    RExtensions m_extensions;

private:
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
