/*
 * Collects recipient entries into one SET OF.
 */
#pragma once

#include "ASN1Pkix/SetOf.h"
#include "ASN1Pkix/cms/RRecipientInfo.h"

namespace Halyard {

/// RecipientInfos ::= SET OF RecipientInfo                           (RFC 5652, 6.1)
class RRecipientInfos : public SetOf {
public:
    RRecipientInfos() : SetOf("RRecipientInfos") {}

    // Set the entry's kind before adding it, since the entry is passed on as it stands.
    int addRecipientInfo(RRecipientInfo& recipient) { return addElement(recipient); }
};

}  // namespace Halyard
