// Loading a certificate, and the getters of its basic fields.

#include <algorithm>
#include <optional>

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/KeyDescription.h"
#include "LarkApi/TimeText.h"
#include "LarkApi/cert/Getter.h"
#include "NvProcess/cert/PCertUtil2.h"
#include "NvProcess/cert/PPublicKeyUtil.h"
#include "NvProcess/keys/KeyTypes.h"
#include "Platform/Clock.h"
#include "Util/Format.h"
#include "Util/UDatePlus.h"
#include "lark/cert.h"

using namespace Halyard;

namespace {

// The getter is a template argument, so that each instance is a plain function of the form
// runTextGetter takes. The getter's outcome stays in `cert`, which is why checkRead is asked after
// the copy.
template <const ByteString& (PCertUtil::*getter)()>
int fieldText(ApiCall& call, PCertUtil& cert, ByteString& text) {
    text = (cert.*getter)();
    return checkRead(call, cert);
}

// Takes the value of the first part of the subject name. In "cn=Name,ou=B,o=Org" the comma is at
// 7, which leaves "cn=Name", and the equals sign at 2, so the text from 3 on is "Name". Without an
// equals sign, npos + 1 wraps to 0 and nothing is cut off in front.
int userIdentifier(ApiCall& call, PCertUtil& cert, ByteString& text) {
    const std::string_view subject = cert.getSubjectDN().text();
    text = ByteView(subject).first(subject.find(',')).from(subject.find('=') + 1);
    return checkRead(call, cert);
}

// Writes a time as local time. A null buffer is left alone and reported as false.
bool writeTime(char* buffer, i64 time) {
    if (!buffer) return false;
    const std::string text = localTimeText(time);
    // The caller states no size, so the length is capped at LARK_CERT_TIME_SIZE, which its buffer
    // is expected to hold. The one added is for the terminating zero.
    fillText(buffer, std::min<size_t>(text.size() + 1, LARK_CERT_TIME_SIZE), text);
    return true;
}

/// None when the key is malformed or on an elliptic curve.
std::optional<KeyDescription> describe(PPublicKeyUtil& key, ByteView publicKeyInfo) {
    // Has to come first: it fills m_algOid, m_pubKey and m_algParams, on which everything below
    // relies.
    if (key.parsePubKeyInfo(publicKeyInfo) != 0) return std::nullopt;
    if (key.m_algOid == oid::kRsaEncryption) {
        ByteString modulus, exponent;
        if (key.parseRSAPubKey(key.m_pubKey, modulus, exponent) != 0) return std::nullopt;
        // The size of an RSA key is that of its modulus, counted in bytes here; the exponent is
        // read only because the parser gives both.
        return KeyDescription{"RSA", modulus.size()};
    }
    if (isKcdsaKey(key.m_algOid)) {
        ByteString p, q, g;
        if (key.parseKCDSAParam(key.m_algParams, p, q, g) != 0) return std::nullopt;
        // A KCDSA key is measured by its prime p, which stands in the algorithm parameters and not
        // in the key itself.
        return KeyDescription{"KCDSA", p.size()};
    }
    if (isEllipticCurveKey(key.m_algOid) && key.parseECCParam() != 0) return std::nullopt;
    // An algorithm of none of the kinds above is no failure; it gets a description of default
    // values.
    return KeyDescription{};
}

/// The SubjectPublicKeyInfo that LARK_CERT_GetPubKey2 is to describe: `given`, or else that of the loaded certificate.
int chooseKey(ApiCall& call, const LarkBinStr* given, ByteView& publicKeyInfo) {
    // A key from the caller wins, and then no certificate has to be loaded. The result is a view
    // in both cases: the bytes still belong to the caller's structure or to the loaded
    // certificate, and must outlive its use.
    if (given) {
        publicKeyInfo = view(given);
        return publicKeyInfo.empty() ? call.badArgument(msg::kNeedPublicKey) : LARK_OK;
    }
    if (!call.ctx.pLoadedCert) return call.fail(LARK_ERR_CERT_NOT_LOADED);
    publicKeyInfo = call.ctx.pLoadedCert->getSubjectPublicKeyInfo();
    return checkRead(call, *call.ctx.pLoadedCert);
}

}  // namespace

// Gives the context the certificate that the getters read. Parsing works on a separate object,
// which the context receives only when it is complete.
int LARK_CERT_Load(LarkApiContext* ctx, const LarkBinStr* pCert) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(pCert)) return call.badArgument(msg::kNeedCert);
        logData(call.info(), "(IN) Cert", view(pCert));
        // A certificate that does not parse leaves the one loaded before.

        auto cert = std::make_unique<PCertUtil>();
        if (cert->parseCertificate(view(pCert)) != 0)
            return call.failCore(LARK_ERR_BAD_CERT, derExpected(view(pCert)), *cert);
        // The context lets go of the previous certificate here, so no view or reference into it
        // may be used after a successful load.
        ctx->pLoadedCert = std::move(cert);
        return LARK_OK;
    });
}

