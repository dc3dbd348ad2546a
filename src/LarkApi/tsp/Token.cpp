// Checking and reading a time-stamp token on its own.

#include <algorithm>
#include <utility>

#include "ASN1/ASN1Integer.h"
#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/ApiCall.h"
#include "LarkApi/tsp/TimeStamp.h"
#include "NvCrypto/AlgorithmCodes.h"
#include "NvCrypto/NvHash.h"
#include "NvProcess/cert/PAlgorithmUtil.h"
#include "NvProcess/tsp/PTimeStampResponseProcess.h"
#include "Util/Format.h"
#include "Util/UDatePlus.h"
#include "lark/tsp.h"

using namespace Halyard;

namespace {

constexpr char kNeedToken[] = "시점 확인 토큰을 지정해 주세요.";
constexpr char kCertLabel[] = "TSA Certificate";

/// A hash that an imprint may use, and its name in a token's description.
struct ImprintHash {
    int code;
    const char* name;
};

// The only hashes that findHash recognises. A new row affects both LARK_TSP_VerifyToken, which can
// then recompute that imprint, and the name that the two info calls give.
constexpr ImprintHash kImprintHashes[] = {
    {alg::kSha1, "SHA1"}, {alg::kSha256, "SHA256"}, {alg::kSha512, "SHA512"},
    {alg::kMd5, "MD5"},   {alg::kHas160, "HAS160"},
};

// Null both for an OID that the library does not know and for a known algorithm missing from the
// table. The result points into the static table, so it stays valid after the call.
const ImprintHash* findHash(ByteView oid) {
    int code = 0;
    if (PAlgorithmUtil().oid2code(oid, code) != 0) return nullptr;
    for (const ImprintHash& hash : kImprintHashes) {
        if (code == hash.code) return &hash;
    }
    return nullptr;
}

// What both info calls share: readToken fills it, and each export then picks its own form, text or
// binary.
struct TokenFields {
    ByteString cert;
    ByteString policy;  ///< with dots
    // Points to a string literal, either this one or a name from kImprintHashes, so nothing has to
    // own it.
    const char* hashName = "";
    ByteString hashValue;
    ByteString serialNumber;  ///< empty when negative
    i64 seconds = 0;
    int microseconds = 0;
    ByteString nonce;  ///< the magnitude, empty when absent
    bool isNonceNegative = false;

    /// The nonce in hexadecimal, after a '-' when it is negative: never the octets of another number.
    std::string nonceText() const { return (isNonceNegative ? "-" : "") + std::string(nonce.toHex().text()); }

