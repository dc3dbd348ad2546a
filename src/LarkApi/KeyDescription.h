#pragma once

#include "Platform/Types.h"

namespace Halyard {

/// A public or private key in the words that callers get.
struct KeyDescription {
    static constexpr char kUnknown[] = "Unknown";

    const char* algorithm = kUnknown;
    size_t length = 0;  ///< of the modulus or the prime, in bytes

    const char* sizeText() const {
        switch (length) {
            case 64: return "512 Bits";
            case 128: return "1024 Bits";
            case 256: return "2048 Bits";
            case 512: return "4096 Bits";
            default: return kUnknown;
        }
    }
};

}  // namespace Halyard