int LARK_CERT_Unload(LarkApiContext* ctx) {
    return runExport(ctx, __func__, [&](ApiCall&) {
        // Resetting an empty pointer does nothing, so unloading twice, or before any load,
        // succeeds too.
        ctx->pLoadedCert.reset();
        return LARK_OK;
    });
}

// The version is a plain value of the parsed certificate, so no checkRead follows.
int LARK_CERT_GetVersion(LarkApiContext* ctx, int* pVersion) {
    return runGetter(ctx, __func__, [&](ApiCall& call, PCertUtil& cert) {
        if (!pVersion) return call.nullPointer("pVersion");
        *pVersion = cert.version();
        call.info().print("(OUT) Version = %d", *pVersion);
        return LARK_OK;
    });
}

int LARK_CERT_GetSerialNum(LarkApiContext* ctx, int size, char* pszSerialNum) {
    const TextOut out{size, pszSerialNum, "pszSerialNum", "SerialNum"};
    return runTextGetter(ctx, __func__, out, [](ApiCall&, PCertUtil& cert, ByteString& text) {
        // The serial number was read when the certificate was loaded and cannot fail here, hence
        // the plain LARK_OK.
        text = toHex(cert.serial());
        return LARK_OK;
    });
}

// Hands out the same serial number as LARK_CERT_GetSerialNum, as bytes instead of hex text.
int LARK_CERT_GetSerialNum2(LarkApiContext* ctx, LarkBinStr* pSerialNum) {
    return runGetter(ctx, __func__, [&](ApiCall& call, PCertUtil& cert) {
        if (!pSerialNum) return call.nullPointer("pSerialNum");
        return call.deliverPublic(cert.serial(), pSerialNum, "serialNum", "(OUT) SerialNum");
    });
}

int LARK_CERT_GetSignatureAlgorithm(LarkApiContext* ctx, int size, char* pszSignAlg) {
    const TextOut out{size, pszSignAlg, "pszSignAlg", "SignAlg"};
    return runTextGetter(ctx, __func__, out, [](ApiCall& call, PCertUtil& cert, ByteString& text) {
        // The text is filled through the parameter, and whether that worked is learnt from
        // checkRead.
        cert.getCertSignatureAlgorithmValue(text);
        return checkRead(call, cert);
    });
}

int LARK_CERT_GetIssuerName(LarkApiContext* ctx, int size, char* pszIssuerName) {
    return runTextGetter(ctx, __func__, {size, pszIssuerName, "pszIssuerName", "Issuer"},
                         fieldText<&PCertUtil::getIssuerDN>);
}

int LARK_CERT_GetSubjectName(LarkApiContext* ctx, int size, char* pszSubjectName) {
    return runTextGetter(ctx, __func__, {size, pszSubjectName, "pszSubjectName", "Subject"},
                         fieldText<&PCertUtil::getSubjectDN>);
}

// Gives the subject in its encoded form, for callers that need the bytes and not the readable name
// of LARK_CERT_GetSubjectName.
int LARK_CERT_GetSubjectName_DERFormat(LarkApiContext* ctx, LarkBinStr* pSubjectName) {
    return runGetter(ctx, __func__, [&](ApiCall& call, PCertUtil& cert) {
        if (!pSubjectName) return call.nullPointer("pSubjectName");
        const ByteString& subject = cert.getSubject();
        // `subject` refers to data inside the certificate, so the read is checked before any of it
        // is copied out.
        if (const int status = checkRead(call, cert)) return status;
        return call.deliverPublic(subject, pSubjectName, "pSubjectName", "(OUT) SubjectRDN");
    });
}

// What is called UID here is the value of the first part of the subject name, as userIdentifier
// cuts it out.
int LARK_CERT_GetUID(LarkApiContext* ctx, int size, char* pszUID) {
    return runTextGetter(ctx, __func__, {size, pszUID, "pszUID", "UID"}, userIdentifier);
}

