#include <optional>
#include <utility>

#include "LarkApi/ApiCall.h"
#include "Util/Base64.h"
#include "Util/Pem.h"
#include "lark/encoding.h"

using namespace Halyard;

namespace {

constexpr char kNeedDataToEncode[] = "인코딩할 데이터를 지정해 주세요.";
constexpr char kNeedDataToDecode[] = "디코딩할 데이터를 지정해 주세요.";

std::optional<PemKind> pemKindOf(int dataKind) {
    switch (dataKind) {
        case LARK_PEM_BARE: return PemKind::Bare;
        case LARK_PEM_CERTIFICATE: return PemKind::Certificate;
        case LARK_PEM_WTLS_CERTIFICATE: return PemKind::WtlsCertificate;
        case LARK_PEM_CRL: return PemKind::Crl;
        case LARK_PEM_PKCS7: return PemKind::Pkcs7;
        case LARK_PEM_CMS: return PemKind::Pkcs7Alternative;
        default: return std::nullopt;
    }
}

}  // namespace

int LARK_BASE64_Encode(LarkApiContext* ctx, const LarkBinStr* data, LarkBinStr* pEncData) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(data)) return call.badArgument(kNeedDataToEncode);
        if (!pEncData) return call.nullPointer("pEncData");
        call.info().dump("(IN) Data", view(data));

        return call.deliver(base64Encode(view(data)), pEncData, "pEncData", "(OUT) B64Encoded");
    });
}

int LARK_BASE64_Decode(LarkApiContext* ctx, const LarkBinStr* b64, LarkBinStr* pData) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(b64)) return call.badArgument(kNeedDataToDecode);
        if (!pData) return call.nullPointer("pData");
        call.info().dump("(IN) B64Encoded", view(b64));

        ByteString bytes;
        if (base64Decode(view(b64), bytes) != 0) return call.fail(LARK_ERR_BASE64_DECODE);
        return call.deliver(std::move(bytes), pData, "pData", "(OUT) Data");
    });
}

int LARK_PEM_Encode(LarkApiContext* ctx, int dataKind, const LarkBinStr* data, LarkBinStr* pEncData) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(data)) return call.badArgument(kNeedDataToEncode);
        if (!pEncData) return call.nullPointer("pEncData");
        call.info().dump("(IN) Data", view(data));

        const std::optional<PemKind> kind = pemKindOf(dataKind);
        if (!kind) return call.fail(LARK_ERR_UNSUPPORTED_DATA_KIND);
        return call.deliver(pemEncode(*kind, view(data)), pEncData, "pEncData", "(OUT) PemData");
    });
}

int LARK_PEM_Decode(LarkApiContext* ctx, const LarkBinStr* pem, LarkBinStr* pData) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(pem)) return call.badArgument(kNeedDataToDecode);
        if (!pData) return call.nullPointer("pData");
        const bool secret = view(pem).text().find("PRIVATE KEY") != std::string_view::npos;
        const auto logBytes = [&](const char* label, ByteView bytes, Site site = {}) {
            secret ? call.info(site).length(label, bytes.size()) : call.info(site).dump(label, bytes);
        };
        logBytes("(IN) PemData", view(pem));

        ByteString der;
        // A block or lines with nothing in them decode to nothing, which no caller can take for DER.
        if (pemDecodeAny(view(pem), der) != 0 || der.empty()) return call.fail(LARK_ERR_PEM_DECODE);
        logBytes("(OUT) Data", der);
        return call.deliver(std::move(der), pData, "pData");
    });
}
