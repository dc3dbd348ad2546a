#pragma once

#include "ASN1Pkix/SetOf.h"
#include "ASN1Pkix/cms/RSignerInfo.h"

namespace Halyard {

/// SignerInfos ::= SET OF SignerInfo                                 (RFC 5652, 5.1)
class RSignerInfos : public SetOf {
public:
    RSignerInfos() : SetOf("RSignerInfos") {}

    int add(RSignerInfo& signer) { return addElement(signer); }
};

}  // namespace Halyard