// There are no size parameters, so both buffers should have LARK_CERT_TIME_SIZE bytes. The times
// are written as local time; LARK_CERT_GetValidity2 gives them as numbers.
int LARK_CERT_GetValidity(LarkApiContext* ctx, char* pszNotBefore, char* pszNotAfter) {
    return runGetter(ctx, __func__, [&](ApiCall& call, PCertUtil& cert) {
        // A null pointer is reported as a buffer that is too small, unlike in the other getters,
        // which use nullPointer.
        if (!pszNotBefore || !pszNotAfter) return call.fail(LARK_ERR_BUFFER_TOO_SMALL);
        // A placeholder that is no date (a GeneralizedTime of zeros) is not given out as another date.
        const RValidity& validity = cert.tbs().m_validity;
        // Both dates are checked before either buffer is written, so a failure leaves both
        // untouched.
        if (!validity.m_notBefore.m_date || !validity.m_notAfter.m_date) {
            return call.fail(LARK_ERR_BAD_CERT, "인증서의 유효기간이 날짜가 아닙니다.");
        }
        // The results of writeTime can be ignored, as it returns false only for a null buffer and
        // those were refused above.
        writeTime(pszNotBefore, cert.printedNotBefore());
        writeTime(pszNotAfter, cert.printedNotAfter());
        call.info().print("(OUT) Validity = %s ~ %s", pszNotBefore, pszNotAfter);
        return LARK_OK;
    });
}

// Both pointers are checked before either is written. clampedTime fits each time into 32 unsigned
// bits: a start before 1970 becomes 0, and an end beyond the range becomes 4294967295.
int LARK_CERT_GetValidity2(LarkApiContext* ctx, unsigned int* pNotBefore, unsigned int* pNotAfter) {
    return runGetter(ctx, __func__, [&](ApiCall& call, PCertUtil& cert) {
        if (!pNotBefore) return call.nullPointer("pNotBefore");
        if (!pNotAfter) return call.nullPointer("pNotAfter");
        *pNotBefore = clampedTime(cert.notBefore());
        *pNotAfter = clampedTime(cert.notAfter());
        call.info().print("(OUT) Validity = %d ~ %d", static_cast<int>(*pNotBefore), static_cast<int>(*pNotAfter));
        return LARK_OK;
    });
}

int LARK_CERT_GetPubKey(LarkApiContext* ctx, int size, char* pszAlgorithm, char* pszPubKey) {
    return runGetter(ctx, __func__, [&](ApiCall& call, PCertUtil& cert) {
        if (!pszPubKey) return call.nullPointer("pszPubKey");
        if (!pszAlgorithm) return call.nullPointer("pszAlgorithm");
        // Two overloads share this name: the one with arguments gives the name of the algorithm,
        // the one without gives the key's bytes. Each is a separate read and is checked
        // separately.
        const ByteString algorithm = cert.getSubjectPublicKeyAlgorithm(nullptr, nullptr);
        if (const int status = checkRead(call, cert)) return status;
        const ByteView key = cert.getSubjectPublicKeyAlgorithm();
        if (const int status = checkRead(call, cert)) return status;
        // The buffer of a fixed size takes the whole text, or nothing is written.
        if (algorithm.size() >= LARK_CERT_ALGORITHM_SIZE) {
            return call.fail(LARK_ERR_BAD_CERT, formatText("공개키 알고리즘(%s)이 %d 바이트를 넘습니다.",
                                                           algorithm.c_str(), LARK_CERT_ALGORITHM_SIZE - 1));
        }

        // The key goes first because this step can still fail on the caller's size; pszAlgorithm
        // is then not yet written. Hex takes two characters a byte, so a key of 140 bytes has 280
        // characters before the terminating zero.
        if (const int status = call.deliverText(toHex(key), size, pszPubKey, "pszPubKey")) return status;
        fillText(pszAlgorithm, LARK_CERT_ALGORITHM_SIZE, algorithm);
        call.info().print("(OUT) PubKey Alg = %s", pszAlgorithm);
        call.info().print("(OUT) PublicKey = %s", pszPubKey);
        return LARK_OK;
    });
}

