/*
 * Holds the decoded form of a notice whose two parts are both optional.
 */
#pragma once

#include "ASN1Pkix/x509/extensions/RNoticeReference.h"

namespace Halyard {

/// UserNotice ::= SEQUENCE {                                         (RFC 5280, 4.2.1.4)
///     noticeRef     NoticeReference OPTIONAL,
///     explicitText  DisplayText OPTIONAL }
class RUserNotice : public SETCodeBase {
public:
    // Separate bits, so that a notice with both parts has 0x03.
    static constexpr unsigned kHasNoticeRef = 0x01;
    static constexpr unsigned kHasExplicitText = 0x02;

    RUserNotice() : SETCodeBase("RUserNotice") {}

    // Look at its flag before reading it.
    RNoticeReference m_noticeRef;
    RDisplayText m_explicitText;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
