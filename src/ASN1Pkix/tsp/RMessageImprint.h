#pragma once

#include "ASN1/ASN1OctetString.h"
#include "ASN1Pkix/x509/RAlgorithmIdentifier.h"

namespace Halyard {

/// MessageImprint ::= SEQUENCE {                                     (RFC 3161, 2.4.1)
///     hashAlgorithm  AlgorithmIdentifier,
///     hashedMessage  OCTET STRING }
///
/// The decoder always copies.
class RMessageImprint : public SETCodeBase {
public:
    RMessageImprint() : SETCodeBase("RMessageImprint") {}

    /// The OID of the hash algorithm.
    const ByteString& getAlgorithmIdentifier();
    void setHashedMessage(ByteView digest) { m_hashedMessage.setValue(digest); }
    ByteView getHashedMessage() const { return m_hashedMessage.getValue(); }

    RAlgorithmIdentifier m_hashAlgorithm;
    ASN1OctetString m_hashedMessage;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
