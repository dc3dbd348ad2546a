#include <cstdlib>

#include "LarkApi/identity/IvsResponse.h"
#include "support/Api.h"
#include "support/TestPki.h"

using namespace Halyard;

// The seed is a refusal that the service signed. Nothing made of it may pass for a yes.
extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    static const test::Handle handle;
    [[maybe_unused]] static const std::string cached =
        handle.workDir.put("cache/IVS/IVS_SignCert.der", test::TestPki::alice().certificate);
    ApiCall call(*handle, "Fuzzer");
    if (parseIVSResponse(call, {}, "nonce", "", {data, size}) == LARK_OK) std::abort();
    return 0;
}
