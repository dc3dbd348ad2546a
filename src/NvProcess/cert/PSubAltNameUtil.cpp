/*
 * Walks the GeneralNames of an extension value in order and returns the element of the first
 * otherName whose type is the identity-data OID.
 */
#include "NvProcess/cert/PSubAltNameUtil.h"

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/x509/RGeneralNames.h"

namespace Halyard {

int PSubAltNameUtil::getIdentifydata(ByteView extnValue, ByteString& value) {
    enter();
    RGeneralNames names;
    if (names.fromWholeASN1Object(extnValue, Copy::No) != 0) return fail(1, "generalNames", names);

    for (const ByteView der : names) {
        RGeneralName name;
        if (name.fromASN1Object(der) != 0) return fail(3, "genName", name);
        // Names of other kinds are passed over, but one that does not decode ends the search with
        // 3, even if a later one would match.
        if (name.m_ucBitMask != RGeneralName::kOtherName) continue;

        ByteString type;
        const ByteString& element = name.getOtherName(type);
        if (name.status() != 0) return fail(4, "genName", name);
        if (type.text() == oid::kIdentifyData) {
            value = element;
            return 0;
        }
    }
    return fail(kNotExist, "genName", "The GeneralName - OtherName is not selected");
}

}  // namespace Halyard
