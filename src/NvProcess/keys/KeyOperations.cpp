#include "NvProcess/keys/KeyOperations.h"

#include "ASN1/ASN1Integer.h"
#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/keys/DsaKeyRecord.h"
#include "ASN1Pkix/keys/RKCDSAParameters.h"
#include "ASN1Pkix/keys/RRSAPrivateKey.h"
#include "ASN1Pkix/keys/RRSAPublicKey.h"
#include "NvProcess/cert/PAlgorithmUtil.h"
#include "Util/Format.h"

namespace Halyard {
namespace {

constexpr size_t kSmallKeyBits = 1024;
constexpr size_t kLargeKeyBits = 2048;

}  // namespace

size_t KeyOperations::bitsOf(const ASN1Integer& number) {
    return number.getMagnitude().size() * 8;
}

int KeyOperations::rsaKeyCode(size_t bits) {
    if (bits == kSmallKeyBits) return alg::kRsa1024;
    return bits == kLargeKeyBits ? alg::kRsa2048 : 0;
}

std::string KeyOperations::untakenKey(const KeyFields& fields, bool isPrivate) {
    const auto bitsText = [](const char* family, size_t bits) {
        return bits == kSmallKeyBits || bits == kLargeKeyBits ? std::string() : formatText("%s %zu bits", family, bits);
    };
    if (fields.algorithm == oid::kRsaEncryption) {
        if (isPrivate) {
            RRSAPrivateKey rsa;
            return rsa.fromASN1Object(fields.key, Copy::No) == 0 ? bitsText("RSA", bitsOf(rsa.m_modulus)) : "";
        }
        RRSAPublicKey rsa;
        return rsa.fromASN1Object(fields.key, Copy::No) == 0 ? bitsText("RSA", bitsOf(rsa.m_modulus)) : "";
    }
    if (isKcdsaKey(fields.algorithm)) {
        RKCDSAParameters domain;
        if (domain.fromASN1Object(fields.parameters, Copy::No) != 0) return {};
        const size_t length = domain.getP().size();
        const size_t bits = length * 8;
        // Nothing of the key is longer than p, j and the validation parameters included: else each use of it would
        // cost what the longer value holds, as the parameters are copied with the AlgorithmIdentifier each time.
        const RKCDSAValidationParms& validation = domain.m_validationParms;
        const bool isLongerDomain =
            domain.getQ().size() > length || domain.getG().size() > length ||
            (domain.has(RKCDSAParameters::kHasJ) && domain.m_j.getMagnitude().size() > length) ||
            (domain.has(RKCDSAParameters::kHasValidationParms) &&
             (validation.m_seed.getValue().size() > length || validation.m_count.getMagnitude().size() > length));
        ASN1Integer y;
        const bool isLonger = isLongerDomain || (!isPrivate && y.fromASN1Object(fields.key, Copy::No) == 0 &&
                                                 y.getMagnitude().size() > length);
        if (domain.status() != 0) return {};
        const std::string text = bitsText("KCDSA", bits);
        return text.empty() && isLonger ? formatText("KCDSA %zu bits with a value longer than p", bits) : text;
    }
    if (fields.algorithm.empty()) return {};
    const char* family = isEllipticCurveKey(fields.algorithm) ? "ECDSA" : fields.algorithm == oid::kDsa ? "DSA" : "key";
    return formatText("%s (%s)", family, ByteString(fields.algorithm).c_str());
}

int KeyOperations::readKcdsaDomain(ByteView parameters, DsaKeyRecord& key) {
    RKCDSAParameters domain;
    if (domain.fromASN1Object(parameters, Copy::No) != 0) return fail(4, "kcdsaParams", domain);
    key.m_p.setUnsignedValue(domain.getP());
    key.m_q.setUnsignedValue(domain.getQ());
    key.m_g.setUnsignedValue(domain.getG());
    // A negative p, q or g is no domain (the getters hand out its octets all the same).
    return domain.status() == 0 ? 0 : fail(4, "kcdsaParams", domain);
}

int KeyOperations::selectKcdsaSignature(int hash, size_t bits, int& code, int site) {
    const bool sha1 = hash == alg::kSha1;
    if (bits == kLargeKeyBits) {
        code = sha1 ? alg::kKcdsa2048Sha1 : alg::kKcdsa2048Sha256;
    } else if (bits == kSmallKeyBits && sha1) {
        code = alg::kKcdsa1024Sha1;
    } else {
        return fail(site, "nPrivateKey",
                    formatText("The %s with KCDSA %zubit is not supported.", sha1 ? "SHA1" : "SHA256", bits));
    }
    return 0;
}

int KeyOperations::selectRsaSignature(SignatureScheme scheme, EngineKey& key, int site) {
    if (!key.isRsa()) return 0;
    PAlgorithmUtil algUtil;
    if (algUtil.makeRSASignAlg(key.code, scheme.hash, scheme.pss, key.code) != 0) return fail(site, "algUtil", algUtil);
    return 0;
}

int KeyOperations::selectRsaPadding(EncryptionScheme scheme, EngineKey& key) {
    if (!scheme.oaep || !key.isRsa()) return 0;
    if (key.code == alg::kRsa1024) {
        if (scheme.hash != alg::kSha1)
            return fail(5, "this", "The other(not SHA1) hashWithRSAOAEP 1024 is not supported.");
        key.code = alg::kRsaOaep1024Sha1;
    } else if (scheme.hash == alg::kSha1) {
        key.code = alg::kRsaOaep2048Sha1;
    } else if (scheme.hash == alg::kSha256) {
        key.code = alg::kRsaOaep2048Sha256;
    } else {
        return fail(6, "this", "The other(not SHA1 or SHA256) hashWithRSAOAEP 2048 is not supported.");
    }
    return 0;
}

}  // namespace Halyard
