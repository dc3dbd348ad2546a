/*
 * Renders a GeneralNames extension as text, one labelled line for each name, for the classes that
 * derive from AltNameBase. The text is handed over only after the last name has been read, so a
 * failure leaves the caller's `text` as it was.
 */
#include "NvProcess/cert/AltNameBase.h"

#include "ASN1Pkix/x509/RGeneralNames.h"
#include "NvProcess/cert/DisplayText.h"
#include "NvProcess/cert/PGeneralNameUtil.h"

namespace Halyard {

int AltNameBase::describeNames(ByteView extnValue, ByteString& text, const char* method) {
    enter(method);
    RGeneralNames names;
    if (names.fromWholeASN1Object(extnValue, Copy::No) != 0) return fail(1, "generalNames", names);

    DisplayText lines;
    PGeneralNameUtil reader;
    for (const ByteView der : names) {
        GeneralNameText name;
        if (reader.parseGeneralName(der, name) != 0) return fail(3, "generalNameUtil", reader);
        // parseOtherName takes the value as both input and output, so the entry below shows what
        // it made of it.
        if (name.isOtherName() && reader.parseOtherName(name.value, name.value) != 0)
            return fail(4, "generalNameUtil", reader);
        lines.addEntry({name.label, name.value});
    }
    text = lines.take();
    return 0;
}

}  // namespace Halyard
