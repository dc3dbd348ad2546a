#pragma once

#include "NvProcess/ProcessBase.h"

namespace Halyard {

class RPKCS12Attributes;

/// The kinds of key pair that PGenKeyPair makes. They are plain numbers, since some come from callers.
namespace keypair {

inline constexpr int kRsa1024 = 2;
inline constexpr int kRsa2048 = 3;
inline constexpr int kRsaReserved1 = 6;  ///< not in the engine
inline constexpr int kRsaReserved2 = 7;  ///< not in the engine
inline constexpr int kKcdsa1024 = 13;    ///< with new domain parameters, which takes a while
inline constexpr int kKcdsa2048 = 14;    ///< likewise
inline constexpr int kKcdsaGivenDomain = 15;

}  // namespace keypair

/// Generates key pairs, as a PKCS#8 PrivateKeyInfo and a SubjectPublicKeyInfo.
class PGenKeyPair : public ProcessBase {
public:
    // The attributes that the PrivateKeyInfo may be given. Of the two key usages the first wins.
    static constexpr unsigned kDigitalSignature = 0x01;
    static constexpr unsigned kKeyEncipherment = 0x02;
    static constexpr unsigned kRandomNumber = 0x04;

    explicit PGenKeyPair(unsigned attributes = 0) : ProcessBase("PGenKeyPair"), m_ucAttrMask(attributes) {}

    /// `kind` is from namespace keypair; `pqg` is for keypair::kKcdsaGivenDomain.
    /// 1: no `pqg`; 2: unknown kind; 9: the generator failed; 10, 11: a key could not be wrapped.
    int genKeyPair(int kind, ByteView pqg, ByteString& privateKeyInfo, ByteString& publicKeyInfo);

    /// SEQUENCE { p, q, g } of three big-endian magnitudes.
    const ByteString& makeKCDSAKeyData(ByteView p, ByteView q, ByteView g);

private:
    int GenKeyPair(int code, ByteView pqg, ByteString& privateKey, ByteString& publicKey);
    int PrivateKeyInfo(ByteView algorithm, ByteView privateKey, ByteString& der);
    int PublicKeyInfo(ByteView algorithm, ByteView publicKey, ByteString& der);
    int makeAttributes(RPKCS12Attributes& attributes);

    unsigned m_ucAttrMask;
};

}  // namespace Halyard
