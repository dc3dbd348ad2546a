#pragma once

#include <span>

#include "Util/ByteBuilder.h"

namespace Halyard {

inline constexpr char kLineEnd[] = "\r\n";

/// Collects a text for display, in linear time.
class DisplayText {
public:
    void add(std::initializer_list<ByteView> parts) {
        for (const ByteView part : parts) m_text += part;
    }
    /// Adds an entry of a list, after `separator` unless it is the first.
    void addEntry(std::initializer_list<ByteView> parts, ByteView separator = kLineEnd) {
        if (std::exchange(m_hasEntry, true)) m_text += separator;
        add(parts);
    }

    ByteString take() { return m_text.take(); }

private:
    ByteBuilder m_text;
    bool m_hasEntry = false;
};

/// One value as a multi-line text shows it: '?' for each NUL, which would hide the rest from a caller who reads a C
/// text, for CR, LF and every other control character, which would start a line of its own, and for '|', which parts
/// the items of a list. A value is never more than one line, nor more than one item. CP949 puts none of these
/// octets inside a character.
ByteString printableValue(ByteView text);

/// The names of the bits that are set, joined by ", ". Bit 0 is the top bit of the first octet.
ByteString namesOfBits(ByteView bits, std::span<const char* const> names);

}  // namespace Halyard
