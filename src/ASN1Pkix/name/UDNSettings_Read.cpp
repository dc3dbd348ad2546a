// Reading decoded names: printing them, and looking up attributes.

#include <algorithm>

#include "ASN1/ASN1UTF8String.h"
#include "ASN1Pkix/name/NameText.h"
#include "ASN1Pkix/name/RdnReader.h"
#include "ASN1Pkix/name/UDNSettings.h"
#include "Util/UUnicode.h"

namespace Halyard {
namespace {

using Fault = RdnReader::Fault;

constexpr size_t kUsualTextSize = 128;

bool isAscii(ByteView text) {
    return std::ranges::all_of(text, [](u8 octet) { return octet < 0x80; });
}

/// Points `text` at the value in CP949: at its content where that will do, else at `converted`. Returns 0 or the
/// result of RDN2Str.
int readValue(ByteView der, ByteView& text, ByteString& converted) {
    ASN1Object value;
    if (value.fromASN1Object(der, Copy::No) != 0) return 5;
    text = value.getValue();

    const Tag type = value.m_ucPrimitiveTag;
    if (type == Tag::PrintableString || type == Tag::T61String || type == Tag::Ia5String) return 0;
    if (type == Tag::Utf8String) {
        if (isAscii(text)) return 0;
        ASN1UTF8String utf8;
        utf8.borrowValue(text);
        converted = UUnicode::Unicode2KSC(utf8.getUnicode());
    } else if (type == Tag::BmpString) {
        ByteString ucs2(text);
        if (UUnicode::swapBytes(ucs2.data(), ucs2.size()) != 0) return 17;
        converted = UUnicode::Unicode2KSC(ucs2);
    } else {
        return type == Tag::UniversalString ? 10 : 21;
    }
    text = converted;
    return 0;
}

/// A NUL would end the name early for whoever reads it as C text, and let "bank\0.evil" pass for "bank"; one that
/// was dropped from the end would let "bank\0" pass for it too. Every one shows, wherever it stands.
void appendWithoutNuls(std::string& text, ByteView value) {
    text += value.text();
    std::replace(text.end() - static_cast<std::ptrdiff_t>(value.size()), text.end(), '\0', '?');
}

int print(const RRDNSequence& name, std::string& text) {
    RdnReader rdn;
    ByteString converted;
    for (int i = name.count() - 1; i >= 0; --i) {
        if (!rdn.open(name[i])) return 1;
        for (int j = 0; j < rdn.count(); ++j) {
            if (const Fault fault = rdn.select(j); fault != Fault::None) return fault == Fault::Attribute ? 2 : 3;
            ByteView value;
            if (const int result = readValue(rdn.value(), value, converted)) return result;
            if (!text.empty()) text += j == 0 ? ',' : '+';
            text += dn::typeName(rdn.type().text());
            text += '=';
            appendWithoutNuls(text, value);
        }
    }
    return 0;
}

}  // namespace

int UDNSettings::RDN2Str(const RRDNSequence& name, ByteString& dnText) {
    std::string text;
    text.reserve(kUsualTextSize);
    const int result = print(name, text);
    dnText = text;
    return result;
}

int UDNSettings::IncludeAttributes(ByteView oid, const RRDNSequence& name, std::vector<ByteView>& values) {
    values.clear();
    RdnReader rdn;
    for (const ByteView element : name) {
        if (!rdn.open(element)) return 1;
        if (rdn.count() == 0) return 2;
        for (int i = 0; i < rdn.count(); ++i) {
            if (const Fault fault = rdn.select(i); fault != Fault::None) return fault == Fault::Attribute ? 3 : 4;
            if (rdn.type() == oid) values.push_back(rdn.value());
        }
    }
    return 0;
}

}  // namespace Halyard
