#pragma once

#include <optional>

#include "ASN1Pkix/name/PreparedName.h"
#include "ASN1Pkix/name/RRDNSequence.h"

namespace Halyard {

/// What placing asks of a name of a form other than directoryName itself: whether it can be placed at all (no control
/// character, a mailbox's one '@', a URI's host) and where its parts stand in its value. A comparison then reads no
/// more than the subtree's base.
struct NameParts {
    bool isPlaceable = false;
    size_t localLength = 0;  ///< of a mailbox
    size_t hostStart = 0;
    size_t hostLength = 0;
};

/// A name in one of the forms that name constraints restrict, or the base of a subtree (RFC 3280, 4.2.1.11).
struct ConstrainedName {
    /// A name that cannot be placed satisfies no constraint of its form, be it a permission or an exclusion.
    enum class Place { Within, Outside, Unknown };

    /// Where the RDNs of a directory name may stand. RFC 5280, 4.2.1.10 places a name by the RDNs that it starts
    /// with; but two names are the same whatever the order of their RDNs, so an excluded subtree must also hold the
    /// names that are a name of it written in another order.
    enum class Order : bool { AsWritten, Any };

    /// Both must be of one form. Directory names are compared as every other name is (PreparedName): a subtree holds
    /// every spelling of its names (RFC 5280, 7.1), and a name that cannot be compared is Unknown.
    Place placeIn(const ConstrainedName& subtree, Order order = Order::AsWritten) const;
    /// Whether the value has the length of an IPv4 or IPv6 address with its mask.
    bool isAddressRange() const;
    /// For messages.
    ByteString text() const;

    unsigned form = 0;  ///< an alternative of RGeneralName
    ByteString value;   ///< the text, or the octets of an iPAddress
    RRDNSequence directoryName;

    /// The octets that a comparison with this as the base may read: those of the value, or of the directory name.
    size_t size() const;

    /// The directory name prepared, the first time it is compared and never again.
    const PreparedName& prepared() const;
    mutable std::optional<PreparedName> preparedName;  ///< kept by prepared()

    /// What placing asks of a name of another form itself, found the first time it is placed and kept.
    const NameParts& parts() const;
    mutable std::optional<NameParts> foundParts;  ///< kept by parts()
};

/// A name for a message: as much of its text as can be printed.
ByteString textOf(const RRDNSequence& name);

}  // namespace Halyard
