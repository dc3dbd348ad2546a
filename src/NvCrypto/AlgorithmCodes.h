#pragma once

// The toolkit's codes for algorithms, modes and paddings. They are plain numbers, since they are stored, logged and
// taken from callers; the wrapper classes refuse any that the engine has no algorithm for.

namespace Halyard {

namespace alg {

// Hashes
inline constexpr int kMd2 = 1000;  ///< not in the engine
inline constexpr int kMd5 = 1002;
inline constexpr int kSha1 = 1011;
inline constexpr int kSha256 = 1012;
inline constexpr int kSha512 = 1014;
inline constexpr int kHas160 = 1020;

/// The FIPS 186-2 generator.
inline constexpr int kRandom = 2020;

// Ciphers
inline constexpr int kDes = 3000;
inline constexpr int kTwoKeyTripleDes = 3010;
inline constexpr int kTripleDes = 3011;
inline constexpr int kSeed = 3020;
inline constexpr int kRc2_40 = 3050;
inline constexpr int kAria = 3090;  ///< a second code for ARIA-128
inline constexpr int kAria128 = 3091;
inline constexpr int kAria192 = 3092;
inline constexpr int kAria256 = 3093;
inline constexpr int kAes128 = 3110;
inline constexpr int kAes192 = 3121;
inline constexpr int kAes256 = 3122;

// Ciphers that an encrypted private key may name, but that are not in the engine
inline constexpr int kRc2_64 = 3051;
inline constexpr int kRc2_128 = 3052;
inline constexpr int kRc2_256 = 3054;
inline constexpr int kRc5_128 = 3070;
inline constexpr int kRc5_160 = 3071;
inline constexpr int kRc5Alt128 = 3072;
inline constexpr int kRc5Alt160 = 3073;
inline constexpr int kGovernmentCipher = 3130;  ///< 1.2.410.100001.1.3

// RSA keys and encryption: PKCS#1 v1.5, then OAEP
inline constexpr int kRsa1024 = 4001;
inline constexpr int kRsa2048 = 4002;
inline constexpr int kRsaReserved1 = 4010;  ///< not in the engine
inline constexpr int kRsaReserved2 = 4011;  ///< not in the engine
inline constexpr int kRsaOaep1024Sha1 = 4021;
inline constexpr int kRsaOaep2048Sha1 = 4022;
inline constexpr int kRsaOaep2048Sha256 = 4023;

// MACs
inline constexpr int kDesMac = 5010;
inline constexpr int kHmacMd5 = 5020;
inline constexpr int kHmacSha1 = 5030;
inline constexpr int kHmacSha256 = 5040;

// RSA signatures: PKCS#1 v1.5, then PSS
inline constexpr int kRsa1024Md5 = 7001;
inline constexpr int kRsa2048Md5 = 7002;
inline constexpr int kRsa1024Sha1 = 7011;
inline constexpr int kRsa2048Sha1 = 7012;
inline constexpr int kRsa1024Sha256 = 7070;
inline constexpr int kRsa2048Sha256 = 7071;
inline constexpr int kRsa1024Sha512 = 7077;
inline constexpr int kRsa2048Sha512 = 7078;
inline constexpr int kRsaPss1024Sha1 = 7060;
inline constexpr int kRsaPss2048Sha1 = 7061;
inline constexpr int kRsaPss1024Sha256 = 7062;
inline constexpr int kRsaPss2048Sha256 = 7063;

// KCDSA keys and signatures
inline constexpr int kKcdsaGivenDomain = 7030;  ///< key pairs over the caller's domain parameters
inline constexpr int kKcdsa1024Sha1 = 7032;
inline constexpr int kKcdsa2048Sha1 = 7033;
inline constexpr int kKcdsa2048Sha256 = 7081;

}  // namespace alg

namespace mode {

inline constexpr int kPrivateKey = 1;
inline constexpr int kPublicKey = 2;
inline constexpr int kEcb = 3;
inline constexpr int kCbc = 4;
inline constexpr int kCfb = 5;
inline constexpr int kOfb = 6;

}  // namespace mode

/// Every padding but kNone adds n bytes, from 1 to a whole block.
namespace padding {

inline constexpr int kNone = 0;
inline constexpr int kZeros = 1;  ///< never removed
inline constexpr int kPkcs5 = 2;  ///< bytes of value n
inline constexpr int kSsl = 3;    ///< bytes of value n - 1
inline constexpr int kTls = 4;    ///< the same

}  // namespace padding

/// A cipher and the way it is run.
struct CipherCodes {
    int algorithm = 0;
    int mode = mode::kCbc;
    int padding = padding::kPkcs5;
};

}  // namespace Halyard
