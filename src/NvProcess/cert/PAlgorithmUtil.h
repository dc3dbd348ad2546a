#pragma once

#include "ASN1Pkix/x509/RAlgorithmIdentifier.h"
#include "NvCrypto/AlgorithmCodes.h"
#include "NvProcess/ProcessBase.h"

namespace Halyard {

struct SignatureScheme;

/// Translates between the toolkit's algorithm codes and object identifiers, and builds AlgorithmIdentifiers.
/// A code is written only on success.
class PAlgorithmUtil : public ProcessBase {
public:
    /// The RC2 parameter version that stands for an effective key of 40 bits (RFC 2268, 6).
    static constexpr int kRc2Version40 = 160;

    PAlgorithmUtil() : ProcessBase("PAlgorithmUtil") {}

    /// For the hashes, and for the two ciphers whose identifier does not depend on a mode: triple DES and RC2.
    int code2oid(int algorithm, ByteString& oid);
    /// For hashes, MACs and ciphers. A cipher needs `cipherMode`, and RC2 its parameter version as well.
    int oid2code(ByteView oid, int& algorithm, int* cipherMode = nullptr, int rc2Version = 0);
    /// Not for RSASSA-PSS, whose hash lies in its parameters.
    int getHashAlgFromSignAlg(RAlgorithmIdentifier& signature, int& hash);
    /// The hash, and the type of key that the identifier names, for a signature to verify; fails as the above.
    int getSignatureScheme(RAlgorithmIdentifier& signature, SignatureScheme& scheme);
    int parseHashAlgID(RAlgorithmIdentifier& digest, int& hash);
    /// The signature code for alg::kRsa1024 or alg::kRsa2048 with a hash.
    int makeRSASignAlg(int key, int hash, bool pss, int& signature);

    // Where an algorithm has no parameters, the builders leave those of `out` as they are.

    /// `keyOid` is the algorithm of an RSA or KCDSA key, or oid::kRsassaPss.
    int makeSignAlgID(ByteView keyOid, int hash, RAlgorithmIdentifier& out);
    /// The same for a SignerInfo, where an RSA signature goes by the name of its key (RFC 3370, 3.2).
    int makeDigestEncAlgID(ByteView keyOid, int hash, RAlgorithmIdentifier& out);
    int makeSymmetricAlgID(int cipher, int cipherMode, ByteView iv, RAlgorithmIdentifier& out);
    /// MD2 and MD5 get NULL parameters, the others none.
    int makeDigestAlgID(int hash, RAlgorithmIdentifier& out);
    int makeDigestAlgID(ByteView oid, RAlgorithmIdentifier& out);

private:
    /// The failures in which the two signature builders differ.
    struct SignatureSites {
        int kcdsaHash;
        int kcdsa1Hash;
        const char* hashVerb;
        int unknownKey;
    };

    int makeSignatureId(ByteView keyOid, int hash, const SignatureSites& sites, RAlgorithmIdentifier& out);
};

}  // namespace Halyard
