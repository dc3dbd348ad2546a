#pragma once

#include "ASN1/ASN1Boolean.h"
#include "ASN1Pkix/cmp/REncryptedValue.h"

namespace Halyard {

/// PKIArchiveOptions ::= CHOICE {                                    (RFC 4211, 6.4)
///     encryptedPrivKey      [0] EXPLICIT EncryptedValue,
///     keyGenParameters      [1] IMPLICIT OCTET STRING,
///     archiveRemGenPrivKey  [2] IMPLICIT BOOLEAN }
class RPKIArchiveOptions : public SETCodeBase {
public:
    // An alternative is its tag number.
    static constexpr unsigned kEncryptedPrivKey = 0;
    static constexpr unsigned kKeyGenParameters = 1;
    static constexpr unsigned kArchiveRemGenPrivKey = 2;
    static constexpr unsigned kNothingChosen = 0xFF;

    RPKIArchiveOptions() : SETCodeBase("RPKIArchiveOptions") { m_ucBitMask = kNothingChosen; }

    int setEncryptedPrivKey(ByteView encryptedValue);

    REncryptedValue m_encryptedPrivKey;
    ASN1OctetString m_keyGenParameters;
    ASN1Boolean m_archiveRemGenPrivKey;

private:
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
