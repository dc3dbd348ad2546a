#include "LarkApi/cert/Getter.h"

#include "Util/Log.h"

namespace Halyard {

int runTextGetter(LarkApiContext* ctx, const char* name, const TextOut& out, TextSource source, Site site) {
    const auto body = [&](ApiCall& call, PCertUtil& cert) {
        if (!out.buffer) return call.nullPointer(out.parameter, site);
        ByteString text;
        if (const int status = source(call, cert, text)) return status;
        return deliverText(call, text, out, site);
    };
    return runGetter(ctx, name, body, site);
}

int deliverText(ApiCall& call, ByteView text, const TextOut& out, Site site) {
    if (const int status = call.deliverText(text, out.size, out.buffer, out.parameter, site)) return status;
    // Whatever a getter gives comes from the certificate: its URLs, alternative names and policy texts are IA5String
    // octets, and its names may hold any octets in a PrintableString or IA5String value. No C1 control of them
    // reaches the log, as none of a URL does.
    if (const LogLine line = call.info(site)) line.print("(OUT) %s = %s", out.label, foreignText(out.buffer).c_str());
    return LARK_OK;
}

int checkRead(ApiCall& call, const PCertUtil& cert, const char* absent, Site site) {
    return checkResult(call, cert.status(), cert, absent, site);
}

int checkResult(ApiCall& call, int result, const ErrorTrace& reader, const char* absent, Site site) {
    if (absent && result == ProcessBase::kNotExist) return call.fail(LARK_ERR_NO_EXTENSION, absent, site);
    return result != 0 ? call.failCore(LARK_ERR_BAD_CERT, reader, site) : LARK_OK;
}

}  // namespace Halyard
