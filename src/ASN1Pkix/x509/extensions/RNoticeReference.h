#pragma once

#include "ASN1/ASN1Sequence.h"
#include "ASN1Pkix/x509/extensions/RDisplayText.h"

namespace Halyard {

/// NoticeReference ::= SEQUENCE {                                    (RFC 5280, 4.2.1.4)
///     organization   DisplayText,
///     noticeNumbers  SEQUENCE OF INTEGER }
class RNoticeReference : public SETCodeBase {
public:
    RNoticeReference() : SETCodeBase("RNoticeReference") {}

    /// 1 for a bad index, 2 when the element is no INTEGER. A number that does not fit reads as 0.
    int getNoticeNumber(int index, int& number);

    RDisplayText m_organization;
    ASN1Sequence m_noticeNumbers;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
