/*
 * Translates the toolkit's numeric codes for algorithms, modes and paddings into the engine's
 * enumerations, using three constant tables and one linear search. The wrapper classes call the
 * getters with codes that may come from callers; a miss writes an error frame naming the code and
 * returns an empty optional. A code is therefore supported exactly when its table has a row for
 * it.
 */
#include "NvCrypto/NvCryptoBase.h"

#include "Util/Format.h"

namespace Halyard {
namespace {

template <class Value>
struct Mapping {
    int code;
    Value value;
};

// A constant in AlgorithmCodes.h is not enough: kMd2 and the RC5 codes have no row and are
// refused. The codes are distinct, so the order of rows does not matter. kAria and kAria128 share
// one engine value, so an AlgorithmId does not lead back to a single code.
constexpr Mapping<AlgorithmId> kAlgorithms[] = {
    {alg::kMd5, AlgorithmId::Md5},
    {alg::kSha1, AlgorithmId::Sha1},
    {alg::kSha256, AlgorithmId::Sha256},
    {alg::kSha512, AlgorithmId::Sha512},
    {alg::kHas160, AlgorithmId::Has160},
    {alg::kRandom, AlgorithmId::FipsRandom},
    {alg::kDes, AlgorithmId::Des},
    {alg::kTwoKeyTripleDes, AlgorithmId::TwoKeyTripleDes},
    {alg::kTripleDes, AlgorithmId::TripleDes},
    {alg::kSeed, AlgorithmId::Seed},
    {alg::kRc2_40, AlgorithmId::Rc2_40},
    {alg::kAria, AlgorithmId::Aria128},
    {alg::kAria128, AlgorithmId::Aria128},
    {alg::kAria192, AlgorithmId::Aria192},
    {alg::kAria256, AlgorithmId::Aria256},
    {alg::kAes128, AlgorithmId::Aes128},
    {alg::kAes192, AlgorithmId::Aes192},
    {alg::kAes256, AlgorithmId::Aes256},
    {alg::kRsa1024, AlgorithmId::Rsa1024},
    {alg::kRsa2048, AlgorithmId::Rsa2048},
    {alg::kRsaOaep1024Sha1, AlgorithmId::RsaOaep1024Sha1},
    {alg::kRsaOaep2048Sha1, AlgorithmId::RsaOaep2048Sha1},
    {alg::kRsaOaep2048Sha256, AlgorithmId::RsaOaep2048Sha256},
    {alg::kDesMac, AlgorithmId::DesMac},
    {alg::kHmacMd5, AlgorithmId::HmacMd5},
    {alg::kHmacSha1, AlgorithmId::HmacSha1},
    {alg::kHmacSha256, AlgorithmId::HmacSha256},
    {alg::kRsa1024Md5, AlgorithmId::Rsa1024Md5},
    {alg::kRsa1024Sha1, AlgorithmId::Rsa1024Sha1},
    {alg::kRsa1024Sha256, AlgorithmId::Rsa1024Sha256},
    {alg::kRsa1024Sha512, AlgorithmId::Rsa1024Sha512},
    {alg::kRsa2048Md5, AlgorithmId::Rsa2048Md5},
    {alg::kRsa2048Sha1, AlgorithmId::Rsa2048Sha1},
    {alg::kRsa2048Sha256, AlgorithmId::Rsa2048Sha256},
    {alg::kRsa2048Sha512, AlgorithmId::Rsa2048Sha512},
    {alg::kRsaPss1024Sha1, AlgorithmId::RsaPss1024Sha1},
    {alg::kRsaPss1024Sha256, AlgorithmId::RsaPss1024Sha256},
    {alg::kRsaPss2048Sha1, AlgorithmId::RsaPss2048Sha1},
    {alg::kRsaPss2048Sha256, AlgorithmId::RsaPss2048Sha256},
    {alg::kKcdsaGivenDomain, AlgorithmId::KcdsaGivenDomain},
    {alg::kKcdsa1024Sha1, AlgorithmId::Kcdsa1024Sha1},
    {alg::kKcdsa2048Sha1, AlgorithmId::Kcdsa2048Sha1},
    {alg::kKcdsa2048Sha256, AlgorithmId::Kcdsa2048Sha256},
};

// Key modes and block modes share this table. Whether a mode suits the chosen algorithm is not
// checked here.
constexpr Mapping<CipherMode> kModes[] = {
    {mode::kPrivateKey, CipherMode::PrivateKey},
    {mode::kPublicKey, CipherMode::PublicKey},
    {mode::kEcb, CipherMode::Ecb},
    {mode::kCbc, CipherMode::Cbc},
    {mode::kCfb, CipherMode::Cfb},
    {mode::kOfb, CipherMode::Ofb},
};

// kSsl and kTls map to the same type, since both fill with bytes of value n - 1: 5 bytes of data
// in an 8-byte block get three bytes of value 2, where kPkcs5 would add three of value 3.
constexpr Mapping<PaddingType> kPaddings[] = {
    {padding::kNone, PaddingType::None}, {padding::kZeros, PaddingType::Zeros}, {padding::kPkcs5, PaddingType::Pkcs5},
    {padding::kSsl, PaddingType::Ssl},   {padding::kTls, PaddingType::Ssl},
};

// N is deduced from the table, so a new row is searched without further change. A miss is an empty
// optional, so no engine value has to stand for "unknown".
template <class Value, size_t N>
std::optional<Value> lookUp(const Mapping<Value> (&table)[N], int code) {
    for (const Mapping<Value>& row : table) {
        if (row.code == code) return row.value;
    }
    return std::nullopt;
}

// The same number serves all three getters; the message tells which kind of code was refused.
constexpr int kUnmapped = -1;

}  // namespace

// For callers to whom an unknown code is no error. getZCRV_AlgID goes through it as well, so the
// two cannot disagree about what is supported.
std::optional<AlgorithmId> NvCryptoBase::findAlgorithm(int code) {
    return lookUp(kAlgorithms, code);
}

// Code 1000, for example, leaves "The AlgID(1000) is not supported." in the trace and returns
// nothing.
std::optional<AlgorithmId> NvCryptoBase::getZCRV_AlgID(int code) {
    enter();
    const std::optional<AlgorithmId> id = findAlgorithm(code);
    if (!id) fail(kUnmapped, formatText("The AlgID(%d) is not supported.", code).c_str());
    return id;
}

std::optional<CipherMode> NvCryptoBase::getZCRV_EncMode(int code) {
    enter();
    const std::optional<CipherMode> cipherMode = lookUp(kModes, code);
    if (!cipherMode) fail(kUnmapped, formatText("The Mode(%d) is not supported.", code).c_str());
    return cipherMode;
}

// Code 0 is a row of the table, so running without padding gives PaddingType::None; an empty
// result means an unknown code and nothing else.
std::optional<PaddingType> NvCryptoBase::getZCRV_Padding(int code) {
    enter();
    const std::optional<PaddingType> type = lookUp(kPaddings, code);
    if (!type) fail(kUnmapped, formatText("The Padding(%d) is not supported.", code).c_str());
    return type;
}

}  // namespace Halyard
