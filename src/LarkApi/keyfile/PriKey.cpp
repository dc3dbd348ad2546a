// The log gives only the length of a key file: its password could be guessed from a dump.

#include <optional>
#include <utility>

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/KeyDescription.h"
#include "LarkApi/keyfile/KeyFile.h"
#include "NvProcess/keys/KeyTypes.h"
#include "NvProcess/keys/PCryptUtil.h"
#include "NvProcess/keys/PPrivateKeyUtil.h"
#include "lark/keyfile.h"

using namespace Halyard;

namespace {

// Splits SymAlg: the low byte is the cipher code and everything above it selects the PRF. For
// example, 0x103 would split into cipher 0x03 and PRF bits 0x100.
constexpr unsigned kCipherMask = 0xFF;

/// None when the key, which has been parsed, is malformed inside or on an elliptic curve.
std::optional<KeyDescription> describe(PPrivateKeyUtil& key) {
    const ByteString& algorithm = key.m_bsAlgorithm;
    if (algorithm == oid::kRsaEncryption) {
        // parsePriKeyInfo has only separated the outer fields, so the RSA key inside is parsed
        // here before its modulus can be measured.
        if (key.parseRSAPriKey(key.m_bsPrivateKey) != 0) return std::nullopt;
        return KeyDescription{"RSA", key.getModulus().size()};
    }
    if (isKcdsaKey(algorithm)) {
        ByteString p, q, g;
        // The reported length is that of p; q and g are read only because the parser gives all
        // three.
        if (key.parseKCDSAParam(key.m_bsParameters, p, q, g) != 0) return std::nullopt;
        return KeyDescription{"KCDSA", p.size()};
    }
    // Curve parameters are parsed just to refuse malformed ones. A good curve key and a key of an
    // unrecognised algorithm both end in the default description below, which is not an error.
    if (isEllipticCurveKey(algorithm) && key.parseECCParam(key.m_bsParameters) != 0) return std::nullopt;
    return KeyDescription{};
}

// Compares all bits above the cipher byte as one value, so an unknown bit, or two PRF codes
// combined, gives none. A bare cipher code leaves 0 there and gets HMAC-SHA1.
std::optional<int> prfOf(unsigned symAlg) {
    switch (symAlg & ~kCipherMask) {
        case 0:
        case LARK_PRIKEY_PRF_HMAC_SHA1: return alg::kHmacSha1;
        case LARK_PRIKEY_PRF_HMAC_SHA256: return alg::kHmacSha256;
        default: return std::nullopt;
    }
}

}  // namespace

// Algorithm and KeyLen are the caller's buffers and must have room for LARK_PRIKEY_ALGORITHM_SIZE
// and LARK_PRIKEY_KEYLEN_SIZE characters: those constants are the only sizes known here. Neither
// is filled until the key has been parsed and described.
int LARK_PRIKEY_GetPriKeyInfo(LarkApiContext* ctx, const LarkBinStr* PrivateKeyInfo, char* Algorithm, char* KeyLen) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(PrivateKeyInfo)) return call.badArgument(msg::kNeedPrivateKey);
        if (!Algorithm) return call.nullPointer("Algorithm");
        if (!KeyLen) return call.nullPointer("KeyLen");

        PPrivateKeyUtil key;
        if (key.parsePriKeyInfo(view(PrivateKeyInfo)) != 0)
            return call.failCore(LARK_ERR_BAD_PRIVATE_KEY, derExpected(view(PrivateKeyInfo)), key);
        const std::optional<KeyDescription> description = describe(key);
        if (!description) return call.failCore(LARK_ERR_BAD_PRIVATE_KEY, key);

        fillText(Algorithm, LARK_PRIKEY_ALGORITHM_SIZE, description->algorithm);
        fillText(KeyLen, LARK_PRIKEY_KEYLEN_SIZE, description->sizeText());
        call.info().print("(OUT) Algorithm = %s", Algorithm);
        call.info().print("(OUT) KeyLen = %s", KeyLen);
        return LARK_OK;
    });
}

