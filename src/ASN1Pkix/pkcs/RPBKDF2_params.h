#pragma once

#include "ASN1/ASN1Integer.h"
#include "ASN1/ASN1OctetString.h"
#include "ASN1Pkix/x509/RAlgorithmIdentifier.h"

namespace Halyard {

/// PBKDF2-params ::= SEQUENCE {                                      (RFC 8018, A.2)
///     salt            CHOICE { specified OCTET STRING, otherSource AlgorithmIdentifier },
///     iterationCount  INTEGER,
///     keyLength       INTEGER OPTIONAL,
///     prf             AlgorithmIdentifier DEFAULT { hmacWithSHA1, NULL } }
class RPBKDF2_params : public SETCodeBase {
public:
    static constexpr unsigned kHasSpecified = 0x01;
    static constexpr unsigned kHasOtherSource = 0x02;
    static constexpr unsigned kHasKeyLength = 0x04;
    static constexpr unsigned kHasPrf = 0x08;

    RPBKDF2_params() : SETCodeBase("RPBKDF2_params") {}

    void setSalt(ByteView salt);
    void setKeyLength(int octets);
    int setPRF(RAlgorithmIdentifier& prf) { return markPresent(kHasPrf, copyMember(m_prf, "m_prf", prf)); }

    ASN1OctetString m_specified;
    RAlgorithmIdentifier m_otherSource;
    ASN1Integer m_iterationCount;
    ASN1Integer m_keyLength;
    RAlgorithmIdentifier m_prf;  ///< the decoder fills in the default, and leaves kHasPrf clear

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
