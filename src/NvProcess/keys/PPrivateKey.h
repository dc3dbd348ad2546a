#pragma once

#include <optional>

#include "NvProcess/keys/KeyOperations.h"

namespace Halyard {

class RPKCS12Attributes;
class RPrivateKeyInfo;

/// Everything that needs a private key in software: RSA or KCDSA, of 1,024 or 2,048 bits. The key comes with each call,
/// as an unencrypted PKCS#8 PrivateKeyInfo. Outputs change only on success.
class PPrivateKey : public KeyOperations {
public:
    static constexpr int kDecryptionFailed = 4107;
    /// The PrivateKeyInfo does not decode.
    static constexpr int kBadPrivateKey = 4108;
    /// The key is readable and not the public key's.
    static constexpr int kPairMismatch = 4109;

    /// Whether getRandomNumber leaves the attribute in the key.
    enum class Attribute : bool { Remove, Keep };

    PPrivateKey() : KeyOperations("PPrivateKey") {}

    /// Hashes and signs `data`. KCDSA hashes the signer's public key in, so it needs `publicKey`; RSA never reads it.
    /// 3: no public key; 4 to 7: a bad one; 9: the key is not supported; 10: nor is the scheme; 11: signing failed.
    int genSignature(ByteView privateKeyInfo, SignatureScheme scheme, ByteView data, ByteString& signature,
                     std::optional<PublicKeySource> publicKey = {});

    /// Whether a KCDSA key's x gives the y of `publicKey` (no signature is made). kPairMismatch when it does not;
    /// 3 to 7 as genSignature; 9: not a KCDSA key of a supported size.
    int checkPublicValue(ByteView privateKeyInfo, PublicKeySource publicKey);

    /// The RSA private-key operation on `data` in a block of type 1 (RFC 2313, 8.1). Given a DigestInfo, it signs a
    /// digest that is already computed. 2: not RSA; 3: the key is not supported; 4: the data is too long.
    int encrypt(ByteView privateKeyInfo, ByteView data, ByteString& output);
    /// 1: no input; 4: the key is not supported; 5, 6: nor is the scheme; kDecryptionFailed.
    int decrypt(ByteView privateKeyInfo, ByteView ciphertext, ByteString& plaintext, EncryptionScheme scheme = {});
    /// The same for a key block that anyone may have made: a refused block leaves `plaintext` empty and writes no text,
    /// at the cost of a good one (RFC 3218, 2.3.2). 1: no input; 4: the key is not supported; 5, 6: nor is the scheme.
    int decryptBlock(ByteView privateKeyInfo, ByteView ciphertext, ByteString& plaintext, EncryptionScheme scheme);
    /// What the decoy keys of refused key blocks are derived under (RFC 3218, 2.3.2): a secret that only the holder
    /// of the key has, the same for every copy and every encoding of the key, in every handle and process. HMAC-SHA-256
    /// of a fixed label, keyed with the xor of the SHA-256 digests of the two primes. It is never logged.
    /// kBadPrivateKey; 1: a bad algorithm identifier; 2: not an RSA key.
    int decoySecret(ByteView privateKeyInfo, ByteString& secret);
    /// What that HMAC covers, here and where a token's key gives the secret.
    static constexpr char kDecoyLabel[] = "Larkspur decoy keys for refused key blocks";

    /// Whether `privateKeyInfo` is a complete key of a supported algorithm whose parts agree: RSA
    /// (NvSign::isSoundRsaKey) or KCDSA with its domain in the parameters (NvSign::isSoundKcdsaKey). Writes no text,
    /// needs no random bytes.
    static bool isSound(ByteView privateKeyInfo);

    /// `hash` and `publicValue`, the whole INTEGER y, are for KCDSA alone.
    int GetPrivateKeyAlgorithm(const KeyFields& fields, int hash, std::optional<ByteView> publicValue, EngineKey& key);

    /// The random number behind the holder's virtual identifier, from the key's last randomNum attribute.
    /// kNotExist: it has none, or an empty one. `random` is emptied on every failure.
    int getRandomNumber(ByteString& privateKeyInfo, ByteString& random, Attribute attribute);
    /// Replaces every randomNum attribute by one, after the other attributes.
    int setRandomNumber(ByteString& privateKeyInfo, ByteView random);

private:
    int readKey(ByteView der, RPrivateKeyInfo& info, KeyFields& fields, int algorithmSite);
    /// The engine's key for decrypting `ciphertext` under `scheme`, with the failing sites of decrypt.
    int decryptionKey(ByteView privateKeyInfo, ByteView ciphertext, EncryptionScheme scheme, EngineKey& key);
    int readPublicValue(const std::optional<PublicKeySource>& source, ByteString& value);
    int mapRsaKey(ByteView privateKey, EngineKey& key);
    int mapKcdsaKey(const KeyFields& fields, int hash, std::optional<ByteView> publicValue, EngineKey& key);
    /// Collects the attributes other than randomNum, whose value goes to `random` unless that is null.
    int splitAttributes(const RPKCS12Attributes& attributes, RPKCS12Attributes& others, ByteString* random);
};

}  // namespace Halyard
