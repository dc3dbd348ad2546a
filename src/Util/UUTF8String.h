#pragma once

#include "Util/ByteString.h"

namespace Halyard {

/// Converts between UTF-8 and the little-endian UCS-2 or the CP949 of UUnicode. An input may lie in the byte string
/// that receives the result.
class UUTF8String {
public:
    /// Surrogates are not combined. 0; or 1, with `utf8` empty, for an odd length.
    static int UnicodeToUTF8(ByteView ucs2, ByteString& utf8);
    /// 0; or 2, with `utf8` empty, for a code that UUnicode::KSC2Unicode refuses.
    static int KSCToUTF8(ByteView cp949, ByteString& utf8);

    /// Cover ASCII and Hangul syllables; every other byte becomes one '?'.
    static ByteString UTF8ToUnicode(ByteView utf8);
    static ByteString UTF8ToKSC(ByteView utf8);
    /// The same for ASCII and the three-byte characters that `covers` accepts.
    static ByteString UTF8ToUnicode(ByteView utf8, bool (*covers)(u32 character));
};

}  // namespace Halyard
