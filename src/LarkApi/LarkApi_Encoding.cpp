#include <optional>
#include <utility>

#include "ASN1/ASN1Object.h"
#include "LarkApi/ApiCall.h"
#include "Util/Base64.h"
#include "Util/Pem.h"
#include "Util/Text.h"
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

/// What follows the identifier and length octets of the element at the front of `der`, to the end of `der`. It is
/// read leniently, so that a BER form (an indefinite length, long or padded length octets) and an element cut short
/// are looked into as their DER would be: a key that a reader would take, or half of one, is still a key.
std::optional<ByteView> afterHeader(ByteView der) {
    constexpr u8 kIndefinite = 0x80;
    constexpr u8 kLengthOctets = 0x7F;
    if (der.size() < 2) return std::nullopt;
    size_t header = 2;
    if (der[1] > kIndefinite) header += der[1] & kLengthOctets;
    if (der.size() < header) return std::nullopt;
    return der.from(header);
}

/// Whether the bytes are a private key, bare or wrapped, whatever label they came under, in DER or BER, whole or cut
/// short: a SEQUENCE that begins with an INTEGER (a PKCS #8 PrivateKeyInfo or OneAsymmetricKey, an RSAPrivateKey, an
/// ECPrivateKey, a DSA or KCDSA key, a PFX), or an AlgorithmIdentifier and an OCTET STRING (an
/// EncryptedPrivateKeyInfo, RFC 5958, 3).
bool isPrivateKey(ByteView der) {
    constexpr u8 kSequence = 0x30;
    constexpr u8 kInteger = 0x02;
    constexpr u8 kOctetString = 0x04;
    if (der.empty() || der[0] != kSequence) return false;
    const std::optional<ByteView> inside = afterHeader(der);
    if (!inside || inside->empty()) return false;
    if ((*inside)[0] == kInteger) return true;
    if ((*inside)[0] != kSequence) return false;
    const ByteView algorithm = ASN1Object::firstElement(*inside);
    const ByteView rest = inside->from(algorithm.size());
    return !algorithm.empty() && !rest.empty() && rest[0] == kOctetString;
}

/// Delivers the result, shown in the log unless it would show a secret.
int deliverShown(ApiCall& call, bool secret, ByteString bytes, LarkBinStr* out, const char* parameter,
                 const char* label) {
    if (!secret) return call.deliver(std::move(bytes), out, parameter, label);
    call.info().length(label, bytes.size());
    return call.deliver(std::move(bytes), out, parameter);
}

}  // namespace

int LARK_BASE64_Encode(LarkApiContext* ctx, const LarkBinStr* data, LarkBinStr* pEncData) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(data)) return call.badArgument(kNeedDataToEncode);
        if (!pEncData) return call.nullPointer("pEncData");
        const bool secret = isPrivateKey(view(data));
        call.info().dumpUnlessSecret(secret, "(IN) Data", view(data));

        return deliverShown(call, secret, base64Encode(view(data)), pEncData, "pEncData", "(OUT) B64Encoded");
    });
}

int LARK_BASE64_Decode(LarkApiContext* ctx, const LarkBinStr* b64, LarkBinStr* pData) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(b64)) return call.badArgument(kNeedDataToDecode);
        if (!pData) return call.nullPointer("pData");
        ByteString bytes;
        const bool decoded = base64Decode(view(b64), bytes) == 0;
        const bool secret = !decoded || isPrivateKey(bytes);
        call.info().dumpUnlessSecret(secret, "(IN) B64Encoded", view(b64));
        if (!decoded) return call.fail(LARK_ERR_BASE64_DECODE);
        return deliverShown(call, secret, std::move(bytes), pData, "pData", "(OUT) Data");
    });
}

int LARK_PEM_Encode(LarkApiContext* ctx, int dataKind, const LarkBinStr* data, LarkBinStr* pEncData) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(data)) return call.badArgument(kNeedDataToEncode);
        if (!pEncData) return call.nullPointer("pEncData");
        const bool secret = isPrivateKey(view(data));
        call.info().dumpUnlessSecret(secret, "(IN) Data", view(data));

        const std::optional<PemKind> kind = pemKindOf(dataKind);
        if (!kind) return call.fail(LARK_ERR_UNSUPPORTED_DATA_KIND);
        return deliverShown(call, secret, pemEncode(*kind, view(data)), pEncData, "pEncData", "(OUT) PemData");
    });
}

int LARK_PEM_Decode(LarkApiContext* ctx, const LarkBinStr* pem, LarkBinStr* pData) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(pem)) return call.badArgument(kNeedDataToDecode);
        if (!pData) return call.nullPointer("pData");
        // What is kept out of the log is decided by what the block decodes to, not by its label; text that does not
        // decode is not shown either, as nobody can tell what it holds.
        ByteString der;
        // A block or lines with nothing in them decode to nothing, which no caller can take for DER.
        const bool decoded = pemDecodeAny(view(pem), der) == 0 && !der.empty();
        const bool secret =
            !decoded || isPrivateKey(der) || asciiLower(view(pem).text()).find("private key") != std::string::npos;
        call.info().dumpUnlessSecret(secret, "(IN) PemData", view(pem));
        if (!decoded) return call.fail(LARK_ERR_PEM_DECODE);
        call.info().dumpUnlessSecret(secret, "(OUT) Data", der);
        return call.deliver(std::move(der), pData, "pData");
    });
}
