/*
 * Reads an authorityInfoAccess extension into a numbered display text and keeps the CA issuers and
 * OCSP addresses in members. parseAuthorityInfoAccess walks the descriptions, and addDescription
 * adds the lines of each to the shared DisplayText and picks out its address. The caller's `text`
 * is written only after the last description has been read.
 */
#include "NvProcess/cert/PAuthorityInfoAccess.h"

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/x509/extensions/RAccessDescription.h"
#include "ASN1Pkix/x509/extensions/RAuthorityInfoAccessSyntax.h"
#include "NvProcess/cert/DisplayText.h"
#include "NvProcess/cert/OidNames.h"
#include "NvProcess/cert/PGeneralNameUtil.h"
#include "Util/Format.h"

namespace Halyard {

namespace {

constexpr OidName kMethods[] = {
    {oid::kAdCaIssuers, "인증 기관 발급자(1.3.6.1.5.5.7.48.2)"},
    {oid::kAdOcsp, "온라인 인증서 상태 프로토콜(1.3.6.1.5.5.7.48.1)"},
};

}  // namespace

int PAuthorityInfoAccess::parseAuthorityInfoAccess(ByteView extnValue, ByteString& text) {
    enter();
    // Clearing before the parse keeps the addresses of an earlier certificate from passing for
    // those of this one, even when the extension is malformed or lacks a method.
    m_bsCAIssuers.clear();
    m_bsOCSP.clear();
    RAuthorityInfoAccessSyntax descriptions;
    if (descriptions.fromWholeASN1Object(extnValue, Copy::No) != 0) return fail(1, "aiaSyntax", descriptions);

    DisplayText lines;
    if (descriptions.count() == 0) lines.add({"AuthorityInfoAccess :empty"});
    for (int i = 0; i < descriptions.count(); ++i) {
        // Numbered from 1, so the first heading is "[1]AuthorityInfoAccess :". The entries that
        // addDescription adds follow on lines of their own.
        lines.addEntry({formatText("[%d]AuthorityInfoAccess :", i + 1)});
        if (const int code = addDescription(descriptions[i], lines)) return code;
    }
    text = lines.take();
    return 0;
}

int PAuthorityInfoAccess::parseSubjectInfoAccess(ByteView, ByteString&) {
    enter();
    return fail(1, "this", "This function does not supported.");
}

int PAuthorityInfoAccess::addDescription(ByteView der, DisplayText& text) {
    RAccessDescription description;
    if (description.fromASN1Object(der, Copy::No) != 0) return fail(2, "accessDesc", description);
    const ByteString& method = description.getAccessMethod();
    // The status must be read after getAccessMethod, which sets it, and before `method` is used.
    if (description.status() != 0) return fail(3, "accessDesc", description);

    PGeneralNameUtil reader;
    GeneralNameText location;
    if (reader.parseGeneralName(description.m_accessLocation.m_alternative, location) != 0) {
        return fail(4, "generalNameUtil", reader);
    }

    // For an unknown method nameOf returns a view of the formatText temporary, which lives only to
    // the end of this statement. Kept in a variable, the view would dangle.
    text.addEntry({"\tAccess Method = ", nameOf(method, kMethods, formatText("Unknown(%s)", method.c_str()))});
    text.addEntry({"\tAlternative Name:"});
    // The display gets the printable form, while the members below take the address or value
    // without that replacement.
    text.addEntry({"\t\tURL=", location.printable()});
    const bool isUri = location.choice == RGeneralName::kUniformResourceIdentifier;
    const ByteString& address = isUri ? location.address : location.value;
    // A later description with the same method overwrites the earlier address, so the last one
    // stays. Other methods appear in the text alone.
    if (method.text() == oid::kAdCaIssuers) m_bsCAIssuers = address;
    if (method.text() == oid::kAdOcsp) m_bsOCSP = address;
    return 0;
}

}  // namespace Halyard
