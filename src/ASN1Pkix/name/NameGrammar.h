#pragma once

#include "Platform/ByteView.h"

/// The shape of a distinguished name, checked once where a name is decoded so that no reader meets another.
namespace Halyard::dn {

/// Whether `rdn` is one RelativeDistinguishedName: a SET OF one or more AttributeTypeAndValue, each a SEQUENCE of an
/// OBJECT IDENTIFIER and one value, and nothing else (RFC 5280, 4.1.2.4).
bool isRdn(ByteView rdn);

/// Whether `content` is the content of a Name: RelativeDistinguishedNames and nothing else.
bool isNameContent(ByteView content);

/// Whether `der` starts with a directoryName: a constructed [4] that holds exactly one Name (RFC 5280, 4.2.1.6).
bool isDirectoryName(ByteView der);

}  // namespace Halyard::dn
