/*
 * Translates algorithm codes to object identifiers and back, and fills AlgorithmIdentifiers for
 * signatures, digests and ciphers. The public methods look up a row in the constant tables, then
 * write their output or fail with a site number of their own. Both signature builders lead to
 * makeSignatureId and pass it the numbers and wording in which their failures differ. Successful
 * builders end in setIdentifier. No call relies on an earlier one, as the class holds no algorithm
 * state.
 */
#include "NvProcess/cert/PAlgorithmUtil.h"

#include <optional>

#include "ASN1/ASN1Null.h"
#include "ASN1Pkix/keys/RRC2_CBC_Parameter.h"
#include "ASN1Pkix/keys/RRSASSA_PSS_params.h"
#include "NvProcess/cert/AlgorithmTables.h"
#include "NvProcess/keys/KeyTypes.h"
#include "Util/Format.h"

namespace Halyard {

using namespace algorithms;

namespace {

constexpr char kUnknownCodeFormat[] = "nAlg (%d) is unknown algorithm code.";

/// How a cipher whose identifier depends on the mode is refused.
struct ModeSites {
    int missing;      ///< in code2oid
    int unsupported;  ///< in makeSymmetricAlgID
    const char* unsupportedVerb;
};

/// None for a cipher that has one identifier whatever the mode, and for any other code.
std::optional<ModeSites> modeSitesOf(int cipher) {
    // A value here means that the mode helps to choose the identifier: code2oid, which is given no
    // mode, must refuse the cipher, and makeSymmetricAlgID must match the mode as well. For
    // kAes128 the first fails with 6 and the second with 7.
    switch (cipher) {
        case alg::kDes: return ModeSites{1, 1, "is"};
        case alg::kSeed: return ModeSites{2, 2, "is"};
        case alg::kAria:
        case alg::kAria128:
        case alg::kAria192:
        case alg::kAria256: return ModeSites{5, 6, "does"};
        case alg::kAes128:
        case alg::kAes192:
        case alg::kAes256: return ModeSites{6, 7, "does"};
        default: return std::nullopt;
    }
}

/// The salt is as long as the hash (RFC 4055, 3.1). With SHA-1 every field has its default.
ByteString pssParameters(int hash) {
    constexpr int kSha256Size = 32;
    RRSASSA_PSS_params parameters;
    // The caller admits SHA-1 and SHA-256 only. Any other hash would pass this test by and be
    // described by the SHA-1 defaults.
    if (hash == alg::kSha256) {
        RAlgorithmIdentifier digest;
        digest.setAlgorithm(oid::kSha256);
        RAlgorithmIdentifier mask;
        mask.setAlgorithm(oid::kMgf1);
        // MGF1 has a hash of its own as its parameter, so SHA-256 must be named here as well as in
        // the hash field; the default of both is SHA-1.
        mask.setParameters(digest.toASN1Object());

        parameters.setHashAlgorithm(digest);
        parameters.setMaskGenAlgorithm(mask);
        parameters.setSaltLength(kSha256Size);
    }
    return parameters.takeASN1Object();
}

/// Ends a builder. `oid` is one of ours, so it cannot be refused.
int setIdentifier(RAlgorithmIdentifier& out, ByteView oid, ByteView parameters = {}) {
    if (!parameters.empty()) out.setParameters(parameters);
    return out.setAlgorithm(oid);
}

int setDigest(RAlgorithmIdentifier& out, std::string_view id) {
    return id == oid::kMd2 || id == oid::kMd5 ? setIdentifier(out, id, ASN1Null::kDer) : setIdentifier(out, id);
}

}  // namespace

int PAlgorithmUtil::code2oid(int algorithm, ByteString& oid) {
    enter();
    if (const std::optional<ModeSites> sites = modeSitesOf(algorithm)) {
        return fail(sites->missing, "nAlg", "The encryption mode(0) dose not supported.");
    }
    const Code* hash = findCode(kHashes, algorithm);
    const Cipher* cipher = findCode(kCiphers, algorithm);
    if (!hash && !cipher) return fail(7, "nAlg", formatText("The Algorithm Code(%d) dose not supported.", algorithm));
    oid = hash ? hash->oid : cipher->oid;
    return 0;
}

int PAlgorithmUtil::oid2code(ByteView oid, int& algorithm, int* cipherMode, int rc2Version) {
    enter();
    // Hashes and MACs have no mode, so they are settled first and `cipherMode` may be null; it is
    // not written.
    for (const Code* row : {findOid(kHashes, oid.text()), findOid(kMacs, oid.text())}) {
        if (!row) continue;
        algorithm = row->code;
        return 0;
    }

    const Cipher* cipher = findOid(kCiphers, oid.text());
    if (!cipher || cipher->noModeSite == Cipher::kNeverRead) {
        return fail(16, "nAlg", ByteString::concat({oid, " algorithm is not supported."}));
    }
    if (!cipherMode) return fail(cipher->noModeSite, "bsAlgOid", "pMode is NULL.");
    // The RC2 identifier does not tell the key size, which lies in the parameter version. The code
    // stands for 40 bits alone, so 160 is accepted and the default 0 fails with 6. Both checks
    // precede the writes, so a refused call changes neither output.
    if (cipher->code == alg::kRc2_40 && rc2Version != kRc2Version40) {
        return fail(6, "nParamVer", formatText("nParamVer(%d) is not supported.", rc2Version));
    }
    algorithm = cipher->code;
    *cipherMode = cipher->mode;
    return 0;
}

int PAlgorithmUtil::getHashAlgFromSignAlg(RAlgorithmIdentifier& signature, int& hash) {
    enter();
    const ByteString& id = signature.getAlgorithm();
    if (signature.status() != 0) return fail(1, "pSignAlgID", signature);
    const Signature* row = findOid(kSignatures, id.text());
    if (!row) return fail(2, "bsSignature", formatText("The %s signature algorithm is not supported.", id.c_str()));
    hash = row->hash;
    return 0;
}

int PAlgorithmUtil::getSignatureScheme(RAlgorithmIdentifier& signature, SignatureScheme& scheme) {
    const int result = getHashAlgFromSignAlg(signature, scheme.hash);
    // A result of 0 proves that the identifier has a row, so this second lookup cannot give null.
    // The key is empty for the DSA, ECDSA and EC-KCDSA rows.
    if (result == 0) scheme.namedKey = findOid(kSignatures, signature.getAlgorithm().text())->keyOid;
    return result;
}

int PAlgorithmUtil::parseHashAlgID(RAlgorithmIdentifier& digest, int& hash) {
    enter();
    const ByteString& id = digest.getAlgorithm();
    if (digest.status() != 0) return fail(1, "pHashAlgID", digest);
    const Code* row = findOid(kHashes, id.text());
    if (!row) return fail(2, "bsHashAlg", formatText("%s is not supported hash algorithm.", id.c_str()));
    hash = row->code;
    return 0;
}

int PAlgorithmUtil::makeRSASignAlg(int key, int hash, bool pss, int& signature) {
    enter();
    // kRsa2048 with kSha256 gives kRsa2048Sha256, or kRsaPss2048Sha256 when `pss` is set. kHas160
    // has no row and fails with 1; kSha512 has one without a PSS code, so it fails with 2 only
    // when `pss` is set.
    const auto* row = findRow(kRsaSignatures, [&](const RsaSignature& r) { return r.key == key && r.hash == hash; });
    if (!row) return fail(1, "nSignAlg", formatText("The Hash(%d) with RSA(%d) is not supported.", hash, key));
    if (pss && row->pss == RsaSignature::kNoPss) {
        return fail(2, "nKeyAlgo", formatText("The PSS for RSA(%d) is not supported.", row->pkcs1));
    }
    signature = pss ? row->pss : row->pkcs1;
    return 0;
}

int PAlgorithmUtil::makeSignAlgID(ByteView keyOid, int hash, RAlgorithmIdentifier& out) {
    enter();
    return makeSignatureId(keyOid, hash, {.kcdsaHash = 5, .kcdsa1Hash = 7, .hashVerb = "is", .unknownKey = 17}, out);
}

int PAlgorithmUtil::makeDigestEncAlgID(ByteView keyOid, int hash, RAlgorithmIdentifier& out) {
    enter();
    // This identifier names the key alone, so the hash plays no part in it. RSASSA-PSS is a
    // different identifier and goes on to the shared builder.
    if (keyOid.text() == oid::kRsaEncryption) return setIdentifier(out, keyOid, ASN1Null::kDer);
    return makeSignatureId(keyOid, hash, {.kcdsaHash = 4, .kcdsa1Hash = 6, .hashVerb = "dose", .unknownKey = 16}, out);
}

int PAlgorithmUtil::makeSignatureId(ByteView keyOid, int hash, const SignatureSites& sites, RAlgorithmIdentifier& out) {
    const std::string_view key = keyOid.text();
    // The callers have already entered, so this does not. RSASSA-PSS has one identifier whatever
    // the hash and no row in kSignatures, hence a branch ahead of the lookup.
    if (key == oid::kRsassaPss) {
        if (hash == alg::kSha1 || hash == alg::kSha256) return setIdentifier(out, keyOid, pssParameters(hash));
        return fail(2, "nHashAlg", formatText("The RSA PSS With Hash Algorithm(%d) dose not supported.", hash));
    }
    // Must come before the lookup: an empty `keyOid` would match the rows without a key, and
    // kSha256 would then yield kEcdsaWithSha256 instead of a failure.
    if (key != oid::kRsaEncryption && key != oid::kKcdsa && key != oid::kKcdsa1) {
        return fail(sites.unknownKey, "bsAlg",
                    ByteString::concat({"ASymmetric Algorithm(", key, ") dose not support."}));
    }

    const auto* row = findRow(kSignatures, [&](const Signature& r) { return r.keyOid == key && r.hash == hash; });
    if (key == oid::kRsaEncryption) {
        if (row) return setIdentifier(out, row->oid, ASN1Null::kDer);
        return fail(1, "nHashAlg", formatText("The Hash Algorithm(%d) is not supported.", hash));
    }
    if (row) return setIdentifier(out, row->oid);
    return fail(key == oid::kKcdsa ? sites.kcdsaHash : sites.kcdsa1Hash, "nHashAlg",
                formatText("The Hash Algorithm(%d) %s not support.", hash, sites.hashVerb));
}

int PAlgorithmUtil::makeSymmetricAlgID(int cipher, int cipherMode, ByteView iv, RAlgorithmIdentifier& out) {
    enter();
    const std::optional<ModeSites> sites = modeSitesOf(cipher);
    // Without mode sites the mode is ignored, so triple DES finds its CBC row whatever
    // `cipherMode` says.
    const auto* row =
        findRow(kCiphers, [&](const Cipher& r) { return r.code == cipher && (!sites || r.mode == cipherMode); });
    // A code with neither row nor sites is unknown and fails with 8. A known cipher in a mode that
    // has no row, such as kAes256 in ECB, fails below with the number of its family, 7.
    if (!row && !sites) return fail(8, "nAlg", formatText(kUnknownCodeFormat, cipher));
    if (!row) {
        return fail(sites->unsupported, "pAlgOID",
                    formatText("The nMode(%d) %s not supported.", cipherMode, sites->unsupportedVerb));
    }

    // RC2 parameters hold a version beside the IV, and the one written is the one that oid2code
    // demands. The other ciphers take the IV as a bare OCTET STRING.
    if (cipher == alg::kRc2_40) {
        RRC2_CBC_Parameter parameters;
        parameters.setVersion(kRc2Version40);
        if (parameters.setIV(iv) != 0) return fail(3, "rc2CBCParameter", parameters);
        return setIdentifier(out, row->oid, parameters.toASN1Object());
    }
    ASN1OctetString parameters;
    parameters.borrowValue(iv);
    return setIdentifier(out, row->oid, parameters.toASN1Object());
}

int PAlgorithmUtil::makeDigestAlgID(int hash, RAlgorithmIdentifier& out) {
    enter();
    const Code* row = findCode(kHashes, hash);
    return row ? setDigest(out, row->oid) : fail(10, "nAlg", formatText(kUnknownCodeFormat, hash));
}

int PAlgorithmUtil::makeDigestAlgID(ByteView oid, RAlgorithmIdentifier& out) {
    enter();
    const std::string_view id = oid.text();
    // MD2 is accepted here though kHashes has no code for it, so the overload that takes a code
    // cannot ask for it.
    if (findOid(kHashes, id) || id == oid::kMd2 || id == oid::kKisaDigest) return setDigest(out, id);
    return fail(3, "bsAlg", ByteString::concat({"Digest Algorithm(", id, ") dose not support."}));
}

}  // namespace Halyard
