/*
 * Holds a name against the stored bases of its own form: as permitted subtrees, where one match is
 * enough, or as excluded ones, where one match condemns. Each comparison is charged to the budget
 * first.
 */
#include "NvProcess/path/GeneralSubtreeSet.h"

#include <algorithm>

namespace Halyard {

using Place = ConstrainedName::Place;

namespace {

// Without a budget nothing is counted. A base of 40 octets costs 2: 1 + (40 - 1) / 32.
bool spend(ComparisonBudget* budget, const ConstrainedName& base) {
    return !budget || budget->spend(base.size());
}

}  // namespace

const ConstrainedName* GeneralSubtreeSet::findUnmet(const ConstrainedName& name, ComparisonBudget* budget) const {
    const ConstrainedName* firstUnmet = nullptr;
    for (const ConstrainedName& base : m_bases) {
        if (base.form != name.form) continue;
        if (!spend(budget, base)) return &base;
        const Place place = name.placeIn(base);
        // Only Outside lets the search go on; Unknown blames this base at once.
        if (place != Place::Outside) return place == Place::Within ? nullptr : &base;
        if (!firstUnmet) firstUnmet = &base;
    }
    return firstUnmet;
}

const ConstrainedName* GeneralSubtreeSet::findExcluding(const ConstrainedName& name, ComparisonBudget* budget) const {
    for (const ConstrainedName& base : m_bases) {
        if (base.form != name.form) continue;
        if (!spend(budget, base) || name.placeIn(base, ConstrainedName::Order::Any) != Place::Outside) return &base;
    }
    return nullptr;
}

bool GeneralSubtreeSet::constrains(unsigned form) const {
    return std::any_of(m_bases.begin(), m_bases.end(), [&](const ConstrainedName& base) { return base.form == form; });
}

}  // namespace Halyard
