#pragma once

#include <vector>

#include "ASN1Pkix/name/RRDNSequence.h"

namespace Halyard {

/// Parses, prints and compares distinguished names. Every function returns 0 for success or a match.
///
/// The text form is "cn=Kim+ou=Sales,o=Acme,c=KR" in CP949: the most specific RDN comes first, and nothing is escaped
/// or quoted. "s" is the state and "st" the street.
class UDNSettings {
public:
    /// The two results of CompareByRDN and CompareBySubtree that say "no". Any other says that a name is malformed,
    /// which a check against excluded subtrees must not take for "outside".
    enum Mismatch : int { kCountMismatch = 1, kRdnMismatch = 16 };

    /// Reads a text of up to 256 octets; an empty one is the empty name. A value runs to the last ',' or '+' before
    /// the next '='. A keyword outside the usual ones must be an object identifier.
    ///
    /// `name` is left empty on failure: 1 text too long, 2 keyword too long, 3 unknown keyword or no separator, 4 not
    /// an IA5String, 6 not a PrintableString, 10 not CP949, 15 no '='.
    static int Str2RDN(ByteView dnText, RRDNSequence& name);

    /// Characters that CP949 lacks, and every NUL of a value, at its end as inside it, print as '?': so the text is no
    /// proof of identity, but no name prints as another that has no such character.
    ///
    /// Fails with 1 to 5 for a malformed RDN, attribute, type or value, 10 for a UniversalString, 17 for a BMPString of
    /// odd length and 21 for another type of value; `dnText` then holds the attributes before that one.
    static int RDN2Str(const RRDNSequence& name, ByteString& dnText);

    /// Whether the RDNs of two names pair off, in any order, by the one comparison of names (PreparedName): RFC 5280,
    /// 7.1 with strings prepared as RFC 4518 has it, whatever their string type, case or spaces, and other values by
    /// their DER. A value with a NUL is one that cannot be prepared. A malformed RDN matches only its own bytes; when
    /// the names differ, a fault in one of them is an error (2 to 5, 12 and 14 in `first`, 7 to 10, 13 and 15 in
    /// `second`), never a mismatch. Callers that compare one name with many keep a PreparedName of each.
    static int CompareByRDN(const RRDNSequence& first, const RRDNSequence& second);
    /// Whether `name` starts with the RDNs of `base`, in their order (RFC 5280, 4.2.1.10), by the same comparison; the
    /// faults of `base` come first. A value that cannot be prepared is an error only where both RDNs hold its type.
    static int CompareBySubtree(const RRDNSequence& name, const RRDNSequence& base);

    /// Whether the components of two texts pair off, in any order. Blanks do not count, nor does case in a value of
    /// PrintableString characters; '+' has no meaning here. 1 when they differ or one is empty, 2 for a keyword that
    /// is too long, 3 and 4 for an unknown one in the first and in the second text.
    static int CompareByName(ByteView dnText1, ByteView dnText2);

    /// The DER of every value of an attribute type, those of multi-valued RDNs included; the views point into `name`.
    /// Fails with 1 to 4 at an RDN that is malformed, empty, or has a malformed attribute or type.
    static int IncludeAttributes(ByteView oid, const RRDNSequence& name, std::vector<ByteView>& values);
};

}  // namespace Halyard
