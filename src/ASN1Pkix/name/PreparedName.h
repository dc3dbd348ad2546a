#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "ASN1Pkix/name/RRDNSequence.h"
#include "ASN1Pkix/name/RdnReader.h"

namespace Halyard {

/// A Name made ready, once, for the one comparison that every check of names makes: RFC 5280, 7.1, with the values
/// of strings prepared as RFC 4518 has it (string type, case and insignificant spaces do not count) and any other
/// value taken by its DER. Whoever compares a name with many others prepares each of them once and keeps this.
///
/// Results are those of UDNSettings: 0 for a match, kCountMismatch and kRdnMismatch for "no"; any other says that a
/// name is malformed or holds a value that cannot be prepared, which no check may take for "no".
class PreparedName {
public:
    /// What can be wrong with an RDN, in the order in which a reader meets it.
    enum class Fault : u8 { None, Rdn, EmptyRdn, Attribute, Type, Value, Text };

    PreparedName() = default;
    explicit PreparedName(const RRDNSequence& name);

    int count() const { return static_cast<int>(m_rdns.size()); }

    /// Whether the RDNs of the two names pair off, in any order; faults of this name come first.
    int compare(const PreparedName& other) const;
    /// Whether this name starts with the RDNs of `base`, in their order (RFC 5280, 4.2.1.10); faults of the base come
    /// first.
    int startsWith(const PreparedName& base) const;

    /// Whether this name holds the RDNs of `base`, each as often, wherever they stand: whether, RDN order aside as
    /// compare() has it, this is a name that starts with `base`. Faults of the base come first.
    int holds(const PreparedName& base) const;

    /// Equal exactly when compare() gives 0: for an index of names.
    const std::string& key() const { return m_key; }

    /// The result that a fault gives, for the first name of a comparison or the second.
    static int codeOf(Fault fault, bool isFirst);

private:
    struct Attribute {
        std::string type;
        /// 0: a string, by its prepared text; 1: another value, by its DER; 2: a string that cannot be prepared, by
        /// its DER, so that it matches only itself.
        u8 kind = 0;
        std::u32string text;
        std::string encoding;

        auto operator<=>(const Attribute&) const = default;  // NOLINT(modernize-use-nullptr): a false alarm
    };
    struct Rdn {
        /// The whole RDN when it is malformed: then it matches only itself.
        std::string malformed;
        std::vector<Attribute> attributes;  ///< sorted
        Fault fault = Fault::None;

        /// The attribute types, in order, each written as a part of a key.
        std::string types;

        auto key() const { return std::tie(malformed, attributes); }
        bool sameTypes(const Rdn& other) const;
    };

    static Rdn prepareRdn(RdnReader& reader, ByteView der);
    /// 0 when the RDNs match; `first` is the one whose faults come first.
    static int matchRdn(const Rdn& first, const Rdn& second);
    /// The fault met first in the name, or None.
    Fault firstFault() const;
    /// For a base RDN that this name does not hold: 0 when no RDN of this name can be it, or the code of the fault
    /// that leaves it open.
    int mayHold(const Rdn& rdn) const;

    std::vector<Rdn> m_rdns;                 ///< in the order of the name
    std::vector<u32> m_sorted;               ///< the positions of m_rdns, by their keys
    std::vector<std::string> m_types;        ///< Rdn::types of every RDN, sorted
    std::vector<std::string> m_faultyTypes;  ///< Rdn::types of the RDNs with a value that cannot be prepared, sorted
    bool m_hasMalformed = false;
    /// The RDNs by their keys, written out so that two names match, RDN order aside, exactly when these are equal.
    std::string m_key;
};

}  // namespace Halyard
