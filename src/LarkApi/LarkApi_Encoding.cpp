#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/ApiCall.h"
#include "Util/Base64.h"
#include "Util/Log.h"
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

/// The label of the first BEGIN line of a PEM text, or nothing for bare Base64 lines (RFC 7468, 2). It comes from
/// the caller, and reaches the log through foreignText.
std::string_view pemLabelOf(ByteView pem) {
    constexpr std::string_view kBegin = "-----BEGIN ";
    constexpr std::string_view kDashes = "-----";
    constexpr size_t kLongestShown = 64;
    const std::string_view text = pem.text();
    const size_t begin = text.find(kBegin);
    if (begin == std::string_view::npos) return {};
    const std::string_view rest = text.substr(begin + kBegin.size());
    return rest.substr(0, std::min({rest.find(kDashes), rest.find_first_of("\r\n"), kLongestShown}));
}

// Text that carries DER is logged by its length and label: whatever it holds, its DER is what logData may show.
void logText(const LogLine& line, std::string_view label, ByteView text, bool pem) {
    if (!line) return;
    line.length(label, text.size());
    if (!pem) return;
    const std::string_view pemLabel = pemLabelOf(text);
    if (!pemLabel.empty()) line.print("%s Label = %s", std::string(label).c_str(), foreignText(pemLabel).c_str());
}

}  // namespace

int LARK_BASE64_Encode(LarkApiContext* ctx, const LarkBinStr* data, LarkBinStr* pEncData) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(data)) return call.badArgument(kNeedDataToEncode);
        if (!pEncData) return call.nullPointer("pEncData");
        logData(call.info(), "(IN) Data", view(data));

        ByteString encoded = base64Encode(view(data));
        logText(call.info(), "(OUT) B64Encoded", encoded, false);
        return call.deliver(std::move(encoded), pEncData, "pEncData");
    });
}

int LARK_BASE64_Decode(LarkApiContext* ctx, const LarkBinStr* b64, LarkBinStr* pData) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(b64)) return call.badArgument(kNeedDataToDecode);
        if (!pData) return call.nullPointer("pData");
        logText(call.info(), "(IN) B64Encoded", view(b64), false);

        ByteString bytes;
        if (base64Decode(view(b64), bytes) != 0) return call.fail(LARK_ERR_BASE64_DECODE);
        return call.deliver(std::move(bytes), pData, "pData", "(OUT) Data");
    });
}

int LARK_PEM_Encode(LarkApiContext* ctx, int dataKind, const LarkBinStr* data, LarkBinStr* pEncData) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(data)) return call.badArgument(kNeedDataToEncode);
        if (!pEncData) return call.nullPointer("pEncData");
        logData(call.info(), "(IN) Data", view(data));

        const std::optional<PemKind> kind = pemKindOf(dataKind);
        if (!kind) return call.fail(LARK_ERR_UNSUPPORTED_DATA_KIND);
        ByteString encoded = pemEncode(*kind, view(data));
        logText(call.info(), "(OUT) PemData", encoded, true);
        return call.deliver(std::move(encoded), pEncData, "pEncData");
    });
}

int LARK_PEM_Decode(LarkApiContext* ctx, const LarkBinStr* pem, LarkBinStr* pData) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(pem)) return call.badArgument(kNeedDataToDecode);
        if (!pData) return call.nullPointer("pData");
        ByteString der;
        // A block or lines with nothing in them decode to nothing, which no caller can take for DER.
        const bool decoded = pemDecodeAny(view(pem), der) == 0 && !der.empty();
        // The label of a text that decodes is what stands between BEGIN and the dashes; in one that does not, the
        // first line may run on into the Base64 itself, which is logged by the length alone.
        logText(call.info(), "(IN) PemData", view(pem), decoded);
        if (!decoded) return call.fail(LARK_ERR_PEM_DECODE);
        return call.deliver(std::move(der), pData, "pData", "(OUT) Data");
    });
}
