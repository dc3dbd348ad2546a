#include "NvProcess/cert/PNameConstraintsUtil.h"

#include "ASN1Pkix/x509/extensions/RGeneralSubtree.h"
#include "ASN1Pkix/x509/extensions/RNameConstraints.h"
#include "NvProcess/cert/DisplayText.h"
#include "NvProcess/cert/PGeneralNameUtil.h"

namespace Halyard {

int PNameConstraintsUtil::parseNameConstraints(ByteView extnValue, ByteString& text) {
    constexpr Section kPermitted{"    PERMITTEDSUBTREES:\r\n", "permitTree", 3, 5};
    constexpr Section kExcluded{"\r\n    EXCLUDEDSUBTREES:\r\n", "excludeTree", 7, 9};

    enter();
    RNameConstraints constraints;
    if (constraints.fromWholeASN1Object(extnValue, Copy::No) != 0) return fail(1, "nameConstraints", constraints);

    DisplayText lines;
    lines.add({"소유자 및 소유자 대체 명칭 규정:\r\n"});
    if (constraints.has(RNameConstraints::kHasPermittedSubtrees)) {
        if (const int code = addSubtrees(kPermitted, constraints.m_permittedSubtrees, lines)) return code;
    }
    if (constraints.has(RNameConstraints::kHasExcludedSubtrees)) {
        if (const int code = addSubtrees(kExcluded, constraints.m_excludedSubtrees, lines)) return code;
    }
    text = lines.take();
    return 0;
}

int PNameConstraintsUtil::addSubtrees(const Section& section, const RGeneralSubtrees& subtrees, DisplayText& text) {
    DisplayText lines;
    PGeneralNameUtil reader;
    for (const ByteView der : subtrees) {
        RGeneralSubtree subtree;
        if (subtree.fromASN1Object(der, Copy::No) != 0) return fail(section.badSubtree, section.what, subtree);
        GeneralNameText base;
        if (reader.parseGeneralName(subtree.m_base.m_alternative, base) != 0) {
            return fail(section.badName, "generalNameUtil", reader);
        }
        lines.addEntry({"\t\t", base.label, base.printable()});
    }
    text.add({section.heading, lines.take()});
    return 0;
}

}  // namespace Halyard
