#pragma once

#include <utility>

#include "ASN1/ASN1Integer.h"
#include "ASN1Pkix/cms/RAttributes.h"
#include "ASN1Pkix/cms/REncryptedContentInfo.h"
#include "ASN1Pkix/cms/ROriginatorInfo.h"
#include "ASN1Pkix/cms/RRecipientInfos.h"

namespace Halyard {

/// EnvelopedData ::= SEQUENCE {                                      (RFC 5652, 6.1)
///     version               INTEGER,
///     originatorInfo        [0] IMPLICIT OriginatorInfo OPTIONAL,
///     recipientInfos        RecipientInfos,
///     encryptedContentInfo  EncryptedContentInfo,
///     unprotectedAttrs      [1] IMPLICIT Attributes OPTIONAL }
class REnvelopedData : public SETCodeBase {
public:
    static constexpr unsigned kHasOriginatorInfo = 0x01;
    static constexpr unsigned kHasUnprotectedAttrs = 0x02;

    REnvelopedData() : SETCodeBase("REnvelopedData") {}

    /// 1 for a version outside 0 to 4.
    int setVersion(int version);
    int setOriginatorInfo(ROriginatorInfo& originator);
    /// Move a large ciphertext in, or have `info` borrow it.
    void setEncryptedContentInfo(REncryptedContentInfo info) { m_encryptedContentInfo = std::move(info); }
    int setUnprotectedAttrs(RAttributes& attributes);

    ASN1Integer m_version;
    ROriginatorInfo m_originatorInfo;
    RRecipientInfos m_recipientInfos;
    REncryptedContentInfo m_encryptedContentInfo;
    RAttributes m_unprotectedAttrs;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
