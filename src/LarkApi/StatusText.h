#pragma once

namespace Halyard {

/// The standard message of a LarkStatus. It is empty for a status whose message always carries details of the call
/// (an address, a name, a time), or that has none.
const char* statusText(int status);

}  // namespace Halyard
