#pragma once

#include "ASN1/ASN1ObjectIdentifier.h"
#include "ASN1/ASN1OctetString.h"
#include "ASN1Pkix/x509/RAlgorithmIdentifier.h"

namespace Halyard {

/// EncryptedContentInfo ::= SEQUENCE {                               (RFC 5652, 6.1)
///     contentType                 OBJECT IDENTIFIER,
///     contentEncryptionAlgorithm  AlgorithmIdentifier,
///     encryptedContent            [0] IMPLICIT OCTET STRING OPTIONAL }
///
/// A ciphertext that arrives in segments is joined, and written back in one piece.
class REncryptedContentInfo : public SETCodeBase {
public:
    static constexpr unsigned kHasEncryptedContent = 0x01;

    REncryptedContentInfo() : SETCodeBase("REncryptedContentInfo") { m_encryptedContent.setImplicitTag(0); }

    int setContentType(ByteView oid) { return setOid(m_contentType, "m_contentType", oid); }
    const ByteString& getContentType() { return oidOf(m_contentType, "m_contentType"); }

    /// Takes the ciphertext over without copying it.
    void setEncryptedContent(ByteString&& ciphertext);
    /// No bytes when absent: has(kHasEncryptedContent) tells that from an empty ciphertext.
    ByteView getEncryptedContent() const {
        return has(kHasEncryptedContent) ? m_encryptedContent.getValue() : ByteView();
    }

    ASN1ObjectIdentifier m_contentType;
    RAlgorithmIdentifier m_contentEncryptionAlgorithm;
    ASN1OctetString m_encryptedContent;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;

    int joinSegments(ByteView der);
};

}  // namespace Halyard
