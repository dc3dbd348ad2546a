#pragma once

#include "ASN1Pkix/name/RRDNSequence.h"

namespace Halyard {

/// A name in one of the forms that name constraints restrict, or the base of a subtree (RFC 3280, 4.2.1.11).
struct ConstrainedName {
    /// A name that cannot be placed satisfies no constraint of its form, be it a permission or an exclusion.
    enum class Place { Within, Outside, Unknown };

    /// How directory names are compared. An excluded subtree holds every spelling of its names (RFC 5280, 7.1); a
    /// permitted one only those of the strict comparison, whose doubts fall on the side of refusal.
    enum class Matching : bool { Strict, Prepared };

    /// Both must be of one form.
    Place placeIn(const ConstrainedName& subtree, Matching matching = Matching::Strict) const;
    /// Whether the value has the length of an IPv4 or IPv6 address with its mask.
    bool isAddressRange() const;
    /// For messages.
    ByteString text() const;

    unsigned form = 0;  ///< an alternative of RGeneralName
    ByteString value;   ///< the text, or the octets of an iPAddress
    RRDNSequence directoryName;
};

/// A name for a message: as much of its text as can be printed.
ByteString textOf(const RRDNSequence& name);

}  // namespace Halyard
