/*
 * Decodes the extension value as one whole record and turns it into a single line of display text;
 * a malformed value gives 1 and leaves `text` untouched.
 */
#include "NvProcess/cert/PBasicConstraintsUtil.h"

#include "ASN1Pkix/x509/extensions/RBasicConstraints.h"
#include "Util/Format.h"

namespace Halyard {

int PBasicConstraintsUtil::parseBasicConstraints(ByteView extnValue, ByteString& text) {
    enter();
    RBasicConstraints constraints;
    if (constraints.fromWholeASN1Object(extnValue, Copy::No) != 0) return fail(1, "rBasic", constraints);

    constexpr int kNoLimit = -1;
    const bool limited = constraints.has(RBasicConstraints::kHasPathLenConstraint);
    // A limit of 0 is a real limit and shows as 0, while an absent one shows as None.
    const int limit = limited ? constraints.m_pathLenConstraint.getIntValue() : kNoLimit;
    text = formatText("Subject Type=%s, Path Length Constraint=%s", constraints.m_cA.getBoolValue() ? "CA" : "User",
                      limit == kNoLimit ? "None" : std::to_string(limit).c_str());
    return 0;
}

}  // namespace Halyard
