#pragma once

#include <vector>

#include "NvCrypto/AlgorithmCodes.h"
#include "NvProcess/ProcessBase.h"

namespace Halyard {

/// The CA codes: which dialect of CMP an authority speaks. They are plain numbers, since a handle keeps one.
namespace cacode {

inline constexpr int kNone = 0;
inline constexpr int kCa1 = 1;  ///< is sent the random number of the identity data, never the identification number
inline constexpr int kCa2 = 2;
inline constexpr int kCa3 = 3;  ///< has the possession of a KM key proved by encrypting its certificate to it
inline constexpr int kCa4 = 4;
inline constexpr int kCa5 = 5;

}  // namespace cacode

/// The names of key algorithms in m_bsAlgName and its kin, as the authority's genp and the caller spell them.
namespace keyname {

inline constexpr char kRsa[] = "RSA";
inline constexpr char kDsa[] = "DSA";
inline constexpr char kKcdsa[] = "KCDSA";
inline constexpr char kEcc[] = "ECC";
inline constexpr char kEcdsa[] = "ECDSA";
inline constexpr char kEcdh[] = "ECDH";
/// What every name of an elliptic-curve algorithm contains.
inline constexpr char kEllipticCurveMark[] = "EC";

}  // namespace keyname

/// The state of one exchange with a certificate authority, which its request builders and response processors share:
/// what the caller gave, what the authority sent, and the key pairs. "KM" stands for key management.
///
/// Private keys rest encrypted under a key that each store draws for itself. An empty private key stands for one on a
/// token, and comes back empty; fetching one that was never stored fails.
class PCMPCodeBase : public ProcessBase {
public:
    static constexpr int kMaxOtherCerts = 100;

    // The certReqId of each request and of its response. Further certificate i has kFirstOtherReqId + i.
    static constexpr int kSignReqId = 0;
    static constexpr int kKmReqId = 1;
    static constexpr int kFirstOtherReqId = 2;

    // The values of m_bsGenCert.
    static constexpr char kSignOnly[] = "sign";
    static constexpr char kKmOnly[] = "km";  ///< in a revocation
    static constexpr char kBoth[] = "both";

    /// A certificate beyond those for signing and key management.
    struct OtherCert {
        ByteString genCert;
        ByteString algName;
        int algInfo = 0;
        ByteString pubKeyInfo;
        ByteString cert;  ///< the one issued, or the one to revoke
        ByteString oldCert;
        ByteString wrappedKey;
        ByteString wrappedOldKey;
    };

    PCMPCodeBase();
    PCMPCodeBase(const PCMPCodeBase&) = delete;
    PCMPCodeBase& operator=(const PCMPCodeBase&) = delete;

    // A key and its certificate, which is then parsed. The first two also make the key the old one.
    // 1: the key cannot be stored; 2: a bad certificate.
    int setSignKeyCert(ByteView privateKeyInfo, ByteView cert);
    int setKmKeyCert(ByteView privateKeyInfo, ByteView cert);
    int setOldSignKeyCert(ByteView privateKeyInfo, ByteView cert);
    int setOldKmKeyCert(ByteView privateKeyInfo, ByteView cert);
    /// The certificate is not parsed. 1: a bad index.
    int setOldOtherKeyCert(int index, ByteView privateKeyInfo, ByteView cert);

    // The key pairs to be certified.
    int setSignKeyPair(ByteView privateKeyInfo, ByteView publicKeyInfo);
    int setKmKeyPair(ByteView privateKeyInfo, ByteView publicKeyInfo);
    int setOtherKeyPair(int index, ByteView privateKeyInfo, ByteView publicKeyInfo);
    int setKmKey(ByteView privateKeyInfo);
    // `kind` is from namespace keypair.
    int generateSignKeyPair(int kind);
    int generateKmKeyPair(int kind);
    int generateOtherKeyPair(int index, int kind);
    /// The domain parameters of the KCDSA keys to be generated, as magnitudes.
    void setPQG(ByteView p, ByteView q, ByteView g);

    int parseSignCert();
    int parseKmCert();
    int parseOldSignCert();
    int parseOldKmCert();
    int parseCaCert();

