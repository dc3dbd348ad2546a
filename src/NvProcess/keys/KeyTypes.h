#pragma once

#include <optional>
#include <string_view>

#include "NvCrypto/AlgorithmCodes.h"
#include "Util/ByteString.h"

namespace Halyard {

/// The first byte, its version, tells a WTLS certificate from an X.509 one.
inline constexpr u8 kWtlsCertificateStart = 0x01;

/// What the RSASSA-PSS-params of a signature name beside its hash, each field its DEFAULT where it is absent
/// (RFC 4055, 3.1). What no check here can follow is kept as such, for the check to refuse as unsupported.
struct NamedPssParameters {
    static constexpr int kUnknownMask = 0;  ///< another mask function than MGF1, or MGF1 over a hash not known here
    static constexpr i64 kUnreadableSalt = -1;

    int maskHash = alg::kSha1;  ///< of MGF1
    i64 saltLength = 20;        ///< in octets; kUnreadableSalt for one that is negative or beyond 32 bits
    bool trailerIsBc = true;    ///< trailerField 1, the only one that RFC 8017 defines
};

/// How a signature is made. RSA takes MD5, SHA-1, SHA-256 and SHA-512, with PSS the middle two; KCDSA takes SHA-1, and
/// SHA-256 with a prime of 2,048 bits.
struct SignatureScheme {
    int hash = alg::kSha1;
    bool pss = false;  ///< RSASSA-PSS in place of PKCS#1 v1.5; means nothing to KCDSA
    /// What a signer's PSS parameters name; none for PSS as it is made here: MGF1 over the hash, a salt as long as it.
    std::optional<NamedPssParameters> pssParameters = std::nullopt;
    /// The type of key that the signature's AlgorithmIdentifier names, which the signer's key must be: an RSA
    /// signature is no ECDSA one. An empty text names a type that no key here has; none at all lets any key verify.
    std::optional<std::string_view> namedKey = std::nullopt;
};

/// How RSA encryption pads.
struct EncryptionScheme {
    bool oaep = false;      ///< RSAES-OAEP in place of PKCS#1 v1.5
    int hash = alg::kSha1;  ///< of OAEP and its mask: SHA-1, or SHA-256 with a modulus of 2,048 bits
};

/// A public key, in either of the things that carry one.
struct PublicKeySource {
    static PublicKeySource certificate(ByteView der) { return {der, true}; }
    static PublicKeySource publicKeyInfo(ByteView der) { return {der, false}; }

    ByteView der;
    bool isCertificate;
};

/// What a PrivateKeyInfo or a SubjectPublicKeyInfo is made of.
struct KeyFields {
    ByteView algorithm;   ///< the OID as text
    ByteView parameters;  ///< one whole element, or no bytes
    ByteView key;         ///< the content of privateKey or subjectPublicKey
};

/// A key as the wrapper classes take it.
struct EngineKey {
    int code = 0;  ///< alg::kRsa1024, alg::kRsa2048, or the code of a KCDSA signature
    ByteString der;

    bool isRsa() const { return code == alg::kRsa1024 || code == alg::kRsa2048; }
};

/// Whether an OID is either of the two that KCDSA keys go by.
bool isKcdsaKey(ByteView algorithm);
/// The same for keys on an elliptic curve, which are recognised only to be refused.
bool isEllipticCurveKey(ByteView algorithm);
/// What the parsers of either kind of key say to such a key.
inline constexpr char kEllipticCurveRefusal[] = "The ECDSA and ECKCDSA are not supported";

}  // namespace Halyard
