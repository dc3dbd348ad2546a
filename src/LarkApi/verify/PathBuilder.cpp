#include "LarkApi/verify/PathBuilder.h"

namespace Halyard {

int buildCertPath(ApiCall call, int, ByteView, CaList&, Caches) {
    return call.fail(LARK_ERR_PATH_BUILD);
}

}  // namespace Halyard
