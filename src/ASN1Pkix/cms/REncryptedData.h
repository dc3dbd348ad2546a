#pragma once

#include <utility>

#include "ASN1/ASN1Integer.h"
#include "ASN1Pkix/cms/RAttributes.h"
#include "ASN1Pkix/cms/REncryptedContentInfo.h"

namespace Halyard {

/// EncryptedData ::= SEQUENCE {                                      (RFC 5652, 8)
///     version               INTEGER,
///     encryptedContentInfo  EncryptedContentInfo,
///     unprotectedAttrs      [1] IMPLICIT Attributes OPTIONAL }
class REncryptedData : public SETCodeBase {
public:
    static constexpr unsigned kHasUnprotectedAttrs = 0x01;

    REncryptedData() : SETCodeBase("REncryptedData") {}

    /// Sets 0, the version of a message without attributes.
    void setVersion() { m_version.setValue(0); }
    /// Move a large ciphertext in, or have `info` borrow it.
    void setEncryptedContentInfo(REncryptedContentInfo info) { m_encryptedContentInfo = std::move(info); }

    ASN1Integer m_version;
    REncryptedContentInfo m_encryptedContentInfo;
    RAttributes m_unprotectedAttrs;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
