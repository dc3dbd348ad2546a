#pragma once

#include <cstddef>
#include <limits>

namespace Halyard {

/// What the signatures of one message may hash of its content, all its signers together. A signature over the content
/// itself, rather than over signed attributes, hashes the whole content once more, so that n signers over n octets
/// would cost n²: here they may hash sixteen times what the message and any detached content hold, and 16 MiB besides.
/// Whatever else many of them hash once each, a signature that each of its counter-signers hashes, a certificate that
/// each signingCertificate attribute hashes, takes from the same allowance. Once that is spent, no further signature
/// over a content of one octet or more is checked.
class ContentHashing {
public:
    static constexpr size_t kTimesTheInput = 16;
    static constexpr size_t kBesides = size_t{16} << 20;

    explicit ContentHashing(size_t inputLength)
        : m_left(inputLength > (kMaxLeft - kBesides) / kTimesTheInput ? kMaxLeft
                                                                      : kTimesTheInput * inputLength + kBesides) {}

    /// Takes the hashing of a content of `length` octets for one signature: false, with nothing taken, when that is
    /// more than is left.
    bool take(size_t length) {
        if (length > m_left) return false;
        m_left -= length;
        return true;
    }

private:
    static constexpr size_t kMaxLeft = std::numeric_limits<size_t>::max();

    size_t m_left;
};

/// The text of a message whose signers would hash its content beyond ContentHashing.
inline constexpr char kTooMuchHashingText[] =
    "The signers hash the content more often than its length allows: no further signature is checked.";

}  // namespace Halyard
