#include "support/Api.h"

using namespace Halyard;

/// The seeds are PKCS#8 and PKCS#12 files under the password "secret", with one iteration.
extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    static const test::Handle handle;
    test::Out certs, keys, caPubs;
    test::In file({data, size});
    LARK_PRIKEY_ChangePasswd(handle, "secret", "new", file, keys);
    LARK_PFX_ImportMultiPair(handle, "secret", file, certs, keys, caPubs);
    return 0;
}
