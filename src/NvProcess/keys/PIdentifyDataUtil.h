#pragma once

#include "NvProcess/ProcessBase.h"

namespace Halyard {

/// What a virtual identifier stands for, and hides.
struct HolderIdentity {
    ByteView idn;        ///< the holder's identification number, as a PrintableString
    ByteView randomNum;  ///< kept with the holder's private key: see PPrivateKey::getRandomNumber
};

/// The virtual identifier (VID) of the Korean national PKI, after RFC 4683. A certificate carries not its holder's
/// identification number but a hash of it and a random number, in an otherName called identifyData; whoever is told
/// both can check them.
class PIdentifyDataUtil : public ProcessBase {
public:
    static constexpr int kVidDiffers = 4105;

    PIdentifyDataUtil() : ProcessBase("PIdentifyDataUtil") {}

    /// Hashes the identity, and the result again, `passes` times in all; a VID takes two.
    /// 1: no number; 2: fewer than 20 random bytes; 3: the number is not printable; 6: unknown hash.
    int makeVirtualID(const HolderIdentity& identity, int hash, int passes, ByteString& virtualId);
    /// 1: unknown hash; 3: makeVirtualID failed.
    int makeVID(const HolderIdentity& identity, int hash, ByteString& vid);
    /// The VID and the random number, or the latter alone when there is no identification number, encrypted to the
    /// holder of `cert`. 1: unknown hash; 4: a bad certificate; 10: makeVID failed; 16: so did the encryption.
    int makeEncryptedVID(ByteView cert, const HolderIdentity& identity, int hash, ByteString& encryptedVid);

    /// 0, kVidDiffers, or 1 to 6 when the comparison cannot be made.
    int verifyVID(const HolderIdentity& identity, ByteView vid);
    /// The same for the VID in a certificate; kNotExist when it has none.
    int verifyVIDWithCert(const HolderIdentity& identity, ByteView cert);

    /// Takes an IdentifyData, bare or in the [0] of its otherName. The name comes in CP949; `vid` is left as it was
    /// when there is no userInfo. 7: the first userInfo is not a VID.
    int parseIdentifyData(ByteView identifyData, ByteString& realName, ByteString& vid);
    /// 1, 2: malformed; 5: unknown hash.
    int parseVID(ByteView vid, int& hash, ByteString& virtualId);

private:
    int hashIdentity(const HolderIdentity& identity, int hash, int passes, ByteString& digest);
    int makeEncryptContent(const HolderIdentity& identity, int hash, ByteString& content);
    /// Both leave `identifyData` empty when there is none.
    int findIdentifyData(ByteView cert, ByteString& identifyData);
    int findInAltNames(ByteView altNames, ByteString& identifyData);
};

}  // namespace Halyard
