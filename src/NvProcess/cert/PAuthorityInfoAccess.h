#pragma once

#include "NvProcess/ProcessBase.h"

namespace Halyard {

class DisplayText;

/// Reads authorityInfoAccess (RFC 5280, 4.2.2.1).
class PAuthorityInfoAccess : public ProcessBase {
public:
    enum class Location : u8 { CaIssuers = 1, Ocsp = 2 };

    PAuthorityInfoAccess() : ProcessBase("PAuthorityInfoAccess") {}

    /// Gives the display text, and keeps the last location of each kind.
    int parseAuthorityInfoAccess(ByteView extnValue, ByteString& text);
    /// A GeneralNameText value; empty when the extension names none.
    const ByteString& getAccessLocation(Location kind) const {
        return kind == Location::Ocsp ? m_bsOCSP : m_bsCAIssuers;
    }

    /// Always 1: that extension is not supported.
    int parseSubjectInfoAccess(ByteView extnValue, ByteString& text);

private:
    int addDescription(ByteView der, DisplayText& text);

    ByteString m_bsCAIssuers;
    ByteString m_bsOCSP;
};

}  // namespace Halyard
