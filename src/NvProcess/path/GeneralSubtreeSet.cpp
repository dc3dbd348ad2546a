#include "NvProcess/path/GeneralSubtreeSet.h"

#include <algorithm>

namespace Halyard {

using Place = ConstrainedName::Place;

const ConstrainedName* GeneralSubtreeSet::findUnmet(const ConstrainedName& name) const {
    const ConstrainedName* firstUnmet = nullptr;
    for (const ConstrainedName& base : m_bases) {
        if (base.form != name.form) continue;
        const Place place = name.placeIn(base);
        if (place != Place::Outside) return place == Place::Within ? nullptr : &base;
        if (!firstUnmet) firstUnmet = &base;
    }
    return firstUnmet;
}

const ConstrainedName* GeneralSubtreeSet::findExcluding(const ConstrainedName& name) const {
    for (const ConstrainedName& base : m_bases) {
        if (base.form == name.form && name.placeIn(base, ConstrainedName::Matching::Prepared) != Place::Outside) {
            return &base;
        }
    }
    return nullptr;
}

bool GeneralSubtreeSet::constrains(unsigned form) const {
    return std::any_of(m_bases.begin(), m_bases.end(), [&](const ConstrainedName& base) { return base.form == form; });
}

}  // namespace Halyard
