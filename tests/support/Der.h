#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "support/Bytes.h"

// Hand-made encodings, independent of the library's codec.

namespace Halyard::test {

/// One element with a definite length: tlv(0x30, {tlv(0x02, {hex("05")}), tlv(0x0C, {"text"})}).
ByteString tlv(u8 tag, std::initializer_list<ByteView> parts = {});
/// The same with an indefinite length and the end-of-contents mark.
ByteString indefiniteTlv(u8 tag, std::initializer_list<ByteView> parts = {});
/// A whole OBJECT IDENTIFIER element: derOid("2.5.4.3").
ByteString derOid(std::string_view dotted);
/// A whole INTEGER element.
ByteString derInteger(u64 value);

/// What follows the tag and the definite length of the element at the start of `der`.
ByteString derContents(ByteView der);
/// The whole elements inside a constructed one.
std::vector<ByteString> derChildren(ByteView der);
/// The element reached by a child's index at each level: derAt(certificate, {0, 1}) is the serial number.
ByteString derAt(ByteView der, std::initializer_list<size_t> path);
/// `der` with `replacement` (any number of elements) in place of the element at `path`, and the lengths mended.
ByteString derReplace(ByteView der, std::initializer_list<size_t> path, ByteView replacement);

/// Calls `check` with every proper prefix, the empty one included. Each lies in an allocation of exactly its size, so
/// that AddressSanitizer sees a read past the end.
void forEachTruncation(ByteView bytes, const std::function<void(ByteView)>& check);

}  // namespace Halyard::test