// The cipher is judged before the PRF, so a SymAlg that is wrong in both parts is reported as an
// unsupported cipher.
int LARK_PRIKEY_Encrypt(LarkApiContext* ctx, unsigned int SymAlg, const char* Passwd, const LarkBinStr* PrivateKey,
                        LarkBinStr* pEncPriKey) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(Passwd)) return call.badArgument(msg::kNeedPassword);
        if (isAbsent(PrivateKey)) return call.badArgument("암호화할 개인키를 지정해 주세요.");
        if (!pEncPriKey) return call.nullPointer("pEncPriKey");
        call.info().print("(IN) SymAlg = %d", static_cast<int>(SymAlg));

        Pkcs8Scheme scheme{};
        if (const int status = mapSymmetricAlgorithm(call, SymAlg & kCipherMask, scheme)) return status;
        const std::optional<int> prf = prfOf(SymAlg);
        if (!prf) return call.fail(LARK_ERR_UNSUPPORTED_MAC, "개인키 암호화에 지원되지 않는 맥 알고리즘 입니다.");

        PPKCS8 file;
        // Must come before encryptKeyFile, which takes no scheme of its own and uses the one set
        // on `file`.
        file.setAlgorithm(scheme, *prf);
        ByteString encrypted;
        if (const int status = encryptKeyFile(call, file, Passwd, view(PrivateKey), encrypted)) return status;
        // Logged before `encrypted` is moved into the output.
        call.info().length("(OUT) EncPrikey", encrypted.size());
        return call.deliver(std::move(encrypted), pEncPriKey, "pEncPriKey");
    });
}

// Sets no algorithm on `file` and asks the caller for none: decryptKeyFile finds the scheme in the
// encrypted key itself.
int LARK_PRIKEY_Decrypt(LarkApiContext* ctx, const char* Passwd, const LarkBinStr* EncPriKey, LarkBinStr* pPriKey) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(Passwd)) return call.badArgument(msg::kNeedPassword);
        if (isAbsent(EncPriKey)) return call.badArgument("복호화할 개인키를 지정해 주세요.");
        if (!pPriKey) return call.nullPointer("pPriKey");
        call.info().length("(IN) EncPrikey", view(EncPriKey).size());

        PPKCS8 file;
        ByteString key;
        if (const int status = decryptKeyFile(call, file, Passwd, view(EncPriKey), key)) return status;
        return call.deliver(std::move(key), pPriKey, "pPriKey");
    });
}

// Opens the key with the old password and seals it with the new one. The key in the clear stays in
// a local and is not delivered, and a wrong old password ends the call before anything is
// encrypted.
int LARK_PRIKEY_ChangePasswd(LarkApiContext* ctx, const char* OldPasswd, const char* NewPasswd,
                             const LarkBinStr* EncPriKey, LarkBinStr* pNewPriKey) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(OldPasswd)) return call.badArgument("기존 개인키 비밀번호를 지정해 주세요.");
        if (isAbsent(NewPasswd)) return call.badArgument("새 개인키 비밀번호를 지정해 주세요.");
        if (isAbsent(EncPriKey)) return call.badArgument("비밀번호를 변경할 개인키를 지정해 주세요.");
        if (!pNewPriKey) return call.nullPointer("pNewPriKey");
        call.info().length("(IN) EncPriKey", view(EncPriKey).size());

        PPKCS8 file;  // carries the scheme over
        ByteString key;
        ByteString encrypted;
        // Decryption comes first for a second reason besides yielding the key: it leaves the
        // scheme in `file`. A fresh PPKCS8 for the next step would lose it, and the new file might
        // not be protected as the old one was.
        if (const int status = decryptKeyFile(call, file, OldPasswd, view(EncPriKey), key)) return status;
        if (const int status = encryptKeyFile(call, file, NewPasswd, key, encrypted)) return status;
        call.info().length("(OUT) EncPriKey", encrypted.size());
        return call.deliver(std::move(encrypted), pNewPriKey, "priKey");
    });
}

// Takes the private key in the clear, as there is no password to open it with. The certificate is
// logged, the key is not, not even its length.
int LARK_PRIKEY_CheckKeyPair(LarkApiContext* ctx, const LarkBinStr* Cert, const LarkBinStr* PriKey) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(Cert)) return call.badArgument(msg::kNeedCert);
        if (isAbsent(PriKey)) return call.badArgument(msg::kNeedPrivateKey);
        logData(call.info(), "(IN) Cert", view(Cert));

        PCryptUtil check;
        // Calls the check directly rather than through keyBelongsToCert, which answers only yes or
        // no: the failure can then pass on what `check` has to say.
        if (check.verifyKeyPairsWithCert(view(Cert), view(PriKey)) != 0)
            return call.failCore(LARK_ERR_KEY_PAIR_MISMATCH, check);
        return LARK_OK;
    });
}
