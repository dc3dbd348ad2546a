#pragma once

#include <string>

#include "Platform/ByteView.h"

namespace Halyard {

/// The string form of a Name for an LDAP base (RFC 4514, 2): the last RDN first, '+' between the values of one RDN,
/// each value in UTF-8 with the characters of 2.4 escaped, so that no value can add an RDN, join one, or lose a blank.
/// A value that is no string, or of a type without a name there, is written "#" and the hexadecimal of its DER.
/// False for a Name that cannot be read.
bool ldapDnOf(ByteView nameDer, std::string& dn);

}  // namespace Halyard
