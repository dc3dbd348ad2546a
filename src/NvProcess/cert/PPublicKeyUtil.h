#pragma once

#include <optional>

#include "NvProcess/ProcessBase.h"

namespace Halyard {

/// Puts a SubjectPublicKeyInfo together from the numbers of an RSA or KCDSA key, and takes one apart. Numbers are
/// unsigned and big-endian.
class PPublicKeyUtil : public ProcessBase {
public:
    PPublicKeyUtil() : ProcessBase("PPublicKeyUtil") {}

    void setRSAAlgorithm();
    void setRSAPubKey(ByteView modulus, ByteView exponent);
    void setKCDSAAlgorithm(ByteView p, ByteView q, ByteView g);
    void setKCDSAPubKey(ByteView y);
    /// Encodes the three members; 1 when no algorithm has been set.
    int makePublicKeyInfo(ByteString& keyInfo);

    /// Fills the three members. 1 for a malformed value, 2 for an RSA key whose parameters are not NULL.
    int parsePubKeyInfo(ByteView keyInfo);

    // These leave the members alone. 1 for a malformed value.

    int parseRSAPubKey(ByteView rsaPublicKey, ByteString& modulus, ByteString& exponent);
    /// 2 for a negative number.
    int parseKCDSAPubKey(ByteView integer, ByteString& y);
    int parseKCDSAParam(ByteView parameters, ByteString& p, ByteString& q, ByteString& g);
    /// Always 2: elliptic-curve keys are not supported.
    int parseECCParam();

    ByteString m_algOid;
    ByteString m_algParams;  ///< one DER element; empty when absent
    ByteString m_pubKey;     ///< an RSAPublicKey, or the INTEGER y of KCDSA
};

/// Whether two SubjectPublicKeyInfos hold one key: an RSA key by its n and e, a KCDSA key by its p, q, g and y, however
/// each is spelt (rsaEncryption with NULL parameters or none, either identifier of KCDSA). A signature that verifies
/// under a key says who signed, never whose key the key is: other keys verify the same signature. Two keys that do not
/// decode, or of any other algorithm, are not one key.
bool isSamePublicKey(ByteView keyInfo, ByteView otherKeyInfo);

/// The values that isSamePublicKey compares, in one encoding that names the key whatever its spelling, for a key
/// that is filed or looked up; none for a key that is not one of those two keys.
std::optional<ByteString> publicKeyValues(ByteView keyInfo);

}  // namespace Halyard
