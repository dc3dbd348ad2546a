#pragma once

#include "LarkApi/ApiCall.h"

namespace Halyard {

/// Reports its own failure: LARK_ERR_RANDOM.
int drawRandom(ApiCall& call, size_t length, ByteString& random);

/// Whether the generator fails to give random bytes now. An export whose work draws them (a content key, PKCS#1
/// padding, RSA blinding, a decoy secret) asks after it failed, and then reports LARK_ERR_RANDOM: the work cannot be
/// done, whatever the input. Asked only on failure, it costs a success nothing and tells nothing of the input.
bool generatorFails();

}  // namespace Halyard
