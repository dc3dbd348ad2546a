#include "ASN1Pkix/name/UDNSettings.h"
#include "LarkApi/ApiCall.h"
#include "lark/util.h"

using namespace Halyard;

int LARK_UTIL_CompareDN(LarkApiContext* ctx, const char* DN1, const char* DN2) {
    return runExport(ctx, __func__, [&](ApiCall& call) -> int {
        if (isAbsent(DN1)) return call.badArgument("DN1을 지정해 주세요.");
        if (isAbsent(DN2)) return call.badArgument("DN2을 지정해 주세요.");
        call.info().print("(IN) DN1 = %s", DN1);
        call.info().print("(IN) DN2 = %s", DN2);
        return UDNSettings::CompareByName(DN1, DN2) == 0 ? LARK_OK : call.fail(LARK_ERR_DN_MISMATCH);
    });
}
