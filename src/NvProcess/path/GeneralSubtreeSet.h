#pragma once

#include <vector>

#include "NvProcess/path/ConstrainedName.h"

namespace Halyard {

/// Subtrees of any forms.
class GeneralSubtreeSet {
public:
    void add(ConstrainedName base) { m_bases.push_back(std::move(base)); }

    // Each gives a subtree to blame, or null when the name is acceptable.

    /// As permitted subtrees: the name must lie within one of its form, if there are any.
    const ConstrainedName* findUnmet(const ConstrainedName& name) const;
    /// As excluded subtrees: the name must lie outside all of its form, however a directory name is spelled.
    const ConstrainedName* findExcluding(const ConstrainedName& name) const;

    bool constrains(unsigned form) const;

private:
    std::vector<ConstrainedName> m_bases;
};

}  // namespace Halyard
