#pragma once

#include "LarkApi/ApiCall.h"
#include "NvProcess/cert/PCertUtil.h"

namespace Halyard {

/// The frame of an export that reads the loaded certificate: runs `body(call, cert)`.
template <class Body>
int runGetter(LarkApiContext* ctx, const char* name, const Body& body, Site site = {}) {
    const auto withCert = [&](ApiCall& call) {
        return ctx->pLoadedCert ? body(call, *ctx->pLoadedCert) : call.fail(LARK_ERR_CERT_NOT_LOADED, {}, site);
    };
    return runExport(ctx, name, withCert, site);
}

/// A caller's buffer for a text.
struct TextOut {
    int size;
    char* buffer;
    const char* parameter;
    const char* label;  ///< in the log
};

/// Where a getter gets its text: 0, or the status of a failure that it has reported.
using TextSource = int (*)(ApiCall& call, PCertUtil& cert, ByteString& text);

/// A whole export that gives one text.
int runTextGetter(LarkApiContext* ctx, const char* name, const TextOut& out, TextSource source, Site site = {});
/// Its last step.
int deliverText(ApiCall& call, ByteView text, const TextOut& out, Site site = {});

/// Reports the failure, if any, of the last getter of `cert`. `absent` is the message for a missing extension.
int checkRead(ApiCall& call, const PCertUtil& cert, const char* absent = nullptr, Site site = {});
/// The same for a reader or renderer that returns its code.
int checkResult(ApiCall& call, int result, const ErrorTrace& reader, const char* absent = nullptr, Site site = {});

}  // namespace Halyard
