#pragma once

#include "ASN1/ASN1Boolean.h"
#include "ASN1/ASN1GeneralizedTime.h"
#include "ASN1/ASN1Integer.h"
#include "ASN1/ASN1ObjectIdentifier.h"
#include "ASN1Pkix/tsp/RAccuracy.h"
#include "ASN1Pkix/tsp/RMessageImprint.h"
#include "ASN1Pkix/x509/RExtensions.h"
#include "ASN1Pkix/x509/RGeneralName.h"

namespace Halyard {

/// TSTInfo ::= SEQUENCE {                                            (RFC 3161, 2.4.2)
///     version         INTEGER,
///     policy          OBJECT IDENTIFIER,
///     messageImprint  MessageImprint,
///     serialNumber    INTEGER,
///     genTime         GeneralizedTime,
///     accuracy        Accuracy OPTIONAL,
///     ordering        BOOLEAN DEFAULT FALSE,
///     nonce           INTEGER OPTIONAL,
///     tsa             [0] EXPLICIT GeneralName OPTIONAL,
///     extensions      [1] IMPLICIT Extensions OPTIONAL }
///
/// The decoder always copies.
class RTSTInfo : public SETCodeBase {
public:
    static constexpr unsigned kHasAccuracy = 0x01;
    static constexpr unsigned kHasOrdering = 0x02;
    static constexpr unsigned kHasNonce = 0x04;
    static constexpr unsigned kHasTsa = 0x08;
    static constexpr unsigned kHasExtensions = 0x10;

    RTSTInfo() : SETCodeBase("RTSTInfo") {}

    const ByteString& getPolicy() { return oidOf(m_policy, "m_policy"); }
    /// The magnitude; 1, with `serial` untouched, for a negative number.
    int getSerialNumber(ByteString& serial);

    ASN1Integer m_version;
    ASN1ObjectIdentifier m_policy;
    RMessageImprint m_messageImprint;
    ASN1Integer m_serialNumber;
    /// Any date, before 1970 as after, as a certificate's or a CRL's times are read.
    ASN1GeneralizedTime m_genTime{ASN1GeneralizedTime::Before1970::Accept};
    RAccuracy m_accuracy;
    ASN1Boolean m_ordering;
    ASN1Integer m_nonce;
    RGeneralName m_tsa;
    RExtensions m_extensions;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
