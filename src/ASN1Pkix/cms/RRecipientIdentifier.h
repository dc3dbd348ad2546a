/*
 * Names a recipient by issuer and serial number or by key identifier, with the chosen form held by
 * EncodedChoice.
 */
#pragma once

#include "ASN1Pkix/cms/EncodedChoice.h"
#include "ASN1Pkix/name/RIssuerAndSerialNumber.h"

namespace Halyard {

/// RecipientIdentifier ::= CHOICE {                                  (RFC 5652, 6.2.1)
///     issuerAndSerialNumber  IssuerAndSerialNumber,
///     subjectKeyIdentifier   [0] IMPLICIT OCTET STRING }
class RRecipientIdentifier : public EncodedChoice {
public:
    // These are choice values, not tag numbers: kSubjectKeyIdentifier is 2, yet its element is
    // tagged [0].
    static constexpr unsigned kIssuerAndSerialNumber = 1;
    static constexpr unsigned kSubjectKeyIdentifier = 2;

    RRecipientIdentifier() : EncodedChoice("RRecipientIdentifier") {}

    int setIssuerAndSerialNumber(RIssuerAndSerialNumber& recipient) {
        return setChoice(kIssuerAndSerialNumber, recipient);
    }
    // Returns nothing, so the result of the inner setChoice does not reach the caller.
    void setSubjectKeyIdentifier(ByteView keyIdentifier);

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
