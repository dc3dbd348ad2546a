#pragma once

#include <vector>

#include "NvProcess/path/ConstrainedName.h"

namespace Halyard {

/// How many comparisons of a name with a subtree one path may make: any CA under a trusted root may add subtrees, and
/// their count times that of the names would otherwise set the time. A comparison reads at most the subtree's base,
/// so one with a base of up to kOctetsPerComparison octets counts once, and a larger base once more for each further
/// kOctetsPerComparison octets: long bases make no more work than short ones would. Past it, the path fails as if a
/// constraint had.
class ComparisonBudget {
public:
    static constexpr u64 kPerPath = u64{1} << 20;
    static constexpr u64 kOctetsPerComparison = 32;

    /// Takes the comparisons that a base of `octets` octets counts for; false once there are not as many left.
    bool spend(size_t octets = 0) {
        const u64 cost = 1 + (octets > 0 ? (octets - 1) / kOctetsPerComparison : 0);
        if (cost > m_left) {
            m_left = 0;
            return false;
        }
        m_left -= cost;
        return true;
    }
    bool isSpent() const { return m_left == 0; }

private:
    u64 m_left = kPerPath;
};

/// Subtrees of any forms.
class GeneralSubtreeSet {
public:
    void add(ConstrainedName base) { m_bases.push_back(std::move(base)); }

    // Each gives a subtree to blame, or null when the name is acceptable; a budget that runs out blames the subtree at
    // hand.

    /// As permitted subtrees: the name must lie within one of its form, if there are any.
    const ConstrainedName* findUnmet(const ConstrainedName& name, ComparisonBudget* budget = nullptr) const;
    /// As excluded subtrees: the name must lie outside all of its form, however a directory name is spelled.
    const ConstrainedName* findExcluding(const ConstrainedName& name, ComparisonBudget* budget = nullptr) const;

    bool constrains(unsigned form) const;

private:
    std::vector<ConstrainedName> m_bases;
};

}  // namespace Halyard
