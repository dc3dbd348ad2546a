#pragma once

namespace Halyard {

/// The name and version of the cryptographic engine.
const char* engineBanner();

}  // namespace Halyard
