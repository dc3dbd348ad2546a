/*
 * Passes the input to the exports for signed data, time stamps and unsigned attributes, which
 * share one handle and one output string.
 */
#include "support/Api.h"

using namespace Halyard;

/// Signed messages, and the time-stamp responses and tokens that are made of them.
extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    static const test::Handle handle;
    test::In message({data, size});
    test::Out out;
    int signers = 0;
    char texts[6][160];
    LARK_CMS_ProcessSignedData(handle, 0, message, out, &signers);
    // With no signer counted, this asks for index -1.
    LARK_CMS_GetSignerCert(handle, signers - 1, out, texts[0]);
    LARK_TSP_VerifyResMsg(handle, message, nullptr, out);
    LARK_TSP_GetTokenInfo(handle, message, sizeof texts[0], texts[0], texts[1], texts[2], texts[3], texts[4], texts[5],
                          out);
    // Refills out with the input, since the calls above may have replaced its contents.
    LARK_BINSTR_SetData(data, static_cast<int>(size), out);
    LARK_CMS_AddUnsignedAttr(handle, "1 2 3", test::In("value"), out);
    return 0;
}
