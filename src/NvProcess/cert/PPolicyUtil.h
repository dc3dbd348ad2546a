#pragma once

#include "NvProcess/ProcessBase.h"

namespace Halyard {

class DisplayText;
class RDisplayText;
class RNoticeReference;

/// Shows certificatePolicies (RFC 5280, 4.2.1.4).
class PPolicyUtil : public ProcessBase {
public:
    PPolicyUtil() : ProcessBase("PPolicyUtil") {}

    /// `separator` goes between the arcs of a policy's identifier. 1 for a malformed extension, 4 for a malformed
    /// policy.
    int parseCertificatePolicies(ByteView extnValue, char separator, ByteString& text);

private:
    /// Where a qualifier stands; both count from 1.
    struct Position {
        int policy;
        int qualifier;
    };

    int makePolicyInformationMessage(ByteView der, int number, char separator, DisplayText& text);
    int makePolicyQualifierInfoMessage(ByteView der, Position position, DisplayText& text);
    int addCps(ByteView der, DisplayText& text);
    int addUserNotice(ByteView der, DisplayText& text);
    int addNoticeReference(RNoticeReference& reference, DisplayText& text);
    int addDisplayText(const char* label, const RDisplayText& value, DisplayText& text);
};

}  // namespace Halyard
