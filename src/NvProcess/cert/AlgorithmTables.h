/*
 * Constant tables that pair algorithm codes with object identifiers, and linear lookups that give
 * the first matching row or null. PAlgorithmUtil searches them by identifier to read, and by code
 * or by key and hash to write. Because the first match wins, row order carries meaning: where an
 * identifier or a code stands in several rows, a lookup by that column alone sees only the
 * topmost.
 */
#pragma once

#include <algorithm>
#include <string_view>

#include "ASN1Pkix/Oids.h"
#include "NvCrypto/AlgorithmCodes.h"

/// What PAlgorithmUtil knows: it reads these tables from left to right and from right to left.
namespace Halyard::algorithms {

struct Code {
    int code;
    std::string_view oid;
};

inline constexpr Code kHashes[] = {
    {alg::kMd5, oid::kMd5},       {alg::kSha1, oid::kSha1},     {alg::kSha256, oid::kSha256},
    {alg::kSha512, oid::kSha512}, {alg::kHas160, oid::kHas160},
};

inline constexpr Code kMacs[] = {
    {alg::kHmacSha1, oid::kHmacSha1},
    {alg::kHmacSha256, oid::kHmacWithSha256},
    {alg::kDesMac, oid::kDesMac},
};

struct Cipher {
    // Marks a row that serves writing alone. DES in OFB mode, for instance, can be built by
    // makeSymmetricAlgID, but oid2code refuses its identifier with 16, like an unknown one.
    static constexpr int kNeverRead = 0;

    // kAria and kAria128 both list kGpkiAria128Cbc. The kAria128 row stands first, so reading
    // gives kAria128, while writing kAria finds its own row further down.
    int code;
    int mode;
    std::string_view oid;
    int noModeSite;  ///< how oid2code fails when it has nowhere to put the mode
};

/// Of several identifiers for one cipher and mode, the first is written.
inline constexpr Cipher kCiphers[] = {
    {alg::kDes, mode::kEcb, oid::kDesEcb, 1},
    {alg::kDes, mode::kCbc, oid::kDesCbc, 2},
    {alg::kDes, mode::kOfb, oid::kDesOfb, Cipher::kNeverRead},
    {alg::kSeed, mode::kEcb, oid::kSeedEcb, 3},
    {alg::kSeed, mode::kCbc, oid::kSeedCbc, 4},
    {alg::kSeed, mode::kOfb, oid::kSeedOfb, Cipher::kNeverRead},
    {alg::kRc2_40, mode::kCbc, oid::kRc2Cbc, 5},
    {alg::kTripleDes, mode::kCbc, oid::kDesEde3Cbc, 7},
    {alg::kAria128, mode::kCbc, oid::kGpkiAria128Cbc, 10},
    {alg::kAria128, mode::kCbc, oid::kAria128Cbc, 10},
    {alg::kAria128, mode::kCbc, oid::kKisaAria128Cbc, 10},
    {alg::kAria, mode::kCbc, oid::kGpkiAria128Cbc, Cipher::kNeverRead},
    {alg::kAria192, mode::kCbc, oid::kAria192Cbc, 11},
    {alg::kAria256, mode::kCbc, oid::kAria256Cbc, 12},
    {alg::kAes128, mode::kCbc, oid::kAes128Cbc, 13},
    {alg::kAes192, mode::kCbc, oid::kAes192Cbc, 14},
    {alg::kAes256, mode::kCbc, oid::kAes256Cbc, 15},
};

struct Signature {
    std::string_view keyOid;  ///< empty for one that is never written
    int hash;
    std::string_view oid;
};

// makeSignatureId matches key and hash together, getHashAlgFromSignAlg the identifier alone. Rows
// without a key can therefore repeat a hash: they are found only by their identifier.
inline constexpr Signature kSignatures[] = {
    {oid::kRsaEncryption, alg::kMd5, oid::kMd5WithRsaEncryption},
    {oid::kRsaEncryption, alg::kSha1, oid::kSha1WithRsaEncryption},
    {oid::kRsaEncryption, alg::kSha256, oid::kSha256WithRsaEncryption},
    {oid::kRsaEncryption, alg::kSha512, oid::kSha512WithRsaEncryption},
    {oid::kRsaEncryption, alg::kHas160, oid::kHas160WithRsaEncryption},
    {oid::kKcdsa, alg::kSha1, oid::kKcdsaWithSha1},
    {oid::kKcdsa, alg::kHas160, oid::kKcdsaWithHas160},
    {oid::kKcdsa1, alg::kSha1, oid::kKcdsa1WithSha1},
    {oid::kKcdsa1, alg::kSha256, oid::kKcdsa1WithSha256},
    {oid::kKcdsa1, alg::kHas160, oid::kKcdsa1WithHas160},
    {{}, alg::kSha1, oid::kDsaWithSha1},
    {{}, alg::kSha1, oid::kEcdsaWithSha1},
    {{}, alg::kSha256, oid::kEcdsaWithSha256},
    {{}, alg::kHas160, oid::kEcKcdsaWithHas160},
};

struct RsaSignature {
    // Stands in `pss` where a key and hash have no PSS code. makeRSASignAlg tests for it, so 0 is
    // not handed out as a signature code.
    static constexpr int kNoPss = 0;

    int key;
    int hash;
    int pkcs1;
    int pss;
};

inline constexpr RsaSignature kRsaSignatures[] = {
    {alg::kRsa1024, alg::kMd5, alg::kRsa1024Md5, RsaSignature::kNoPss},
    {alg::kRsa2048, alg::kMd5, alg::kRsa2048Md5, RsaSignature::kNoPss},
    {alg::kRsa1024, alg::kSha1, alg::kRsa1024Sha1, alg::kRsaPss1024Sha1},
    {alg::kRsa2048, alg::kSha1, alg::kRsa2048Sha1, alg::kRsaPss2048Sha1},
    {alg::kRsa1024, alg::kSha256, alg::kRsa1024Sha256, alg::kRsaPss1024Sha256},
    {alg::kRsa2048, alg::kSha256, alg::kRsa2048Sha256, alg::kRsaPss2048Sha256},
    {alg::kRsa1024, alg::kSha512, alg::kRsa1024Sha512, RsaSignature::kNoPss},
    {alg::kRsa2048, alg::kSha512, alg::kRsa2048Sha512, RsaSignature::kNoPss},
};

/// The first row that `matches`, or null.
template <class Row, size_t N>
const Row* findRow(const Row (&table)[N], const auto& matches) {
    // find_if gives the end of the table when nothing matches; callers test for null instead.
    const Row* row = std::find_if(table, table + N, matches);
    return row == table + N ? nullptr : row;
}

template <class Row, size_t N>
const Row* findOid(const Row (&table)[N], std::string_view oid) {
    return findRow(table, [&](const Row& row) { return row.oid == oid; });
}

template <class Row, size_t N>
const Row* findCode(const Row (&table)[N], int code) {
    // In kCiphers this ignores the mode. code2oid can use it because it has already refused the
    // ciphers whose identifier depends on one.
    return findRow(table, [&](const Row& row) { return row.code == code; });
}

}  // namespace Halyard::algorithms
