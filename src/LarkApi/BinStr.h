#pragma once

#include <exception>

#include "Util/ByteString.h"
#include "Util/InputHint.h"
#include "lark/types.h"

namespace Halyard {

/// Whether a binary input is missing: no string, no data, or no positive length.
inline bool isAbsent(const LarkBinStr* bytes) {
    return !bytes || !bytes->data || bytes->length <= 0;
}

/// Whether a text input is missing: null or empty.
inline bool isAbsent(const char* text) {
    return !text || *text == '\0';
}

/// Ends an export with LARK_ERR_BAD_ARGUMENT.
struct NegativeLength : std::exception {};

/// The bytes of an input; none when it is absent. A negative length throws NegativeLength, so that an optional input
/// that is broken never passes for one that was left out. They are the caller's own, which a decoder's hint may speak
/// of (InputHint.h).
inline ByteView view(const LarkBinStr* bytes) {
    if (bytes && bytes->length < 0) throw NegativeLength();
    const ByteView given = isAbsent(bytes) ? ByteView() : ByteView(bytes->data, static_cast<size_t>(bytes->length));
    noteCallerInput(given.text());
    return given;
}

/// Fills a caller's buffer of a fixed size with as much of the text as fits, and zeros.
inline void fillText(char* buffer, size_t size, ByteView text) {
    std::memset(buffer, 0, size);
    text.text().copy(buffer, size - 1);
}

/// Replaces the contents of a caller's string, handing the buffer over without a copy.
void moveInto(LarkBinStr& out, ByteString bytes);

}  // namespace Halyard
