#include "Util/Pem.h"

#include <string>

#include "Util/Base64.h"

namespace Halyard {
namespace {

constexpr size_t kLineLength = 64;
constexpr std::string_view kLineBreak = "\r\n";
constexpr std::string_view kDashes = "-----";

std::string_view labelOf(PemKind kind) {
    switch (kind) {
        case PemKind::Certificate: return "CERTIFICATE";
        case PemKind::WtlsCertificate: return "WTLS CERTIFICATE";
        case PemKind::RsaPrivateKey: return "RSA PRIVATE KEY";
        case PemKind::PrivateKey: return "PRIVATE KEY";
        case PemKind::EncryptedPrivateKey: return "ENCRYPTED PRIVATE KEY";
        case PemKind::Crl: return "X509 CRL";
        case PemKind::Pkcs7:
        case PemKind::Pkcs7Alternative: return "PKCS7";
        case PemKind::CertificateRequest: return "NEW CERTIFICATE REQUEST";
        default: return {};
    }
}

std::string boundary(const char* word, std::string_view label) {
    return std::string(kDashes).append(word).append(" ").append(label).append(kDashes);
}

/// Drops the line breaks and the blanks: spaces wherever they stand, as the lax reading of RFC 7468, 3 has it, and
/// tabs where they end a line (`*WSP eol`). A tab before more text on its line is kept, and refused as no digit.
int decodeLines(ByteView lines, ByteString& der) {
    ByteString digits = ByteString::forOverwrite(lines.size());
    u8* const kept = digits.data();
    i64 count = 0;
    const auto isBlank = [](u8 c) { return c == ' ' || c == '\t'; };
    for (size_t i = 0; i < lines.size();) {
        if (!isBlank(lines[i])) {
            if (lines[i] != '\r' && lines[i] != '\n') kept[count++] = lines[i];
            ++i;
            continue;
        }
        size_t end = i;
        while (end < lines.size() && isBlank(lines[end])) ++end;
        const bool endsLine = end == lines.size() || lines[end] == '\r' || lines[end] == '\n';
        for (; i < end; ++i) {
            if (lines[i] == '\t' && !endsLine) kept[count++] = lines[i];
        }
    }
    digits.setLength(count);
    return base64Decode(digits, der) == 0 ? 0 : 2;
}

int decodeBetween(std::string_view text, std::string_view opening, std::string_view closing, ByteString& der) {
    const size_t start = text.find(opening);
    if (start == std::string_view::npos) return 3;
    text.remove_prefix(start + opening.size());
    const size_t end = text.find(closing);
    if (end == std::string_view::npos) return 4;
    return decodeLines(text.substr(0, end), der);
}

}  // namespace

ByteString pemEncode(PemKind kind, ByteView der) {
    const std::string_view label = labelOf(kind);
    const std::string head = label.empty() ? "" : boundary("BEGIN", label).append(kLineBreak);
    const std::string foot = label.empty() ? "" : std::string(kLineBreak) + boundary("END", label);
    const ByteString digits = base64Encode(der);

    ByteString pem;
    pem.reserve(head.size() + digits.size() + digits.size() / kLineLength * kLineBreak.size() + foot.size());
    pem += head;
    for (size_t offset = 0; offset < digits.size(); offset += kLineLength) {
        if (offset > 0) pem += kLineBreak;
        pem += digits.view().sub(offset, kLineLength);
    }
    pem += foot;
    return pem;
}

int pemDecode(PemKind kind, ByteView pem, ByteString& der) {
    const std::string_view label = labelOf(kind);
    if (label.empty()) return decodeLines(pem, der);
    return decodeBetween(pem.text(), boundary("BEGIN", label), boundary("END", label), der);
}

// label = [ labelchar *( ["-" / SP] labelchar ) ], labelchar = %x21-2C / %x2E-7E  (RFC 7468, 3)
bool isLabel(std::string_view label) {
    const auto isLabelChar = [](char c) { return c >= 0x21 && c <= 0x7E && c != '-'; };
    for (size_t i = 0; i < label.size(); ++i) {
        if (isLabelChar(label[i])) continue;
        const bool joins = (label[i] == '-' || label[i] == ' ') && i > 0 && isLabelChar(label[i - 1]);
        if (!joins || i + 1 == label.size() || !isLabelChar(label[i + 1])) return false;
    }
    return true;
}

// A block is a BEGIN line and the END line of the same label (RFC 7468, 2): dashes alone, a BEGIN without its END,
// or an END of another label make none.
int pemDecodeAny(ByteView pem, ByteString& der) {
    const std::string_view text = pem.text();
    if (text.find(kDashes) == std::string_view::npos) return decodeLines(pem, der);
    const std::string opening = std::string(kDashes).append("BEGIN ");
    const size_t start = text.find(opening);
    if (start == std::string_view::npos) return 3;
    const std::string_view rest = text.substr(start + opening.size());
    const size_t labelEnd = rest.find(kDashes);
    if (labelEnd == std::string_view::npos || !isLabel(rest.substr(0, labelEnd))) return 3;
    const std::string_view label = rest.substr(0, labelEnd);
    return decodeBetween(text.substr(start), boundary("BEGIN", label), boundary("END", label), der);
}

}  // namespace Halyard
