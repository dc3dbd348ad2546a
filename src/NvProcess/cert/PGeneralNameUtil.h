#pragma once

#include "NvProcess/ProcessBase.h"

namespace Halyard {

class RGeneralName;

/// A GeneralName for display.
struct GeneralNameText {
    /// Reads a decoded name; its status tells whether that failed.
    static GeneralNameText of(RGeneralName& name);

    bool isOtherName() const;
    /// The value, or for an otherName its hexadecimal form.
    ByteString printable() const { return isOtherName() ? value.toHex() : value; }

    unsigned choice = 0;  ///< one of RGeneralName's alternatives
    const char* label = "";
    ByteString value;  ///< CP949 without a NUL; for an otherName the whole element
    /// For a directory name, the DER of the Name, which the text cannot always be read back into.
    ByteString directoryName = {};
    /// For a URI or a directory name, as it is written, NULs and controls included: an address that has one is refused
    /// where `value`, which shows them as '?', would pass.
    ByteString address = {};
};

/// Turns general names into display text.
class PGeneralNameUtil : public ProcessBase {
public:
    PGeneralNameUtil() : ProcessBase("PGeneralNameUtil") {}

    /// 1 for a malformed name, an x400Address or an ediPartyName; 5 for a value that cannot be read.
    int parseGeneralName(ByteView der, GeneralNameText& name);
    /// Spells out the value that parseGeneralName gave for an otherName, which may be `text` itself.
    int parseOtherName(ByteView der, ByteString& text);

private:
    int describeIdentity(ByteView realName, ByteView vidDer, ByteString& text);
};

}  // namespace Halyard
