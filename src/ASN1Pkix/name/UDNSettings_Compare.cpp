// Comparing decoded names. RDNs that are the same bytes match unread; the others are normalised, each once, and
// compared in sorted order, so that a name of very many RDNs does not cost their square.

#include <algorithm>

#include "ASN1Pkix/name/NameText.h"
#include "ASN1Pkix/name/RdnReader.h"
#include "ASN1Pkix/name/StringPrep.h"
#include "ASN1Pkix/name/UDNSettings.h"
#include "Util/Text.h"

namespace Halyard {
namespace {

constexpr size_t kBmpUnitSize = 2;

/// Two attributes match exactly when their keys are equal.
struct AttributeKey {
    std::string type;
    Tag stringType = Tag::None;  ///< None when `value` is an encoding
    std::string value;

    auto operator<=>(const AttributeKey&) const = default;  // NOLINT(modernize-use-nullptr): a false alarm
};

/// Sorted.
using RdnKey = std::vector<AttributeKey>;

/// The results for what can be wrong with a name, which tell which of the two it was.
struct FaultCodes {
    int rdn, emptyRdn, attribute, type, value, text;
};
constexpr FaultCodes kOuterFaults{.rdn = 2, .emptyRdn = 3, .attribute = 4, .type = 5, .value = 12, .text = 14};
constexpr FaultCodes kInnerFaults{.rdn = 7, .emptyRdn = 8, .attribute = 9, .type = 10, .value = 13, .text = 15};

/// Makes the keys of one name's RDNs. What is malformed is keyed by its bytes, and so matches only itself.
class Normaliser {
public:
    Normaliser(RdnReader& reader, const FaultCodes& codes) : m_reader(reader), m_codes(codes) {}

    RdnKey keyOf(ByteView rdn) {
        if (!m_reader.open(rdn)) return {malformed(m_codes.rdn, rdn)};
        if (m_reader.count() == 0) return {malformed(m_codes.emptyRdn, rdn)};
        RdnKey key;
        for (int i = 0; i < m_reader.count(); ++i) {
            if (const RdnReader::Fault fault = m_reader.select(i); fault != RdnReader::Fault::None) {
                return {malformed(fault == RdnReader::Fault::Attribute ? m_codes.attribute : m_codes.type, rdn)};
            }
            key.push_back(valueKey(m_reader.value()));
            key.back().type = m_reader.type().text();
        }
        std::ranges::sort(key);
        return key;
    }

    /// 0, or the code of the first fault met.
    int fault() const { return m_fault; }

private:
    /// Strings are compared as they are encoded: a conversion to CP949 would make all that it lacks equal.
    AttributeKey valueKey(ByteView der) {
        ASN1Object value;
        if (value.fromASN1Object(der, Copy::No) != 0) return malformed(m_codes.value, der);
        const Tag type = value.m_ucPrimitiveTag;
        const std::string_view text = value.getValue().text();
        switch (type) {
            case Tag::PrintableString: return {.stringType = type, .value = asciiLower(dn::CollapseBlanks(text))};
            case Tag::T61String:
            case Tag::Ia5String:
            case Tag::Utf8String: return {.stringType = type, .value = dn::CollapseBlanks(text)};
            case Tag::BmpString:
                if (text.size() % kBmpUnitSize != 0) return malformed(m_codes.text, der);
                return {.stringType = type, .value = dn::CollapseBlanks(text, kBmpUnitSize)};
            default: return {.value = std::string(der.text())};
        }
    }

    AttributeKey malformed(int code, ByteView der) {
        if (m_fault == 0) m_fault = code;
        return {.value = std::string(der.text())};
    }

    RdnReader& m_reader;
    const FaultCodes& m_codes;
    int m_fault = 0;
};

/// Whether the RDNs in the positions from `begin` up to `end` pair off, in any order.
int matchRdns(const RRDNSequence& outer, const RRDNSequence& inner, int begin, int end) {
    while (begin < end && outer[begin] == inner[begin]) ++begin;
    if (begin == end) return 0;

    RdnReader reader;
    Normaliser outerSide(reader, kOuterFaults);
    Normaliser innerSide(reader, kInnerFaults);
    std::vector<RdnKey> outerKeys;
    std::vector<RdnKey> innerKeys;
    for (int i = begin; i < end; ++i) {
        if (outer[i] == inner[i]) continue;
        outerKeys.push_back(outerSide.keyOf(outer[i]));
        innerKeys.push_back(innerSide.keyOf(inner[i]));
    }
    std::ranges::sort(outerKeys);
    std::ranges::sort(innerKeys);
    if (outerKeys == innerKeys) return 0;
    if (outerSide.fault() != 0) return outerSide.fault();
    return innerSide.fault() != 0 ? innerSide.fault() : UDNSettings::kRdnMismatch;
}

/// An attribute as a prepared comparison reads it: a string by its prepared text, any other value by its DER.
struct PreparedAttribute {
    struct Key {
        std::string type;
        bool isText = false;
        std::u32string text;
        std::string encoding;

