#pragma once

#include "NvProcess/ProcessBase.h"

namespace Halyard {

class DisplayText;
class RGeneralNames;

/// Reads authorityKeyIdentifier (RFC 5280, 4.2.1.1).
class PAuthKeyIdentUtil : public ProcessBase {
public:
    PAuthKeyIdentUtil() : ProcessBase("PAuthKeyIdentUtil") {}

    /// Gives the display text and fills the members. 1 for a malformed extension or a negative serial number, 3 or 4
    /// for a malformed name.
    int parseAuthorityKeyIdentifer(ByteView extnValue, ByteString& text);

    // Each is empty when the extension lacks it.
    ByteString m_bsKeyIdentifier;
    ByteString m_bsAuthCertIssuer;        ///< the GeneralNameText value of the last name
    ByteString m_bsAuthCertSerialNumber;  ///< without a leading 00

private:
    int addIssuer(const RGeneralNames& names, DisplayText& text);
};

}  // namespace Halyard
