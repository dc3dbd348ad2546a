#pragma once

#include <string>
#include <string_view>

#include "ASN1/Tag.h"

/// The vocabulary that the parsing, printing and comparing of distinguished names share.
namespace Halyard::dn {

struct Keyword {
    std::string_view name;
    std::string_view oid;
    Tag valueType;  ///< what a parsed value is encoded as
};

/// The keyword of this name in any case, or null.
const Keyword* findKeyword(std::string_view name);
/// The name under which an attribute type is printed: its keyword, or else the identifier itself.
std::string_view typeName(std::string_view oid);

/// Drops blanks and tabs at both ends and turns each run of them between words into one blank. A character is
/// `unitSize` octets, the high one first.
std::string CollapseBlanks(std::string_view text, size_t unitSize = 1);

}  // namespace Halyard::dn