    using KeyGetter = int (PCMPCodeBase::*)(ByteString&);
    int getSignPrivateKeyInfo(ByteString& privateKeyInfo);
    int getKmPrivateKeyInfo(ByteString& privateKeyInfo);
    int getOldSignPrivateKeyInfo(ByteString& privateKeyInfo);
    int getOldKmPrivateKeyInfo(ByteString& privateKeyInfo);
    int getOtherPrivateKeyInfo(int index, ByteString& privateKeyInfo);
    int getOldOtherPriKeyInfo(int index, ByteString& privateKeyInfo);

    /// Replaces m_others by `count` empty ones. 1, and no change, for a count below 0 or above kMaxOtherCerts.
    int setOtherCertCnt(int count);
    int otherCertCnt() const { return static_cast<int>(m_others.size()); }
    bool hasOtherCert(i64 index) const { return index >= 0 && index < otherCertCnt(); }

    /// Whether an ir or kur asks for a KM certificate.
    bool wantsKmCert() const { return m_bsGenCert != kSignOnly; }
    /// Whether a message of this type, an alternative of RPKIBody, belongs to a key update that keeps the old keys.
    bool keepsKeys(unsigned bodyType) const;

    // From the caller.

    int m_nCACode = cacode::kNone;
    int m_nHashAlg = alg::kSha1;
    ByteString m_bsRefNum;    ///< without one, requests are signed with the old signing key
    ByteString m_bsAuthCode;  ///< the secret of the password-based MAC
    ByteString m_bsSenderName;
    ByteString m_bsRecipientName;  ///< a genp replaces it by its sender
    bool m_ucKeyUpdate = true;     ///< whether a kur is for new key pairs; processGENP resets it
    bool m_ucTokenKeyGen = false;  ///< whether the key pairs were made on a token
    ByteString m_bsPQG;

    // The identity data, which is sent when there is an identification number.

    ByteString m_bsIDN;
    ByteString m_bsRandomNum;
    ByteString m_bsCaEncCert;  ///< the certificate that it is encrypted to

    // The nonces.

    ByteString m_bsSenderNonce;  ///< ours, one for the whole exchange
    ByteString m_bsRecipNonce;   ///< the authority's

    // From the genp.

    ByteString m_bsCaCert;
    ByteString m_bsCaPubKeyInfo;
    ByteString m_bsCertType;
    ByteString m_bsGenCert;
    ByteString m_bsAlgName;
    int m_nAlgInfo = 0;  ///< a key size in bits, or a curve number
    ByteString m_bsKmAlgName;
    int m_nKmAlgInfo = 0;
    bool m_ucKmKeyGen = true;      ///< whether we generate the KM key pair, rather than the authority
    bool m_ucKmKeyBackup = false;  ///< whether the authority archives a KM key that we generated

    // The certificates. Serial numbers are content octets, sign included.

    ByteString m_bsSubjectDN;  ///< of the signing certificate, new or old, that was parsed last
    ByteString m_bsIssuerDN;   ///< likewise
    ByteString m_bsSignPubKeyInfo;
    ByteString m_bsSignCert;
    ByteString m_bsSignSerialNo;
    ByteString m_bsKmPubKeyInfo;
    ByteString m_bsKmCert;
    ByteString m_bsKmSerialNo;
    ByteString m_bsKmCertSymKey;  ///< the key of a KM certificate that came encrypted
    ByteString m_bsOldSignCert;
    ByteString m_bsOldSignSerialNo;
    ByteString m_bsOldKmCert;
    ByteString m_bsOldKmSerialNo;
    ByteString m_bsCaPubs;  ///< under its [1] tag
    std::vector<OtherCert> m_others;

private:
    /// One field of a certificate, and where it goes.
    struct CertField;

    int wrap(ByteView privateKeyInfo, ByteString& slot, int step, const char* what = "encrypt", Site site = {});
    int unwrap(ByteView slot, ByteString& privateKeyInfo, int step, Site site = {});
    /// Fails at `step` when the generator does, and at the next one when the key cannot be stored.
    int generate(int kind, ByteView pqg, ByteString& slot, ByteString& publicKeyInfo, int step, Site site = {});
    int parse(ByteView cert, std::initializer_list<CertField> fields, Site site = {});

    ByteString m_bsWrapKey;
    ByteString m_bsWrapIV;
    ByteString m_bsSignPriKey;
    ByteString m_bsKmPriKey;
    ByteString m_bsOldSignPriKey;
    ByteString m_bsOldKmPriKey;
};

}  // namespace Halyard
