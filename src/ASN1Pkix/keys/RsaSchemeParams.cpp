/*
 * Stores the hash and the mask generation function of an RSA scheme, or marks them absent when
 * they equal the SHA-1 defaults. Both setters inspect the argument first and set the presence bit
 * last, after the copy has succeeded.
 */
#include "ASN1Pkix/keys/RsaSchemeParams.h"

#include "ASN1Pkix/Oids.h"

namespace Halyard {

int RsaSchemeParams::setHashAlgorithm(RAlgorithmIdentifier& hash) {
    enter();
    const bool isSha1 = hash.getAlgorithm().text() == oid::kSha1;
    // getAlgorithm() reports failure through the status of `hash`, so isSha1 counts only once this
    // test has passed.
    if (hash.status() != 0) return fail(1, "data", hash);

    if (isSha1) {
        m_ucBitMask &= ~kHasHashAlgorithm;
        return 0;
    }
    if (const int step = copyMember(m_hashAlgorithm, "m_hashAlgorithm", hash, {.data = 2, .decode = 3})) return step;
    m_hashAlgorithm.setExplicitTag(0);
    m_ucBitMask |= kHasHashAlgorithm;
    return 0;
}

int RsaSchemeParams::setMaskGenAlgorithm(RAlgorithmIdentifier& function) {
    enter();
    const bool isMgf1 = function.getAlgorithm().text() == oid::kMgf1;
    if (function.status() != 0) return fail(1, "data", function);
    RAlgorithmIdentifier hash;
    if (const int step = decodeMember(hash, "hashAlg", function.getParameters(), Copy::No, 2)) return step;
    const bool isSha1 = hash.getAlgorithm().text() == oid::kSha1;
    if (hash.status() != 0) return fail(3, "hashAlg", hash);

    // Both parts must be at their default: MGF1 over SHA-256 has the default function but must
    // still be stored.
    if (isMgf1 && isSha1) {
        m_ucBitMask &= ~kHasMaskGenAlgorithm;
        return 0;
    }
    if (const int step = copyMember(m_maskGenAlgorithm, "m_maskGenAlgorithm", function, {.data = 4, .decode = 5})) {
        return step;
    }
    m_maskGenAlgorithm.setExplicitTag(1);
    m_ucBitMask |= kHasMaskGenAlgorithm;
    return 0;
}

}  // namespace Halyard
