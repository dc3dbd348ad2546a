#pragma once

#include <string>

#include "NvProcess/ProcessBase.h"
#include "NvProcess/keys/KeyTypes.h"

namespace Halyard {

class ASN1Integer;
class DsaKeyRecord;

/// What PPrivateKey and PPublicKey share: the way from a key's type and size to the code of an operation.
class KeyOperations : public ProcessBase {
protected:
    using ProcessBase::ProcessBase;

    /// In whole octets: that is how key sizes are told apart.
    static size_t bitsOf(const ASN1Integer& number);
    /// alg::kRsa1024 or alg::kRsa2048; 0 for a modulus of any other size.
    static int rsaKeyCode(size_t bits);

public:
    /// What a key is, as "RSA 3072 bits" or "ECDSA (1 2 840 10045 2 1)", when no operation here takes a key of its
    /// algorithm or size: RSA and KCDSA are taken with 1,024 or 2,048 bits. Empty for a key that is taken, and for one
    /// that does not decode, which the operations refuse in their own words. `isPrivate` tells a PrivateKeyInfo's
    /// key from a SubjectPublicKeyInfo's.
    static std::string untakenKey(const KeyFields& fields, bool isPrivate);

protected:
    // Each step returns 0, or the site of the frame that it wrote for the calling method.

    /// Gives `key` the p, q and g of KCDSA domain parameters. 4: they do not decode.
    int readKcdsaDomain(ByteView parameters, DsaKeyRecord& key);
    /// For SHA-1 or SHA-256. `site`: a prime of `bits` does not go with the hash.
    int selectKcdsaSignature(int hash, size_t bits, int& code, int site);
    /// Turns an RSA key's code into that of its signature. `site`: there is no such signature.
    int selectRsaSignature(SignatureScheme scheme, EngineKey& key, int site);
    /// Turns an RSA key's code into that of its padding. 5, 6: no OAEP with that hash for 1,024 and 2,048 bits.
    int selectRsaPadding(EncryptionScheme scheme, EngineKey& key);
};

}  // namespace Halyard