    std::string timeText() const {
        std::string fraction = formatText(".%06d", microseconds);
        // Trailing zeros go, and the dot with them if nothing else is left: 250000 gives ".250000"
        // and then ".25", 100 gives ".0001". For 0 nothing is found, npos + 1 wraps to 0 and the
        // whole fraction is erased.
        fraction.erase(fraction.find_last_not_of(".0") + 1);
        return localTimeText(seconds) + fraction;
    }
};

// An untyped pointer lets text buffers, integers and LarkBinStr outputs share one list. The first
// null in list order is the one reported.
struct Output {
    const void* pointer;
    const char* name;
};

// The common first half of both info calls. It checks all output pointers before parsing and
// writes to none of them; allocLen is only logged here and is enforced in deliverTexts.
int readToken(ApiCall& call, const LarkBinStr* pToken, int allocLen, std::initializer_list<Output> outputs,
              TokenFields& fields) {
    if (isAbsent(pToken)) return call.badArgument(kNeedToken);
    for (const Output& output : outputs) {
        if (!output.pointer) return call.nullPointer(output.name);
    }
    logData(call.info(), "(IN) Token", view(pToken));
    call.info().print("(IN) nAllocLen = %d", allocLen);

    PTimeStampResponseProcess token;
    if (const int result = token.parseTimeStampToken(view(pToken)))
        return call.failCore(tokenFailure(result, LARK_ERR_TSP_BAD_TOKEN), token);
    fields.cert = token.getTSACert();
    // Both callers deliver this certificate, so a token without one is refused before anything is
    // written.
    if (fields.cert.empty()) return call.fail(LARK_ERR_TSP_NO_TSA_CERT);
    fields.policy = token.getPolicy();
    // The library separates the arcs with spaces, so "1 2 3" becomes "1.2.3". The length does not
    // change, which allows the replacement in place.
    std::replace(fields.policy.data(), fields.policy.data() + fields.policy.size(), u8{' '}, u8{'.'});
    // An unlisted hash leaves the name empty and is no error: the token can still be described,
    // although LARK_TSP_VerifyToken refuses it.
    if (const ImprintHash* hash = findHash(token.getHashAlg())) fields.hashName = hash->name;
    fields.hashValue = token.getHashedMsg();
    fields.serialNumber = token.getSerialNum();
    token.getGenTime(fields.seconds, fields.microseconds);
    // RFC 3161, 2.4.2: the nonce is an INTEGER, and so has a sign; the magnitude of a negative one is its absolute
    // value.
    const ByteString nonce = token.getNonceValue();
    // The sign has to be taken from the raw content before it is reduced to a magnitude. Content
    // 00 8A is positive with magnitude 8A; content 8A is -118, which is kept as 76 with the flag
    // set and shown as "-76".
    fields.isNonceNegative = ASN1Integer::isNegativeContent(nonce);
    fields.nonce =
        fields.isNonceNegative ? ASN1Integer::absoluteValue(nonce) : ByteString(ASN1Integer::magnitudeOf(nonce));
    return LARK_OK;
}

// `value` only views its text. The callers pass temporaries such as timeText(), which live until
// the full expression ends, so the list has to be written inside the call to deliverTexts.
struct Text {
    char* buffer;
    ByteView value;
};

/// All of them, or none.
int deliverTexts(ApiCall& call, int allocLen, std::initializer_list<Text> texts) {
    // Every length is checked before the first buffer is written, so a text that is too long
    // leaves all buffers as they were.
    for (const Text& text : texts) {
        // Equal is already too long, because the terminating zero needs a place: 10 characters
        // need an allocLen of 11. The comparison is by value, so a negative allocLen is refused
        // and does not turn into a huge unsigned size.
        if (std::cmp_greater_equal(text.value.size(), allocLen))
            return call.fail(LARK_ERR_BUFFER_TOO_SMALL, "할당한 메모리의 크기가 부족합니다.");
    }
    // The cast cannot wrap, since the loop above has let only a positive allocLen through.
    for (const Text& text : texts) fillText(text.buffer, static_cast<size_t>(allocLen), text.value);
    return LARK_OK;
}

}  // namespace

// Hashes the caller's data with the algorithm that the token names and compares the result with
// the token's imprint. pData is therefore the original message, not its digest.
int LARK_TSP_VerifyToken(LarkApiContext* ctx, const LarkBinStr* pData, const LarkBinStr* pToken) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(pData)) return call.badArgument("시점 확인 토큰에 대한 원본 메시지를 지정해 주세요.");
        if (isAbsent(pToken)) return call.badArgument(kNeedToken);
        logData(call.info(), "Token", view(pToken));

        PTimeStampResponseProcess token;
        if (const int result = token.parseTimeStampToken(view(pToken)))
            return call.failCore(tokenFailure(result, LARK_ERR_TSP_BAD_TOKEN), token);
        const ImprintHash* hash = findHash(token.getHashAlg());
        if (!hash) return call.fail(LARK_ERR_UNSUPPORTED_HASH);
        NvHash hashes;
        ByteString digest;
        if (hashes.DigestData(hash->code, view(pData), digest) != 0) return call.failCore(LARK_ERR_DIGEST, hashes);
        return digest == token.getHashedMsg() ? LARK_OK : call.fail(LARK_ERR_TSP_IMPRINT_MISMATCH);
    });
}

