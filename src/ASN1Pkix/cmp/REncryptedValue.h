#pragma once

#include "ASN1/ASN1BitString.h"
#include "ASN1/ASN1OctetString.h"
#include "ASN1Pkix/x509/RAlgorithmIdentifier.h"

namespace Halyard {

/// EncryptedValue ::= SEQUENCE {                                     (RFC 4211, 6.4)
///     intendedAlg  [0] AlgorithmIdentifier OPTIONAL,
///     symmAlg      [1] AlgorithmIdentifier OPTIONAL,
///     encSymmKey   [2] BIT STRING OPTIONAL,
///     keyAlg       [3] AlgorithmIdentifier OPTIONAL,
///     valueHint    [4] OCTET STRING OPTIONAL,
///     encValue     BIT STRING }
///
/// The RFC's tags are IMPLICIT; here they are EXPLICIT, though the two strings are read in either form.
class REncryptedValue : public SETCodeBase {
public:
    static constexpr unsigned kHasIntendedAlg = 0x01;
    static constexpr unsigned kHasSymmAlg = 0x02;
    static constexpr unsigned kHasEncSymmKey = 0x04;
    static constexpr unsigned kHasKeyAlg = 0x08;
    static constexpr unsigned kHasValueHint = 0x10;

    REncryptedValue() : SETCodeBase("REncryptedValue") {}

    void setEncSymmKey(ByteView wrappedKey);
    void setEncValue(ByteView ciphertext) { m_encValue.setBitString(ciphertext); }
    /// Status 1 when absent.
    ByteView getEncSymmKey() { return bitsOf(m_encSymmKey, "m_encSymmKey"); }
    ByteView getEncValue() { return bitsOf(m_encValue, "m_encValue"); }

    RAlgorithmIdentifier m_intendedAlg;
    RAlgorithmIdentifier m_symmAlg;
    ASN1BitString m_encSymmKey;
    RAlgorithmIdentifier m_keyAlg;
    ASN1OctetString m_valueHint;
    ASN1BitString m_encValue;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
