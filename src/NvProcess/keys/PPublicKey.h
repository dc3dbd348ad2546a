#pragma once

#include "NvProcess/keys/KeyOperations.h"

namespace Halyard {

class ASN1Sequence;
class DigestMemo;
class RSubjectPublicKeyInfo;

/// The counterpart of PPrivateKey. The key comes with each call, as a SubjectPublicKeyInfo or in a certificate; the
/// former is the cheaper for a caller that has decoded the certificate. Outputs change only on success.
class PPublicKey : public KeyOperations {
public:
    PPublicKey() : KeyOperations("PPublicKey") {}

    /// RSA only. 1: no data; 2 to 4: a bad key; 5, 6: the key or the scheme is not supported; 8: encryption failed.
    int encrypt(ByteView publicKeyInfo, ByteView data, ByteString& ciphertext, EncryptionScheme scheme = {});
    /// 1: a bad certificate; 2: encrypt failed.
    int encryptWithCert(ByteView cert, ByteView data, ByteString& ciphertext, EncryptionScheme scheme = {});

    /// Recovers what PPrivateKey::encrypt was given. 1: no data; 2 to 5: a bad or unsupported key; 6: a bad block.
    int decrypt(ByteView publicKeyInfo, ByteView data, ByteString& output);
    /// 1: no data; 2: a bad certificate; 3: decrypt failed.
    int decryptWithCert(ByteView cert, ByteView data, ByteString& output);

    static constexpr int kUntakenKey = 40;

    /// kUntakenKey, with a text that names the key, for a key of an algorithm or size that nothing here takes; else 0,
    /// for one that does not decode as well, which the other calls refuse. Asked before a signature is checked, so that
    /// such a key does not read as a wrong signature.
    int checkKeyTaken(ByteView publicKeyInfo);
    /// The same question for a text: what the key is, as KeyOperations::untakenKey says, or empty.
    static std::string untakenKeyOf(ByteView publicKeyInfo);
    /// "The key (...) is of an algorithm or size that is not supported.", or empty.
    static std::string untakenKeyText(ByteView publicKeyInfo);

    /// A SubjectPublicKeyInfo decoded into what the engine takes, for a caller that checks many signatures under one
    /// key: each of them then costs the signature, not the key's encoding again.
    struct VerificationKey {
        ByteString algorithm;  ///< the key's OID as text
        ByteString der;        ///< RSAPublicKey, or the KCDSA key record with its domain
        int rsaCode = 0;       ///< alg::kRsa1024 or alg::kRsa2048; 0 for KCDSA
        size_t kcdsaBits = 0;  ///< the size of p, in whole octets' bits
    };

    /// 2 to 4: the key does not decode, or is of no algorithm or size here.
    int decodeVerificationKey(ByteView publicKeyInfo, VerificationKey& key);
    /// Hashes `data` and checks the signature. A hash of 0 is SHA-1.
    /// 1: no signature; 2 to 5, 7: the key or the scheme cannot be used; 6: the signature is wrong.
    int verifySignature(ByteView publicKeyInfo, ByteView data, ByteView signature, SignatureScheme scheme,
                        DigestMemo* memo = nullptr);
    /// The same under a decoded key: 1, 4 to 7.
    int verifySignature(const VerificationKey& key, ByteView data, ByteView signature, SignatureScheme scheme,
                        DigestMemo* memo = nullptr);
    /// Whether a signature of this scheme under the key can be checked at all, asked before it is, so that one the
    /// engine cannot check does not read as a wrong signature: RSASSA-PSS with SHA-1 or SHA-256, MGF1 over either,
    /// trailer 1, and a salt that leaves room under the modulus (RFC 8017, 9.1.1, step 3). 7: it cannot; 2 to 4 as
    /// decodeVerificationKey for the key info.
    int checkSchemeTaken(const VerificationKey& key, const SignatureScheme& scheme);
    int checkSchemeTaken(ByteView publicKeyInfo, const SignatureScheme& scheme);
    /// 1: a bad certificate; 2: verifySignature failed.
    int verifySignatureWithCert(ByteView cert, ByteView data, ByteView signature, SignatureScheme scheme);
    /// The same under the key of `cert` in `publicKeyInfo`, which is taken out of it only while empty: a caller with
    /// many signatures under one certificate keeps it, and each fails as with the certificate alone.
    int verifySignatureWithCert(ByteView cert, ByteString& publicKeyInfo, ByteView data, ByteView signature,
                                SignatureScheme scheme);

    /// 0 when the issuer's key verifies the signature of `cert`, which may as well be a CRL; names and dates are not
    /// compared. 1 to 8: `cert` is malformed or its algorithm unknown; 9, for a certificate 10: verification failed.
    /// A `memo` of `cert`'s signed part keeps its digests for the next candidate issuer (NvSign::VerifyData).
    int isIssuerCert(PublicKeySource issuer, ByteView cert, DigestMemo* memo = nullptr);

    /// `hash` is for KCDSA alone, and 0 is SHA-1. 2, 5, 6, 9: the size or hash is not supported; 36: nor is the type.
    int GetPublicKeyAlgorithm(const KeyFields& fields, int hash, EngineKey& key);
    /// 1: a bad certificate; 5, 6: not X.509 at all.
    int getPublicKeyInfoFromCert(ByteView cert, ByteString& publicKeyInfo);

private:
    int readKey(ByteView der, RSubjectPublicKeyInfo& info, KeyFields& fields);
    int readEncryptionKey(ByteView der, EngineKey& key);
    int readSignatureScheme(const ASN1Sequence& cert, SignatureScheme& scheme);
    int mapRsaKey(ByteView publicKey, EngineKey& key);
    int mapKcdsaKey(const KeyFields& fields, int hash, EngineKey& key);
    int readVerificationKey(ByteView publicKeyInfo, VerificationKey& key);
    int mapVerificationKey(const KeyFields& fields, VerificationKey& key);
    int checkSignature(const VerificationKey& key, ByteView data, ByteView signature, SignatureScheme scheme,
                       DigestMemo* memo);
    int decodeKcdsaKey(const KeyFields& fields, VerificationKey& key);
    int selectKcdsaHash(size_t bits, int hash, int& code);
    int refuseScheme(const VerificationKey& key, const SignatureScheme& scheme);
};

}  // namespace Halyard
