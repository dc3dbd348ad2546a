/*
 * Reads an authorityKeyIdentifier into three members and a display text. The fields are taken in
 * the order key identifier, issuer, serial number, and each one present adds an entry to the same
 * list. The caller's `text` is written only when all of them have been read.
 */
#include "NvProcess/cert/PAuthKeyIdentUtil.h"

#include "ASN1Pkix/x509/extensions/RAuthorityKeyIdentifier.h"
#include "NvProcess/cert/DisplayText.h"
#include "NvProcess/cert/PGeneralNameUtil.h"

namespace Halyard {

int PAuthKeyIdentUtil::parseAuthorityKeyIdentifer(ByteView extnValue, ByteString& text) {
    enter();
    RAuthorityKeyIdentifier identifier;
    if (identifier.fromWholeASN1Object(extnValue, Copy::No) != 0) return fail(1, "authorityKeyIdentifier", identifier);

    DisplayText lines;
    m_bsKeyIdentifier = identifier.getKeyIdentifier();
    if (identifier.has(RAuthorityKeyIdentifier::kHasKeyIdentifier))
        lines.addEntry({"KeyID=", m_bsKeyIdentifier.toHex()});

    // addIssuer runs only when the field is present, so without this the issuer of an earlier
    // parse would remain.
    m_bsAuthCertIssuer.clear();
    if (identifier.has(RAuthorityKeyIdentifier::kHasAuthorityCertIssuer)) {
        // addIssuer has already recorded the failure, so its number is passed on as it is.
        if (const int code = addIssuer(identifier.m_authorityCertIssuer, lines)) return code;
    }

    m_bsAuthCertSerialNumber = identifier.getAuthorityCertSerialNumber();
    // The status is that of the serial number getter just above, which is where a negative number
    // shows up.
    if (identifier.status() != 0) return fail(1, "authorityKeyIdentifier", identifier);
    if (identifier.has(RAuthorityKeyIdentifier::kHasAuthorityCertSerialNumber)) {
        lines.addEntry({"Certificate SerialNumber=", m_bsAuthCertSerialNumber.toHex()});
    }
    text = lines.take();
    return 0;
}

int PAuthKeyIdentUtil::addIssuer(const RGeneralNames& names, DisplayText& text) {
    DisplayText lines;
    for (const ByteView der : names) {
        RGeneralName record;
        if (record.fromASN1Object(der) != 0) return fail(3, "generalName", record);
        GeneralNameText name = GeneralNameText::of(record);
        if (record.status() != 0) return fail(4, "generalName", record);

        // The line must be built before the value is moved out below. Each name overwrites the
        // member, which is why the last one stays.
        lines.addEntry({name.isOtherName() ? "Other Name=" : name.label, name.printable()});
        m_bsAuthCertIssuer = std::move(name.value);
    }
    // The names form a list of their own, added as a single entry beneath the heading.
    text.addEntry({"인증서 발급자: \r\n", lines.take()});
    return 0;
}

}  // namespace Halyard
