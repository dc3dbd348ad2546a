#pragma once

#include "ASN1/ASN1ObjectIdentifier.h"
#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// ContentInfo ::= SEQUENCE {                                        (RFC 5652, 3; RFC 2315, 7)
///     contentType  OBJECT IDENTIFIER,
///     content      [0] EXPLICIT ANY DEFINED BY contentType OPTIONAL }
class RContentInfo : public SETCodeBase {
public:
    static constexpr unsigned kHasContent = 0x01;
    /// With its content. Every message has more, which tells a wrapped one from a bare one.
    static constexpr int kComponents = 2;

    RContentInfo() : SETCodeBase("RContentInfo") {}

    int setContentType(ByteView oid) { return setOid(m_contentType, "m_contentType", oid); }
    const ByteString& getContentType() { return oidOf(m_contentType, "m_contentType"); }

    /// One complete element, unchecked. With Copy::No it must outlive the encoding.
    void setContent(ByteView der, Copy copy = Copy::Yes);
    /// Has `content` encode in place, so that a message and its wrapper are written in one pass. It must outlive the
    /// encoding. When it fails so does this record, at step 2, and `content` has its own status and error text.
    void borrowContent(ASN1Value& content);
    /// The element inside [0]: after a decode with Copy::No, a view of the input. No bytes when absent.
    ByteView getContent() const { return has(kHasContent) ? m_content.view() : ByteView(); }

    ASN1ObjectIdentifier m_contentType;
    Octets m_content;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;

    ASN1Value* m_borrowedContent = nullptr;
};

}  // namespace Halyard
