// The schemes of PPKCS8, and how each derives its key and IV from the password.

#include <algorithm>
#include <iterator>
#include <utility>

#include "ASN1Pkix/Oids.h"
#include "NvCrypto/NvHash.h"
#include "NvCrypto/NvMac.h"
#include "NvCrypto/NvRandom.h"
#include "NvProcess/cert/PAlgorithmUtil.h"
#include "NvProcess/containers/IterationCount.h"
#include "NvProcess/containers/PPKCS12.h"
#include "NvProcess/containers/PPKCS8.h"
#include "Util/Deployment.h"
#include "Util/Format.h"

namespace Halyard {
namespace {

constexpr int kSaltLength = 8;

/// The identifiers that are read and name one scheme each, in or outside PBES2.
constexpr std::pair<const char*, Pkcs8Scheme> kReadableSchemes[] = {
    {oid::kPbeWithMd5AndDesCbc, Pkcs8Scheme::Md5Des},
    {oid::kPbeWithSha1AndDesCbc, Pkcs8Scheme::Sha1Des},
    {oid::kPbeWithSha1AndSeedCbc, Pkcs8Scheme::Sha1Seed},
    {oid::kGpkiPbeWithSha1AndAriaCbc, Pkcs8Scheme::Sha1Aria},
    {oid::kKisaPbeWithSha1AndAriaCbc, Pkcs8Scheme::Sha1Aria},
    {oid::kGpkiPbeWithHas160AndAriaCbc, Pkcs8Scheme::Has160Aria},
    {oid::kKisaPbeWithHas160AndAriaCbc, Pkcs8Scheme::Has160Aria},
    {oid::kPbeWithShaAnd2KeyTripleDesCbc, Pkcs8Scheme::Sha1TwoKeyTripleDes},
    {oid::kPbeWithShaAnd3KeyTripleDesCbc, Pkcs8Scheme::TripleDes},
    {oid::kDesCbc, Pkcs8Scheme::Des},
    {oid::kDesEde3Cbc, Pkcs8Scheme::TripleDes},
    {oid::kGpkiAria128Cbc, Pkcs8Scheme::Aria128},
    {oid::kKisaAria128Cbc, Pkcs8Scheme::Aria128},
    {oid::kAria128Cbc, Pkcs8Scheme::Aria128},
    {oid::kAria192Cbc, Pkcs8Scheme::Aria192},
    {oid::kAria256Cbc, Pkcs8Scheme::Aria256},
    {oid::kAes128Cbc, Pkcs8Scheme::Aes128},
    {oid::kAes192Cbc, Pkcs8Scheme::Aes192},
    {oid::kAes256Cbc, Pkcs8Scheme::Aes256},
};

/// The function F of RFC 8018, 5.2.
ByteString PBKDF2_F(const Hmac& prf, ByteView salt, int iterations, u8 block) {
    const u8 blockNumber[] = {0, 0, 0, block};
    Digest link = prf.compute(salt, blockNumber);
    ByteString sum(link.view());
    for (int i = 1; i < iterations; ++i) {
        link = prf.compute(link);
        for (size_t j = 0; j < sum.size(); ++j) sum[j] ^= link[j];
    }
    return sum;
}

}  // namespace

bool PPKCS8::readsScheme(ByteView algorithm) {
    if (algorithm == oid::kPbes2) return true;
    // The identifiers from DES-CBC on name a cipher inside PBES2, not a scheme.
    return std::ranges::any_of(kReadableSchemes, [&](const auto& known) {
        return known.second < Pkcs8Scheme::Des && algorithm == known.first;
    });
}

const PPKCS8::Row& PPKCS8::row() const {
    using enum Derivation;
    static constexpr Row kRows[] = {
        {Pbkdf1, alg::kMd2, alg::kDes, 8, 8, oid::kPbeWithMd2AndDesCbc},
        {Pbkdf1, alg::kMd2, alg::kRc2_40, 5, 8, oid::kPbeWithMd2AndRc2Cbc},
        {Pbkdf1, alg::kMd5, alg::kDes, 8, 8, oid::kPbeWithMd5AndDesCbc},
        {Pbkdf1, alg::kMd5, alg::kRc2_40, 5, 8, oid::kPbeWithMd5AndRc2Cbc},
        {Pbkdf1, alg::kSha1, alg::kDes, 8, 8, oid::kPbeWithSha1AndDesCbc},
        {Pbkdf1, alg::kSha1, alg::kRc2_40, 5, 8, oid::kPbeWithSha1AndRc2Cbc},
        {Pbkdf1HashedIv, alg::kSha1, alg::kSeed, 16, 16, oid::kPbeWithSha1AndSeedCbc},
        {Pbkdf1FixedIv, alg::kSha1, alg::kSeed, 16, 16, oid::kSeedCbc},
        {Pkcs12, 0, alg::kGovernmentCipher, 16, 16, oid::kGpkiPbeWithSha1AndCipherCbc},
        {Pbkdf1HashedIv, alg::kHas160, alg::kGovernmentCipher, 16, 16, oid::kGpkiPbeWithHas160AndCipherCbc},
        {Pbkdf1HashedIv, alg::kSha1, alg::kAria128, 16, 16, oid::kGpkiPbeWithSha1AndAriaCbc},
        {Pbkdf1HashedIv, alg::kHas160, alg::kAria128, 16, 16, oid::kGpkiPbeWithHas160AndAriaCbc},
        {Pkcs12, 0, alg::kTwoKeyTripleDes, 16, 8, oid::kPbeWithShaAnd2KeyTripleDesCbc},
        {Pbkdf2, 0, alg::kDes, 8, 8, oid::kDesCbc},
        {Pbkdf2, 0, alg::kTripleDes, 24, 8, oid::kDesEde3Cbc},
        {Pbkdf2, 0, alg::kRc2_40, 5, 8, oid::kRc2Cbc},
        {Pbkdf2, 0, alg::kRc2_64, 8, 8, oid::kRc2Cbc},
        {Pbkdf2, 0, alg::kRc2_128, 16, 8, oid::kRc2Cbc},
        {Pbkdf2, 0, alg::kRc2_256, 32, 8, oid::kRc2Cbc},
        {Pbkdf2, 0, alg::kRc5_128, 16, 8, oid::kRc5CbcPad},
        {Pbkdf2, 0, alg::kRc5_160, 20, 8, oid::kRc5CbcPad},
        {Pbkdf2, 0, alg::kRc5Alt128, 16, 8, oid::kRc5CbcPad},
        {Pbkdf2, 0, alg::kRc5Alt160, 20, 8, oid::kRc5CbcPad},
        {Pbkdf2, 0, alg::kSeed, 16, 16, oid::kSeedCbc},
        {Pbkdf2, 0, alg::kGovernmentCipher, 16, 16, oid::kGpkiCipherCbc},
        {Pbkdf2, 0, alg::kAria128, 16, 16, oid::kGpkiAria128Cbc},
        {Pbkdf2, 0, alg::kAria192, 24, 16, oid::kAria192Cbc},
        {Pbkdf2, 0, alg::kAria256, 32, 16, oid::kAria256Cbc},
        {Pbkdf2, 0, alg::kAes128, 16, 16, oid::kAes128Cbc},
        {Pbkdf2, 0, alg::kAes192, 24, 16, oid::kAes192Cbc},
        {Pbkdf2, 0, alg::kAes256, 32, 16, oid::kAes256Cbc},
    };
    static_assert(std::size(kRows) == static_cast<size_t>(Pkcs8Scheme::Aes256), "a row for each scheme, in order");
    return kRows[static_cast<int>(m_nAlgIndex) - 1];
}

void PPKCS8::setAlgorithm(Pkcs8Scheme scheme, int prf) {
    m_nAlgIndex = scheme;
    m_nPrf = prf;
    m_bsIV.clear();
}

int PPKCS8::GetAlgorithm(ByteView oid, const KeyHints& hints) {
    const MethodScope scope(*this);
    if (oid == oid::kRc2Cbc) return chooseRc2(hints);
    // PBES1 takes RC2 with a 64-bit key (RFC 8018, 6.1.1), which no scheme here reads.
    if (oid == oid::kPbeWithMd2AndRc2Cbc || oid == oid::kPbeWithMd5AndRc2Cbc || oid == oid::kPbeWithSha1AndRc2Cbc) {
        return fail(4, "bsOID", ByteString::concat({"bsOID(", oid, ") : RC2 with a 64-bit key is not supported."}));
    }
    if (oid == oid::kSeedCbc || oid == oid::kSeedCbcPkcs12) {
        m_nAlgIndex = hints.inPbes2 ? Pkcs8Scheme::Seed : Pkcs8Scheme::Sha1SeedFixedIv;
        m_bPKCS12 = !hints.inPbes2 && oid == oid::kSeedCbcPkcs12;
        return 0;
    }
    for (const auto& [known, scheme] : kReadableSchemes) {
        if (oid != known) continue;
        m_nAlgIndex = scheme;
        m_bPKCS12 = oid == oid::kPbeWithShaAnd3KeyTripleDesCbc;
        return 0;
    }
    return fail(1, "bsOID", ByteString::concat({"bsOID(", oid, ") is unknown OID."}));
}

/// Of RC2 only the 40-bit form is read.
int PPKCS8::chooseRc2(const KeyHints& hints) {
    m_nAlgIndex = Pkcs8Scheme::Rc2_40;
    if (hints.rc2Version == PAlgorithmUtil::kRc2Version40) return 0;
    if (hints.rc2Version != 0) {
        return fail(2, "m_nKeyInfo", formatText("RC2ParameterVersion(%d) is not supported.", hints.rc2Version));
    }
    if (hints.keyLength == 0) return fail(1, "m_nKeyInfo & m_nKeyLength", "Key information does not enough.");
    if (std::cmp_equal(hints.keyLength, row().keyLength)) return 0;
    return fail(3, "m_nKeyLength", formatText("RC2KeyLength(%d) is not supported.", hints.keyLength));
}

int PPKCS8::drawSalt() {
    const MethodScope scope(*this, "PBE_Initialize");
    NvRandom random;
    if (random.GenerateRandom(alg::kRandom, kSaltLength, m_bsSalt) != 0) return fail(1, "random", random);
    return 0;
}

int PPKCS8::PBE_Initialize() {
    const MethodScope scope(*this);
    if (m_bPKCS12 || row().derivation == Derivation::Pkcs12) {
        PPKCS12 pkcs12;
        const PPKCS12::PbeInput input{*m_bsPassword, m_bsSalt, m_nIterationCount};
        if (pkcs12.keyGenAsc(input, PPKCS12::Purpose::Key, row().keyLength, m_bsKey) != 0)
            return fail(4, "pkcs12", pkcs12);
        if (pkcs12.keyGenAsc(input, PPKCS12::Purpose::Iv, row().ivLength, m_bsIV) != 0)
            return fail(5, "pkcs12", pkcs12);
        return 0;
    }
    if (row().derivation == Derivation::Pbkdf2) return PBKDF2() != 0 ? fail(7, "PBKDF2", *this) : 0;
    return PBKDF1() != 0 ? fail(6, "PBKDF1", *this) : 0;
}

// RFC 8018, 5.1. The national schemes need more IV than the digest has left, and hash that rest or use a fixed one.
int PPKCS8::PBKDF1() {
    const MethodScope scope(*this);
    if (!iterationCountInRange(m_nIterationCount)) {
        return fail(1, "m_nIterationCount", formatText(kBadIterationCount, m_nIterationCount));
    }
    NvHash hashes;
    std::optional<Hash> hash = hashes.open(row().hash);
    if (!hash) return fail(1, "hash", hashes);

    Digest derived = hash->update(*m_bsPassword).update(m_bsSalt).finish();
    for (int i = 1; i < m_nIterationCount; ++i) derived = hash->update(derived).finish();
    m_bsKey = derived.view().first(row().keyLength);

    const ByteView rest = derived.view().from(row().keyLength);
    switch (row().derivation) {
        case Derivation::Pbkdf1FixedIv: m_bsIV = deployment::kPkcs8SeedIv; break;
        case Derivation::Pbkdf1HashedIv: m_bsIV = hash->update(rest).finish().view().first(row().ivLength); break;
        default: m_bsIV = rest.first(row().ivLength);
    }
    return 0;
}

// RFC 8018, 5.2. Unless a file has named the IV, it is derived too, after the key.
int PPKCS8::PBKDF2() {
    const MethodScope scope(*this);
    if (!iterationCountInRange(m_nIterationCount)) {
        return fail(1, "m_nIterationCount", formatText(kBadIterationCount, m_nIterationCount));
    }
    NvMac macs;
    const std::optional<Hmac> prf = macs.openHmac(m_nPrf, *m_bsPassword);
    if (!prf) return fail(1, "mac", macs);

    const size_t needed = row().keyLength + (m_bsIV.empty() ? row().ivLength : 0);
    ByteString derived;
    for (u8 block = 1; derived.size() < needed; ++block) derived += PBKDF2_F(*prf, m_bsSalt, m_nIterationCount, block);
    m_bsKey = derived.view().first(row().keyLength);
    if (m_bsIV.empty()) m_bsIV = derived.view().sub(row().keyLength, row().ivLength);
    return 0;
}

}  // namespace Halyard