        auto operator<=>(const Key&) const = default;  // NOLINT(modernize-use-nullptr): a false alarm
    };

    ByteView der;
    Key key;
};

/// The attributes of an RDN, sorted by type. 0 or the code of the fault.
int readAttributes(RdnReader& reader, ByteView rdn, const FaultCodes& codes, std::vector<PreparedAttribute>& out) {
    if (!reader.open(rdn)) return codes.rdn;
    if (reader.count() == 0) return codes.emptyRdn;
    for (int i = 0; i < reader.count(); ++i) {
        if (const RdnReader::Fault fault = reader.select(i); fault != RdnReader::Fault::None) {
            return fault == RdnReader::Fault::Attribute ? codes.attribute : codes.type;
        }
        out.push_back({.der = reader.value(), .key = {.type = std::string(reader.type().text())}});
    }
    std::ranges::sort(out, {}, [](const PreparedAttribute& attribute) { return attribute.key.type; });
    return 0;
}

/// Fills in the rest of the key. 0 or the code of the fault.
int prepareValue(PreparedAttribute& attribute, const FaultCodes& codes) {
    ASN1Object value;
    if (value.fromASN1Object(attribute.der, Copy::No) != 0) return codes.value;
    if (!dn::isPreparedString(value.m_ucPrimitiveTag)) {
        attribute.key.encoding = attribute.der.text();
        return 0;
    }
    std::optional<std::u32string> text;
    if (!value.m_ucConstructed) text = dn::prepare(value.m_ucPrimitiveTag, value.getValue());
    if (!text) return codes.text;
    attribute.key.isText = true;
    attribute.key.text = std::move(*text);
    return 0;
}

/// The sorted keys of attributes. 0 or the code of the fault.
int keysOf(std::vector<PreparedAttribute>& attributes, const FaultCodes& codes,
           std::vector<PreparedAttribute::Key>& keys) {
    for (PreparedAttribute& attribute : attributes) {
        if (const int result = prepareValue(attribute, codes)) return result;
        keys.push_back(std::move(attribute.key));
    }
    std::ranges::sort(keys);
    return 0;
}

/// Whether two RDNs hold the same attribute types with matching values. Values are prepared only when the types
/// agree, so that one which cannot be prepared refuses a match that it might have made, and nothing else.
int matchPreparedRdn(ByteView outerRdn, ByteView innerRdn) {
    if (outerRdn == innerRdn) return 0;
    RdnReader reader;
    std::vector<PreparedAttribute> outer;
    std::vector<PreparedAttribute> inner;
    if (const int result = readAttributes(reader, outerRdn, kOuterFaults, outer)) return result;
    if (const int result = readAttributes(reader, innerRdn, kInnerFaults, inner)) return result;
    const auto typeOf = [](const PreparedAttribute& attribute) -> const std::string& { return attribute.key.type; };
    if (!std::ranges::equal(outer, inner, {}, typeOf, typeOf)) return UDNSettings::kRdnMismatch;

    std::vector<PreparedAttribute::Key> outerKeys;
    std::vector<PreparedAttribute::Key> innerKeys;
    if (const int result = keysOf(outer, kOuterFaults, outerKeys)) return result;
    if (const int result = keysOf(inner, kInnerFaults, innerKeys)) return result;
    return outerKeys == innerKeys ? 0 : UDNSettings::kRdnMismatch;
}

}  // namespace

int UDNSettings::CompareByRDN(const RRDNSequence& first, const RRDNSequence& second) {
    return first.count() == second.count() ? matchRdns(first, second, 0, first.count()) : kCountMismatch;
}

int UDNSettings::CompareBySubtree(const RRDNSequence& name, const RRDNSequence& base) {
    if (name.count() < base.count()) return kCountMismatch;
    for (int i = 0; i < base.count(); ++i) {
        if (const int result = matchRdns(base, name, i, i + 1)) return result;
    }
    return 0;
}

int UDNSettings::CompareBySubtreePrepared(const RRDNSequence& name, const RRDNSequence& base) {
    if (name.count() < base.count()) return kCountMismatch;
    for (int i = 0; i < base.count(); ++i) {
        if (const int result = matchPreparedRdn(base[i], name[i])) return result;
    }
    return 0;
}

}  // namespace Halyard
