#pragma once

#include <span>

#include "Platform/ByteView.h"

namespace Halyard {

/// A row of a table that gives object identifiers their display names.
struct OidName {
    std::string_view oid;
    const char* name;
};

/// The name of `oid`, or `otherwise` when the table lacks it.
inline ByteView nameOf(ByteView oid, std::span<const OidName> table, ByteView otherwise) {
    for (const OidName& row : table) {
        if (row.oid == oid.text()) return row.name;
    }
    return otherwise;
}

}  // namespace Halyard
