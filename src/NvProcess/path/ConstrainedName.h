#pragma once

#include <vector>

#include "ASN1Pkix/name/RRDNSequence.h"

namespace Halyard {

/// A name in one of the forms that name constraints restrict, or the base of a subtree (RFC 3280, 4.2.1.11).
struct ConstrainedName {
    /// A name that cannot be placed satisfies no constraint of its form, be it a permission or an exclusion.
    enum class Place { Within, Outside, Unknown };

    /// Both must be of one form.
    Place placeIn(const ConstrainedName& subtree) const;
    /// For messages.
    ByteString text() const;

    unsigned form = 0;  ///< an alternative of RGeneralName
    ByteString value;   ///< the text, or the octets of an iPAddress
    RRDNSequence directoryName;
};

/// Subtrees of any forms.
class GeneralSubtreeSet {
public:
    void add(ConstrainedName base) { m_bases.push_back(std::move(base)); }

    // Each gives a subtree to blame, or null when the name is acceptable.

    /// As permitted subtrees: the name must lie within one of its form, if there are any.
    const ConstrainedName* findUnmet(const ConstrainedName& name) const;
    /// As excluded subtrees: the name must lie outside all of its form.
    const ConstrainedName* findExcluding(const ConstrainedName& name) const;

    bool constrains(unsigned form) const;

private:
    std::vector<ConstrainedName> m_bases;
};

}  // namespace Halyard
