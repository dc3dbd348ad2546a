#pragma once

#include "NvProcess/ProcessBase.h"

namespace Halyard {

class NvEncrypt;

/// Unwraps a content key that was wrapped under a key-encryption key (RFC 3217). `key` changes only on success.
class PKEKAlgorithm : public ProcessBase {
public:
    explicit PKEKAlgorithm(ByteView kek) : ProcessBase("PKEKAlgorithm"), m_bsKEK(kek) {}

    /// 1: not 40 octets; 2: the KEK cannot be used; 4: a wrong checksum; 5: an octet of even parity.
    int unwrapTripleDESKey(ByteView wrapped, ByteString& key);
    /// With 40 effective bits, so only five octets of the KEK count.
    /// 1: a bad length; 2: the KEK cannot be used; 3: the second pass failed; 5: a wrong checksum; 6: a bad length
    /// octet.
    int unwrapRC2Key(ByteView wrapped, ByteString& key);

private:
    /// Both passes, which give the payload and its checksum. 0, or the pass that failed, which `engine` tells.
    int decryptTwice(NvEncrypt& engine, int cipher, ByteView wrapped, ByteString& checked) const;

    ByteString m_bsKEK;
};

}  // namespace Halyard
