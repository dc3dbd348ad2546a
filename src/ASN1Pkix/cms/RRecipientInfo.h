/*
 * Holds one recipient entry of any of three kinds, with the chosen one kept by EncodedChoice.
 */
#pragma once

#include "ASN1Pkix/cms/EncodedChoice.h"
#include "ASN1Pkix/cms/RKeyTransRecipientInfo.h"

namespace Halyard {

/// RecipientInfo ::= CHOICE {                                        (RFC 5652, 6.2)
///     ktri   KeyTransRecipientInfo,
///     kari   [1] IMPLICIT KeyAgreeRecipientInfo,
///     kekri  [2] IMPLICIT KEKRecipientInfo }
class RRecipientInfo : public EncodedChoice {
public:
    // Choice values run one ahead of the tags: kKeyAgreement is 2 for [1], and kKeyEncryptionKey
    // is 3 for [2]. Key transport has no context tag.
    static constexpr unsigned kKeyTransport = 1;
    static constexpr unsigned kKeyAgreement = 2;
    static constexpr unsigned kKeyEncryptionKey = 3;

    RRecipientInfo() : EncodedChoice("RRecipientInfo") {}

    int setKeyTransRecipientInfo(RKeyTransRecipientInfo& recipient) { return setChoice(kKeyTransport, recipient); }

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