// Describes either the key of the loaded certificate or one that the caller supplies, which is why
// it uses runExport and not runGetter. pszAlgorithm is input too: holding exactly
// LARK_CERT_DESCRIBE_GIVEN_KEY, it selects the key in pPubKeyInfo. The comparison includes the
// terminating zero, so a longer text that merely begins that way does not count. The caller
// therefore has to initialise that buffer in either case.
int LARK_CERT_GetPubKey2(LarkApiContext* ctx, char* pszAlgorithm, char* pszKeyLen, LarkBinStr* pPubKeyInfo) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (!pPubKeyInfo) return call.nullPointer("pPubKeyInfo");
        if (!pszAlgorithm) return call.nullPointer("pszAlgorithm");
        if (!pszKeyLen) return call.nullPointer("pszKeyLen");
        const bool given =
            std::strncmp(pszAlgorithm, LARK_CERT_DESCRIBE_GIVEN_KEY, sizeof LARK_CERT_DESCRIBE_GIVEN_KEY) == 0;
        ByteView publicKeyInfo;
        // With a null first argument, chooseKey turns to the loaded certificate and fails if there
        // is none.
        if (const int status = chooseKey(call, given ? pPubKeyInfo : nullptr, publicKeyInfo)) return status;

        PPublicKeyUtil key;
        const std::optional<KeyDescription> description = describe(key, publicKeyInfo);
        if (!description) return call.failCore(LARK_ERR_BAD_CERT, key);
        // This overwrites the caller's selector, so `given` had to be worked out before and is
        // what the lines below go by.
        fillText(pszAlgorithm, LARK_CERT_ALGORITHM_SIZE, description->algorithm);
        fillText(pszKeyLen, LARK_CERT_KEYLEN_SIZE, description->sizeText());
        // Only a key from the certificate is handed out. A given one already lies in pPubKeyInfo,
        // and publicKeyInfo is a view of it that the log still needs. The bytes are copied first,
        // so the certificate keeps its own.
        if (!given) moveInto(*pPubKeyInfo, ByteString(publicKeyInfo));
        call.info().print("(OUT) PubKey Alg = %s (%sbits)", pszAlgorithm, pszKeyLen);
        // One taken from the certificate is as public as the certificate; one given is the caller's bytes.
        given ? logData(call.info(), "(OUT) PublicKey", publicKeyInfo)
              : call.info().dumpPublic("(OUT) PublicKey", publicKeyInfo);
        return LARK_OK;
    });
}

// The signature as hex text; LARK_CERT_GetSignature2 gives the same value as bytes.
int LARK_CERT_GetSignature(LarkApiContext* ctx, int size, char* pszSignature) {
    const TextOut out{size, pszSignature, "pszSignature", "Signature"};
    return runTextGetter(ctx, __func__, out, [](ApiCall& call, PCertUtil& cert, ByteString& text) {
        text = toHex(cert.getCertSignatureValue());
        return checkRead(call, cert);
    });
}

int LARK_CERT_GetSignature2(LarkApiContext* ctx, LarkBinStr* pSignature) {
    return runGetter(ctx, __func__, [&](ApiCall& call, PCertUtil& cert) {
        if (!pSignature) return call.nullPointer("pSignature");
        const ByteView signature = cert.getCertSignatureValue();
        // The signature is only a view until here, and an unsuccessful read must not be delivered
        // as an empty signature.
        if (const int status = checkRead(call, cert)) return status;
        return call.deliverPublic(signature, pSignature, "Signature", "(OUT) Signature");
    });
}

// Works on the certificate passed in and neither needs nor changes the loaded one. pRemainDays is
// input and output: on entry the fewest days the caller accepts, on return the days that are left.
int LARK_CERT_GetRemainDays(LarkApiContext* ctx, const LarkBinStr* pCert, int* pRemainDays) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(pCert)) return call.badArgument("인증서(pCert)를 지정해 주세요.");
        if (!pRemainDays) return call.nullPointer("pRemainDays");
        // Kept aside, because the same variable later receives the result.
        const int threshold = *pRemainDays;
        if (threshold < 0) return call.badArgument("pRemainDays의 값이 0보다 작습니다.");
        logData(call.info(), "(IN) Cert", view(pCert));

        PCertUtil2 cert;
        i64 notAfter = 0;
        if (cert.getValidityNotAfter_value(view(pCert), notAfter) != 0) return call.failCore(LARK_ERR_BAD_CERT, cert);
        const i64 secondsLeft = notAfter - platform::now();
        // A certificate whose last second is the present one already counts as expired. Past this
        // point secondsLeft is at least 1.
        if (secondsLeft <= 0) return call.fail(LARK_ERR_CERT_EXPIRED);

        *pRemainDays = static_cast<int>((secondsLeft + kSecondsPerDay - 1) / kSecondsPerDay);
        // The days are rounded up: 1 second or 86400 seconds are 1 day, 86401 seconds are 2. With
        // a threshold of 30, 30 days pass and 29 fail; a threshold of 0 never fails here, as at
        // least 1 day is left. The number is already stored, so the caller has it along with this
        // failure.
        if (*pRemainDays < threshold) {
            const std::string date = localTimeText(notAfter, "%Y년 %m월 %d일");
            return call.unprefixed().fail(
                LARK_ERR_VALIDITY_PERIOD,
                formatText("인증서가 %s에 만료됩니다. (남은 일수 : %d)", date.c_str(), *pRemainDays));
        }
        call.info().print("(OUT) RemainDays = %d", *pRemainDays);
        return LARK_OK;
    });
}
