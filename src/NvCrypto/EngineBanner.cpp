/*
 * Passes on the engine's own banner, sparing callers the engine's header.
 */
#include "NvCrypto/EngineBanner.h"

#include "CryptoCore/Engine.h"

namespace Halyard {

const char* engineBanner() {
    return kEngineBanner;
}

}  // namespace Halyard
