#pragma once

#include "NvCrypto/NvCryptoBase.h"

namespace Halyard {

class DigestMemo;

/// Key pairs and signatures. RSA keys are those of PKCS#1; KCDSA keys are SEQUENCE {p, q, g, x, y} and
/// SEQUENCE {p, q, g, y}. The engine hashes the data itself. Outputs change only on success.
class NvSign : public NvCryptoBase {
public:
    NvSign() : NvCryptoBase("NvSign") {}

    /// `parameters` is SEQUENCE {p, q, g} for alg::kKcdsaGivenDomain, or an INTEGER to be RSA's public exponent.
    /// 1: unknown code; 7: the engine refused.
    int GenerateKeyPair(int code, ByteString& privateKey, ByteString& publicKey, ByteView parameters = {});
    /// 1: any failure.
    int SignData(int code, ByteView privateKey, ByteView data, ByteString& signature);
    /// What an RSASSA-PSS signature names beside its hash: MGF1 over `maskHash` (alg::kSha1 or alg::kSha256) and a
    /// salt of `saltLength` octets. Without them a PSS code checks as it signs.
    struct PssOptions {
        int maskHash;
        size_t saltLength;
    };
    /// 1: unknown code; 13: a wrong signature, or the engine refused; 14: a mask hash that is not taken. A `memo` of
    /// `data` keeps its digests for the next key (ZCRV_VerifyData).
    int VerifyData(int code, ByteView publicKey, ByteView signature, ByteView data, DigestMemo* memo = nullptr,
                   std::optional<PssOptions> pss = std::nullopt);
    /// Whether a KCDSA private key's y is its x's. 1: unknown code; 13: it is not, or the engine refused.
    int CheckKeyPair(int code, ByteView privateKey);

    // Whether a private key is whole and its parts agree (ZCRV_CheckRsaPrivateKey, ZCRV_CheckKcdsaPrivateKey). They
    // write no text: a key that just came out of a decryption is refused as a wrong password is, by the caller.
    static bool isSoundRsaKey(ByteView rsaPrivateKey);
    /// Whether an RSAPublicKey is one that the engine takes (ZCRV_CheckRsaPublicKey).
    static bool isSoundRsaPublicKey(ByteView rsaPublicKey);
    /// Whether an RSA public exponent (big-endian) is one that isSoundRsaPublicKey takes, whatever the modulus.
    static bool isTakenRsaPublicExponent(ByteView exponent);
    /// p, q and g as big-endian magnitudes; x and y INTEGERs, and `y` may be empty.
    struct KcdsaDomain {
        ByteView p, q, g;
    };
    static bool isSoundKcdsaKey(const KcdsaDomain& domain, ByteView x, ByteView y = {});
};

}  // namespace Halyard
