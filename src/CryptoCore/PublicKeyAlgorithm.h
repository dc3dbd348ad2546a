#pragma once

#include "CryptoCore/AlgorithmId.h"
#include "CryptoCore/ec/ZephCurve.h"

namespace Halyard {

enum class PublicKeyScheme {
    RsaKeyPair,
    RsaPkcs1Encryption,
    RsaOaep,
    RsaPkcs1Signature,
    RsaPss,
    KcdsaGivenDomain,
    Kcdsa,
    KcdsaVariant,
    Ecdsa,
    Ecdh,
};

/// What a public-key identifier stands for, but for its hash (see hashTypeOf).
struct PublicKeyAlgorithm {
    /// The size decides what is generated and how short a key's DER may be. Longer keys work with any identifier.
    struct KeySize {
        size_t bits;
        size_t minPublicKeyLength;
        size_t minPrivateKeyLength;
    };

    AlgorithmId id;
    PublicKeyScheme scheme;
    KeySize size;
    CurveId curve;  ///< for Ecdsa and Ecdh

    /// Null for every other identifier.
    static const PublicKeyAlgorithm* find(AlgorithmId id);

    /// PKCS#1 v1.5 or OAEP encryption, the schemes that ZCRV_EncryptData and ZCRV_DecryptData take with a DER key.
    bool isRsaEncryption() const {
        return scheme == PublicKeyScheme::RsaPkcs1Encryption || scheme == PublicKeyScheme::RsaOaep;
    }
};

}  // namespace Halyard
