/*
 * Reduces a distinguished name once to sorted, comparable records and then answers questions of
 * equality, prefix and containment from them. The constructor lets prepareRdn() fill m_rdns, then
 * derives the sorted index, the type lists and m_key. compare() works on m_key, startsWith() on
 * the RDNs in name order, and holds() on the sorted index. Faults do not stop construction: they
 * stay with their RDN and become result codes where equal keys do not settle the question.
 */
#include "ASN1Pkix/name/PreparedName.h"

#include <algorithm>
#include <numeric>

#include "ASN1/ASN1Object.h"
#include "ASN1Pkix/name/StringPrep.h"
#include "ASN1Pkix/name/UDNSettings.h"

namespace Halyard {
namespace {

using Fault = PreparedName::Fault;

// The kind takes part in sorting and in the key, so a prepared string never equals a value kept by
// its encoding.
constexpr u8 kString = 0;
constexpr u8 kEncoding = 1;
constexpr u8 kUnprepared = 2;

/// A fault of the RDN itself, which makes it match only its own bytes.
bool isMalformed(Fault fault) {
    return fault != Fault::None && fault != Fault::Text;
}

/// Appends a length and then the octets, so that no two sequences of parts write the same key.
void appendPart(std::string& key, std::string_view part) {
    // Without lengths, "ab" with "c" and "a" with "bc" would both write "abc". The length is in
    // the machine's own byte order, so a key is for use in memory, not for exchange.
    const auto size = static_cast<u32>(part.size());
    key.append(reinterpret_cast<const char*>(&size), sizeof size);
    key.append(part);
}

}  // namespace

PreparedName::PreparedName(const RRDNSequence& name) {
    RdnReader reader;
    m_rdns.reserve(static_cast<size_t>(name.count()));
    for (const ByteView der : name) m_rdns.push_back(prepareRdn(reader, der));

    // Positions are sorted and not the RDNs, because startsWith() needs m_rdns in the order of the
    // name.
    std::vector<u32>& order = m_sorted;
    order.resize(m_rdns.size());
    std::iota(order.begin(), order.end(), 0);
    std::ranges::sort(order, [&](u32 a, u32 b) { return m_rdns[a].key() < m_rdns[b].key(); });
    for (Rdn& rdn : m_rdns) {
        // The attributes are already sorted here, so RDNs with the same types get the same string
        // however they were encoded. A malformed RDN has no attributes and adds an empty string.
        for (const Attribute& attribute : rdn.attributes) appendPart(rdn.types, attribute.type);
        m_types.push_back(rdn.types);
        if (isMalformed(rdn.fault)) m_hasMalformed = true;
        if (rdn.fault == Fault::Text) m_faultyTypes.push_back(rdn.types);
    }
    std::ranges::sort(m_types);
    std::ranges::sort(m_faultyTypes);
    for (const u32 index : order) {
        const Rdn& rdn = m_rdns[index];
        // Walking in key order makes the order of the RDNs irrelevant. The marks keep the
        // grouping: one RDN with two attributes has a single 'R' and 'E', two RDNs with one
        // attribute have two of each.
        m_key += static_cast<char>(rdn.malformed.empty() ? 'R' : 'M');
        appendPart(m_key, rdn.malformed);
        for (const Attribute& attribute : rdn.attributes) {
            m_key += static_cast<char>('0' + attribute.kind);
            appendPart(m_key, attribute.type);
            appendPart(m_key, std::string_view(reinterpret_cast<const char*>(attribute.text.data()),
                                               attribute.text.size() * sizeof(char32_t)));
            appendPart(m_key, attribute.encoding);
        }
        m_key += 'E';
    }
}

PreparedName::Rdn PreparedName::prepareRdn(RdnReader& reader, ByteView der) {
    Rdn rdn;
    const auto malformed = [&](Fault fault) {
        // Attributes read so far are dropped in favour of a copy of the whole encoding, and a Text
        // fault noted earlier gives way to this one.
        rdn.attributes.clear();
        rdn.malformed = der.text();
        rdn.fault = fault;
        return rdn;
    };
    if (!reader.open(der)) return malformed(Fault::Rdn);
    if (reader.count() == 0) return malformed(Fault::EmptyRdn);
    rdn.attributes.reserve(static_cast<size_t>(reader.count()));
    for (int i = 0; i < reader.count(); ++i) {
        if (const RdnReader::Fault fault = reader.select(i); fault != RdnReader::Fault::None) {
            return malformed(fault == RdnReader::Fault::Attribute ? Fault::Attribute : Fault::Type);
        }
        Attribute& attribute = rdn.attributes.emplace_back();
        attribute.type = reader.type().text();
        const ByteView encoded = reader.value();
        ASN1Object value;
        if (value.fromASN1Object(encoded, Copy::No) != 0) return malformed(Fault::Value);
        if (!dn::isPreparedString(value.m_ucPrimitiveTag)) {
            attribute.kind = kEncoding;
            attribute.encoding = encoded.text();
            continue;
        }
        std::optional<std::u32string> text;
        // A constructed string is not prepared at all; it ends up as kUnprepared, like one that
        // prepare() refuses.
        if (!value.m_ucConstructed) text = dn::prepare(value.m_ucPrimitiveTag, value.getValue());
        if (text) {
            attribute.kind = kString;
            attribute.text = std::move(*text);
        } else {
            attribute.kind = kUnprepared;
            attribute.encoding = encoded.text();
            // The RDN keeps its attributes, so it can still equal another with the same bytes, and
            // its types can still rule out a match.
            if (rdn.fault == Fault::None) rdn.fault = Fault::Text;
        }
    }
    std::ranges::sort(rdn.attributes);
    return rdn;
}

bool PreparedName::Rdn::sameTypes(const Rdn& other) const {
    // Position by position is enough, since `type` is the first member that the sort compares:
    // equal sets of types line up whatever the values are.
    const auto typeOf = [](const Attribute& attribute) -> const std::string& { return attribute.type; };
    return std::ranges::equal(attributes, other.attributes, {}, typeOf, typeOf);
}

int PreparedName::codeOf(Fault fault, bool isFirst) {
    struct Codes {
        int rdn, emptyRdn, attribute, type, value, text;
    };
    // Two sets tell the caller which name is at fault: a bad type gives 5 for the first and 10 for
    // the second. New codes must differ from 0 and from both mismatch results, which mean a plain
    // answer.
    constexpr Codes kFirst{.rdn = 2, .emptyRdn = 3, .attribute = 4, .type = 5, .value = 12, .text = 14};
    constexpr Codes kSecond{.rdn = 7, .emptyRdn = 8, .attribute = 9, .type = 10, .value = 13, .text = 15};
    const Codes& codes = isFirst ? kFirst : kSecond;
    switch (fault) {
        case Fault::None: return 0;
        case Fault::Rdn: return codes.rdn;
        case Fault::EmptyRdn: return codes.emptyRdn;
        case Fault::Attribute: return codes.attribute;
        case Fault::Type: return codes.type;
        case Fault::Value: return codes.value;
        case Fault::Text: return codes.text;
    }
    return codes.rdn;
}

// A value that cannot be prepared refuses only a match that it might have made: it counts where the types agree.
int PreparedName::matchRdn(const Rdn& first, const Rdn& second) {
    // Equality goes before the faults, so that a malformed RDN still matches its own bytes.
    if (first.key() == second.key()) return 0;
    if (isMalformed(first.fault)) return codeOf(first.fault, true);
    if (isMalformed(second.fault)) return codeOf(second.fault, false);
    // An unpreparable cn against an ou is a plain mismatch; against another cn it gives 14 when it
    // is in `first` and 15 when it is in `second`.
    if (!first.sameTypes(second)) return UDNSettings::kRdnMismatch;
    if (first.fault != Fault::None) return codeOf(first.fault, true);
    if (second.fault != Fault::None) return codeOf(second.fault, false);
    return UDNSettings::kRdnMismatch;
}

PreparedName::Fault PreparedName::firstFault() const {
    for (const Rdn& rdn : m_rdns) {
        if (rdn.fault != Fault::None) return rdn.fault;
    }
    return Fault::None;
}

int PreparedName::compare(const PreparedName& other) const {
    // Differing counts are a certain "no" whatever the values hold, so they are tested before any
    // fault.
    if (count() != other.count()) return UDNSettings::kCountMismatch;
    if (m_key == other.m_key) return 0;
    // Once the keys differ, a fault in either name is reported without regard to types, which
    // matchRdn() weighs first.
    if (const Fault fault = firstFault(); fault != Fault::None) return codeOf(fault, true);
    if (const Fault fault = other.firstFault(); fault != Fault::None) return codeOf(fault, false);
    return UDNSettings::kRdnMismatch;
}

int PreparedName::mayHold(const Rdn& rdn) const {
    if (isMalformed(rdn.fault)) return codeOf(rdn.fault, true);
    // A malformed RDN has no types to rule it out, so it might be the one sought. Whatever its own
    // fault was, the code is that of Fault::Rdn for the second name, 7.
    if (m_hasMalformed) return codeOf(Fault::Rdn, false);
    if (rdn.fault != Fault::None && std::ranges::binary_search(m_types, rdn.types)) return codeOf(rdn.fault, true);
    return std::ranges::binary_search(m_faultyTypes, rdn.types) ? codeOf(Fault::Text, false) : 0;
}

// Each RDN of the base, counted with its equals, against as many equal RDNs of this name, found by their keys: the
// work grows with the base, and only by the logarithm with this name.
int PreparedName::holds(const PreparedName& base) const {
    if (count() < base.count()) return UDNSettings::kCountMismatch;
    // equal_range() calls the comparison with its arguments in both orders, hence two overloads.
    // The 0 passed as the value only selects the overload by its type; the RDN sought is `wanted`.
    struct ByKey {
        const std::vector<Rdn>& rdns;
        const Rdn& wanted;
        bool operator()(u32 index, int /*wanted*/) const { return rdns[index].key() < wanted.key(); }
        bool operator()(int /*wanted*/, u32 index) const { return wanted.key() < rdns[index].key(); }
    };
    int open = 0;
    const std::vector<u32>& wanted = base.m_sorted;
    for (size_t first = 0; first < wanted.size();) {
        const Rdn& rdn = base.m_rdns[wanted[first]];
        // Equal keys are neighbours in the sorted index, so the run length is how often the RDN is
        // needed: if the base has ou=x twice, a single one here is too few.
        size_t end = first + 1;
        while (end < wanted.size() && base.m_rdns[wanted[end]].key() == rdn.key()) ++end;
        const auto [low, high] = std::equal_range(m_sorted.begin(), m_sorted.end(), 0, ByKey{m_rdns, rdn});
        if (static_cast<size_t>(high - low) < end - first) {
            const int code = mayHold(rdn);
            // A certain "no" outweighs an open question, so a fault code is only remembered while
            // the remaining RDNs are checked. The one returned is the first in key order.
            if (code == 0) return UDNSettings::kRdnMismatch;
            if (open == 0) open = code;
        }
        first = end;
    }
    return open;
}

int PreparedName::startsWith(const PreparedName& base) const {
    // This test also keeps the index into m_rdns below within range. An empty base passes it and
    // matches every name.
    if (count() < base.count()) return UDNSettings::kCountMismatch;
    for (int i = 0; i < base.count(); ++i) {
        if (const int result = matchRdn(base.m_rdns[i], m_rdns[i])) return result;
    }
    return 0;
}

}  // namespace Halyard
