#include "NvProcess/cert/PPolicyMappingsUtil.h"

#include "ASN1Pkix/x509/extensions/RPolicyMappings.h"
#include "NvProcess/cert/DisplayText.h"
#include "Util/Format.h"

namespace Halyard {

int PPolicyMappingsUtil::parsePolicymapping(ByteView extnValue, ByteString& text) {
    enter();
    RPolicyMappings mappings;
    if (mappings.fromWholeASN1Object(extnValue) != 0) return fail(1, "policyMappings", mappings);

    DisplayText lines;
    lines.add({"Certificate Policies Mappings : \r\n"});
    for (int i = 0; i < mappings.count(); ++i) {
        ByteString issuerPolicy;
        ByteString subjectPolicy;
        if (mappings.getPolicyMapping(i, issuerPolicy, subjectPolicy) != 0) return fail(2, "policyMappings", mappings);
        lines.add({formatText("\t[%d]\r\n", i)});
        lines.add({"\t\t발급자 인증정책", issuerPolicy, kLineEnd});
        lines.add({"\t\t호환될 인증정책", subjectPolicy, kLineEnd});
    }
    text = lines.take();
    return 0;
}

}  // namespace Halyard
