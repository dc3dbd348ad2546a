#pragma once

#include "NvCrypto/AlgorithmCodes.h"
#include "Util/ByteString.h"

namespace Halyard {

/// What a plaintext must be for the password to count as right.
using PlaintextTest = bool (*)(ByteView element);

/// Opens what a key derived from a password encrypted in CBC with PKCS#5 padding (RFC 8018, 6.1.2 and 6.2.2), in one
/// path whatever the ciphertext is: it is decrypted whole with the padding left on; the element that the plaintext
/// begins with is put to `sound`, and must end in the last block, followed by one to a block of padding octets whose
/// values are not looked at. Whoever can change the file, IV included, and watch the result would otherwise
/// learn from the status, the text or the time whether a spliced last block ends in a good padding, and decrypt the
/// file a block at a time.
///
/// False for every failure alike, with nothing written anywhere; `plain` is the element, and changes only on success.
bool openPasswordPlaintext(const CipherCodes& cipher, ByteView key, ByteView iv, ByteView ciphertext,
                           PlaintextTest sound, ByteString& plain);

}  // namespace Halyard
