#pragma once

#include "NvProcess/ProcessBase.h"

namespace Halyard {

class RAlgorithmIdentifier;
class RPKIMessage;

/// What the protection of an answer is checked with. The reader chooses the kind, never the message: else a public key
/// could be made to serve as a shared secret.
struct ProtectionKey {
    static ProtectionKey secret(ByteView authCode) { return {authCode, true}; }
    static ProtectionKey publicKeyInfo(ByteView der) { return {der, false}; }

    ByteView material;
    bool isSecret;
};

/// The protection of a message (RFC 4210, 5.1.3): a password-based MAC or a signature.
///
/// The MAC is the authorities' own. Unlike the RFC's, it hashes the salt before the secret, and its key is always the
/// first eight octets of the result.
class PPKIProtection : public ProcessBase {
public:
    static constexpr int kIterationCount = 2;
    /// The most that a peer may ask for.
    static constexpr int kMaxIterations = 100'000;

    PPKIProtection() : ProcessBase("PPKIProtection") {}

    /// Protects the message as its header says, with the shared secret or with a PrivateKeyInfo and its certificate.
    /// 1, 2, 4: an incomplete message; 5 to 9: the MAC failed; 10, 11: the signature did.
    int genPKIProtection(RPKIMessage& message, ByteView secretOrKey, ByteView signerCert);
    /// 4: no algorithm; 5 to 8: bad MAC parameters; 9: no MAC; 10: not the MAC expected; 11: an unknown signature
    /// algorithm; 12: not the signature expected.
    int verifyPKIProtection(RPKIMessage& message, const ProtectionKey& key);

private:
    struct MacKey {
        int algorithm = 0;
        ByteString key;
    };

    int readMessage(RPKIMessage& message, ByteString& protectedBytes, bool& isMac);
    int deriveMacKey(RAlgorithmIdentifier& protectionAlg, ByteView secret, MacKey& derived);
    int verifyMac(RPKIMessage& message, ByteView protectedBytes, ByteView secret);
    int verifySignature(RPKIMessage& message, ByteView protectedBytes, ByteView publicKeyInfo);
};

}  // namespace Halyard