// The one nAllocLen applies to each of the six text buffers, so it has to fit the longest text and
// its terminating zero.
int LARK_TSP_GetTokenInfo(LarkApiContext* ctx, const LarkBinStr* pToken, int nAllocLen, char* pszPolicy,
                          char* pszHashAlg, char* pszHashValue, char* pszSerialNum, char* pszGenTime, char* pszNonce,
                          LarkBinStr* pTSACert) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        const std::initializer_list<Output> outputs = {{pTSACert, "pTSACert"},         {pszPolicy, "pszPolicy"},
                                                       {pszHashAlg, "pszHashAlg"},     {pszHashValue, "pszHashValue"},
                                                       {pszSerialNum, "pszSerialNum"}, {pszGenTime, "pszGenTime"},
                                                       {pszNonce, "pszNonce"}};
        TokenFields fields;
        if (const int status = readToken(call, pToken, nAllocLen, outputs, fields)) return status;
        const int status = deliverTexts(call, nAllocLen,
                                        {{pszPolicy, fields.policy},
                                         {pszHashAlg, fields.hashName},
                                         {pszHashValue, fields.hashValue.toHex()},
                                         {pszSerialNum, fields.serialNumber.toHex()},
                                         {pszGenTime, fields.timeText()},
                                         {pszNonce, fields.nonceText()}});
        if (status != LARK_OK) return status;

        // The log reads the caller's buffers back, which is possible only once deliverTexts has
        // filled them.
        call.info().print("Policy = %s, Nonce = %s", pszPolicy, pszNonce);
        call.info().print("Hash (%s) = %s", pszHashAlg, pszHashValue);
        call.info().print("SerailNum = %s, GenTime = %s, ", pszSerialNum, pszGenTime);
        return call.deliver(fields.cert, pTSACert, "TSACert", kCertLabel);
    });
}

// Gives the hash value, serial number and nonce as bytes and the time as two integers, so
// nAllocLen concerns only the policy and the hash name. Values that these types cannot represent
// are refused before any output is written.
int LARK_TSP_GetTokenInfo2(LarkApiContext* ctx, const LarkBinStr* pToken, int nAllocLen, char* pszPolicy,
                           char* pszHashAlg, LarkBinStr* pHashValue, LarkBinStr* pSerialNum, int* pGenTime,
                           int* pGenTimeMicro, LarkBinStr* pNonce, LarkBinStr* pTSACert) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        const std::initializer_list<Output> outputs = {{pTSACert, "pTSACert"},           {pszPolicy, "pszPolicy"},
                                                       {pszHashAlg, "pszHashAlg"},       {pHashValue, "pHashValue"},
                                                       {pSerialNum, "pSerialNum"},       {pGenTime, "pGenTime"},
                                                       {pGenTimeMicro, "pGenTimeMicro"}, {pNonce, "pNonce"}};
        TokenFields fields;
        if (const int status = readToken(call, pToken, nAllocLen, outputs, fields)) return status;
        // A time that an int cannot hold (after 2038-01-19 03:14:07 UTC, or before 1901) is not handed out as another.
        if (!std::in_range<int>(fields.seconds)) {
            return call.fail(LARK_ERR_TSP_BAD_TOKEN,
                             formatText("The genTime (%s) does not fit pGenTime.", fields.timeText().c_str()));
        }
        // Bytes carry no sign: a negative nonce is not handed out as the positive one of the same octets.
        if (fields.isNonceNegative) {
            return call.fail(LARK_ERR_TSP_BAD_TOKEN, formatText("The nonce (%s) is negative and does not fit pNonce.",
                                                                fields.nonceText().c_str()));
        }
        // This step can still fail for want of space, so it comes before the integers are stored.
        if (const int status =
                deliverTexts(call, nAllocLen, {{pszPolicy, fields.policy}, {pszHashAlg, fields.hashName}}))
            return status;
        *pGenTime = static_cast<int>(fields.seconds);
        *pGenTimeMicro = fields.microseconds;

        call.info().print("Policy = %s, HashAlg = %s", pszPolicy, pszHashAlg);
        call.info().print("GenTime = %d, GenTime_Micro = %d", *pGenTime, *pGenTimeMicro);
        call.deliver(fields.hashValue, pHashValue, "HashValue", "HashValue");
        call.deliver(fields.serialNumber, pSerialNum, "SerialNum", "SerialNum");
        call.deliver(fields.nonce, pNonce, "Nonce", "Nonce");
        return call.deliver(fields.cert, pTSACert, "TSACert", kCertLabel);
    });
}
