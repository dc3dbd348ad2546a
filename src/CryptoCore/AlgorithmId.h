#pragma once

namespace Halyard {

/// The engine's own numbers for its algorithms. They show in error texts; NvCryptoBase maps the toolkit's codes to
/// them.
enum class AlgorithmId : int {
    Md5 = 1200,
    Sha1 = 1400,
    Sha256 = 1500,
    Sha512 = 1700,
    Has160 = 1800,

    DesRandom = 3400,
    FipsRandom = 3420,

    Des = 11001,
    TwoKeyTripleDes = 11002,  ///< unknown to the engine: NvEncrypt runs it as TripleDes with the key K1, K2, K1
    TripleDes = 11003,
    Seed = 11110,
    Rc2_40 = 11240,
    Rc2_64 = 11264,
    Rc2_128 = 11228,
    Rc2_192 = 11292,
    Rc2_256 = 11256,
    Rc4 = 11400,
    Aes128 = 11728,
    Aes192 = 11792,
    Aes256 = 11756,
    Aria128 = 11828,
    Aria192 = 11892,
    Aria256 = 11856,

    // RSA encryption: PKCS#1 v1.5, then OAEP.
    Rsa512 = 12000,
    Rsa1024 = 12001,
    Rsa2048 = 12002,
    RsaOaep1024Sha1 = 13101,
    RsaOaep2048Sha1 = 13102,
    RsaOaep2048Sha256 = 13202,

    DesMac = 31001,
    HmacMd5 = 31200,
    HmacSha1 = 31400,
    HmacSha256 = 31500,

    EcdhSect163k1 = 42001,
    EcdhSecp160r1 = 42002,
    EcdhC2pnb163v1 = 42004,

    // Key pairs only, by the generation procedure of OAEP and PSS.
    RsaKeyPair1024 = 120201,
    RsaKeyPair2048 = 120202,

    // RSA signatures: PKCS#1 v1.5, then PSS.
    Rsa1024Md5 = 121201,
    Rsa2048Md5 = 121202,
    Rsa512Sha1 = 121400,
    Rsa1024Sha1 = 121401,
    Rsa2048Sha1 = 121402,
    Rsa1024Sha256 = 121501,
    Rsa2048Sha256 = 121502,
    Rsa1024Sha512 = 121701,
    Rsa2048Sha512 = 121702,
    RsaPss1024Sha1 = 131401,
    RsaPss2048Sha1 = 131402,
    RsaPss1024Sha256 = 131501,
    RsaPss2048Sha256 = 131502,

    KcdsaGivenDomain = 140000,  ///< key pairs only, over the caller's domain parameters
    Kcdsa1024Sha1 = 141401,
    Kcdsa2048Sha1 = 141402,
    Kcdsa1024Sha1Variant = 141403,
    Kcdsa1024Sha256 = 141501,
    Kcdsa2048Sha256 = 141502,
    Kcdsa2048Sha512 = 141702,
    Kcdsa1024Has160 = 141801,
    Kcdsa2048Has160 = 141802,

    // ECDSA: the first three with SHA-1, the others with SHA-256.
    EcdsaSect163k1 = 171401,
    EcdsaSecp160r1 = 171402,
    EcdsaC2pnb163v1 = 171404,
    EcdsaSect233k1 = 171410,
    EcdsaSect233r1 = 171411,
    EcdsaSecp224r1 = 171412,
};

enum class CipherMode : int { Ecb = 2, Cbc = 3, Cfb = 4, Ofb = 5, PublicKey = 6, PrivateKey = 7 };

/// What fills the last block. Every type but None adds n bytes, from 1 to a whole block, in every mode.
enum class PaddingType : int {
    None = 0,
    Random = 2,       ///< not removed
    Zeros = 3,        ///< not removed
    OneAndZeros = 4,  ///< 0x80, then zeros
    Alternating = 5,  ///< 0x55; not removed
    Ones = 6,         ///< 0xFF; not removed
    Pkcs5 = 8,        ///< bytes of value n
    Pkcs7 = 9,        ///< the same
    Ssl = 10,         ///< bytes of value n - 1
    Tls = 11,         ///< the same
};

/// A symmetric cipher and the way it is run.
struct CipherSpec {
    AlgorithmId id{};
    CipherMode mode = CipherMode::Cbc;
    PaddingType padding = PaddingType::None;
};

}  // namespace Halyard
