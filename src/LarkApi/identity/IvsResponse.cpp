/*
 * Decides whether a reply of the service can be believed and only then turns its response code
 * into a status. parseIVSResponse cuts out the IVS element, compares message type and nonce with
 * the query, checks digest, signer and signature, and reads the verdict last. That order must
 * stay: the verdict counts only once the signature over the same bytes has held. Each failing step
 * stores its status in the call and ends the parsing.
 */
#include "LarkApi/identity/IvsResponse.h"

#include "LarkApi/identity/IvsCertificates.h"
#include "NvCrypto/AlgorithmCodes.h"
#include "NvCrypto/NvHash.h"
#include "NvProcess/keys/PPublicKey.h"
#include "Util/Base64.h"
#include "Util/Format.h"

namespace Halyard {
namespace {

using Found = std::optional<std::string_view>;

// Keep leaves the enclosing tags in the result. The signed IVS element needs this, because its
// digest and signature cover the tags too.
enum class Marks : bool { Drop, Keep };

/// What lies between the first `open` and the first `close` after it.
Found findBetween(std::string_view text, std::string_view open, std::string_view close, Marks marks = Marks::Drop) {
    // The result is a view into `text`, which has to outlive it. For "<Nonce>ab</Nonce>" start is
    // 0, content 7 and end 9: Drop gives the 2 characters "ab", Keep all 17. A nested element of
    // the same name would end the match at the inner closing tag.
    const size_t start = text.find(open);
    if (start == std::string_view::npos) return std::nullopt;
    const size_t content = start + open.size();
    const size_t end = text.find(close, content);
    if (end == std::string_view::npos) return std::nullopt;
    return marks == Marks::Keep ? text.substr(start, end + close.size() - start) : text.substr(content, end - content);
}

/// The service's messages are not well-formed XML, so tags are matched literally: one with attributes is not found.
Found getXmlElement(std::string_view text, const char* tag, Marks marks = Marks::Drop) {
    // The two formatted tags are temporaries, which is harmless since the result points into
    // `text` and not into them.
    return findBetween(text, formatText("<%s>", tag), formatText("</%s>", tag), marks);
}

int failMalformed(ApiCall& call, const char* detail, Site site = {}) {
    return call.fail(LARK_ERR_IVS_BAD_RESPONSE, formatText("잘못된 통합검증서버의 응답 메시지 입니다. (%s)", detail),
                     site);
}

int checkAnswers(ApiCall& call, std::string_view message, const IvsQuery& query, ByteView nonce) {
    // This tag carries an attribute, so getXmlElement would not find it; the attribute's value is
    // taken up to its closing quote instead.
    const Found type = findBetween(message, "MessageType Type=\"", "\"");
    if (!type) return failMalformed(call, "메시지 타입(MessageType)을 가지고 오는데 실패");
    // A reply to a validity query (A1) must not pass as the answer to an identity check (B1), or
    // the other way round.
    if (*type != query.messageType()) {
        return failMalformed(
            call, query.isIdentityCheck() ? "본인확인 결과 메시지가 아님" : "인증서 검증 결과 메시지가 아님");
    }
    const Found echo = getXmlElement(message, "Nonce");
    if (!echo) return failMalformed(call, "난수(Nonce)를 가지고 오는데 실패");
    // Compared character by character with the Base64 text that was sent, without decoding, so
    // even an added blank makes the reply fail.
    if (*echo != nonce.text()) return failMalformed(call, "This is not a response message for the requested message.");
    return LARK_OK;
}

struct Base64Element {
    const char* tag;
    const char* whenMissing;
};

constexpr Base64Element kDigestValue{"DigestValue", "해쉬값(DigestValue)을 가지고 오는데 실패"};
constexpr Base64Element kSignatureValue{"SignatureValue", "서명값(SignatureValue)을 가지고 오는데 실패"};
constexpr Base64Element kSignerCert{"X509Certificate", "통합검증서버의 인증서(X509Certificate)를 가지고 오는데 실패"};

// A missing element makes the reply malformed, with the element's own text; content that is there
// but does not decode has a separate status.
int decodeElement(ApiCall& call, std::string_view text, const Base64Element& element, ByteString& bytes) {
    const Found content = getXmlElement(text, element.tag);
    if (!content) return failMalformed(call, element.whenMissing);
    return base64Decode(*content, bytes) == 0 ? LARK_OK : call.fail(LARK_ERR_BASE64_DECODE);
}

/// A certificate that is not the cached one may be its successor, so the directory has the last word.
int checkSigner(ApiCall& call, const std::string& certUrl, ByteView signer) {
    // The first pass accepts a cached certificate, the second goes to the directory. That second
    // fetch also rewrites the cache, so after a change of certificate the next exchange matches on
    // the first pass. A failed fetch in either pass ends the check with its own status.
    for (const Caches caches : {Caches::Use, Caches::Bypass}) {
        ByteString known;
        if (const int status = fetchIVSCerts(call, certUrl, IvsCert::Signing, caches, known)) return status;
        if (known == signer) return LARK_OK;
    }
    return call.fail(LARK_ERR_IVS_UNTRUSTED_SIGNER);
}

// The digest value, signature and signer's certificate are looked for in the whole text, as they
// may stand outside the signed element. None of them is taken at its word: the digest is computed
// again, the certificate is compared with the service's own, and the signature is verified over
// signedPart.
int checkSignature(ApiCall& call, std::string_view text, ByteView signedPart, const std::string& certUrl) {
    NvHash hasher;
    ByteString digest;
    if (hasher.DigestData(alg::kSha1, signedPart, digest) != 0) return call.failCore(LARK_ERR_DIGEST, hasher);
    ByteString claimed;
    if (const int status = decodeElement(call, text, kDigestValue, claimed)) return status;
    if (claimed != digest) return failMalformed(call, "응답 메시지가 변조되었음");

    ByteString signature;
    ByteString signer;
    if (const int status = decodeElement(call, text, kSignatureValue, signature)) return status;
    if (const int status = decodeElement(call, text, kSignerCert, signer)) return status;
    // Has to come before the signature is verified: the certificate arrives in the reply itself,
    // and without this check any key could vouch for its own message.
    if (const int status = checkSigner(call, certUrl, signer)) return status;
    if (PPublicKey().verifySignatureWithCert(signer, signedPart, signature, {}) == 0) return LARK_OK;
    return failMalformed(call, "응답 메시지의 서명값 검증 실패");
}

// Maps one response code of the service to a status of this API.
struct Refusal {
    int code;
    int status;
    /// Null for the status's standard text.
    const char* text = nullptr;
};

// Several codes share a status; the code is passed to failIvs as well, so they can still be told
// apart. 50001 and 50006 are both LARK_ERR_BAD_CERT and carry texts of their own to say whose
// certificate is meant.
constexpr Refusal kRefusals[] = {
    {10001, LARK_ERR_CERT_REVOKED},
    {10002, LARK_ERR_CERT_STATUS_UNKNOWN},
    {10003, LARK_ERR_CERT_EXPIRED},
    {10004, LARK_ERR_PATH_INVALID},
    {10005, LARK_ERR_PATH_POLICY},
    {10006, LARK_ERR_PATH_INVALID},
    {10007, LARK_ERR_PATH_INCOMPLETE},
    {10008, LARK_ERR_CRL_UNAVAILABLE},
    {20001, LARK_ERR_CERT_REVOKED},
    {20002, LARK_ERR_PATH_INVALID},
    {20003, LARK_ERR_IVS_UNSUPPORTED_PKI},
    {20004, LARK_ERR_VID_MISMATCH},
    {20005, LARK_ERR_IVS_INTERNAL},
    {20006, LARK_ERR_PATH_INCOMPLETE},
    {20007, LARK_ERR_DECRYPT},
    {50001, LARK_ERR_BAD_CERT, msg::kBadCertToVerify},
    {50002, LARK_ERR_IVS_REQUESTER_REVOKED},
    {50003, LARK_ERR_IVS_REQUESTER_UNTRUSTED},
    {50004, LARK_ERR_IVS_NOT_AUTHORIZED},
    {50005, LARK_ERR_IVS_BAD_REQUEST},
    {50006, LARK_ERR_BAD_CERT, "잘못된 형식의 요청자 인증서 입니다."},
    {50007, LARK_ERR_IVS_BAD_REQUEST},
    {50008, LARK_ERR_IVS_BAD_REQUEST},
    {50009, LARK_ERR_IVS_BAD_REQUEST},
    {50010, LARK_ERR_IVS_BAD_REQUEST},
    {50011, LARK_ERR_IVS_REQUESTER_UNTRUSTED},
};

// Always gives a failure, so it is only for codes other than 0. For example 20004 becomes
// LARK_ERR_VID_MISMATCH with the standard text, 10001 and 20001 take the branch for revoked
// certificates, and a code that is not in the table, such as 30000, becomes
// LARK_ERR_IVS_UNKNOWN_CODE.
int failRefused(ApiCall& call, int code, ByteView description) {
    for (const Refusal& refusal : kRefusals) {
        if (refusal.code != code) continue;
        if (refusal.status == LARK_ERR_CERT_REVOKED) {
            // The service tells neither serial number, nor date, nor reason.
            return call.failIvs(refusal.status, formatText(msg::kCertRevokedFormat, "-", "-", "-"), code, description);
        }
        return call.failIvs(refusal.status, refusal.text ? Message(refusal.text) : Message(), code, description);
    }
    return call.failIvs(LARK_ERR_IVS_UNKNOWN_CODE, {}, code, description);
}

int readVerdict(ApiCall& call, std::string_view signedPart) {
    // A missing element is read as an empty text, so it fails the same test as content without a
    // number.
    const std::optional<int> code = leadingInt(getXmlElement(signedPart, "RespCode").value_or(""));
    if (!code) return failMalformed(call, "응답 코드(RespCode)를 가지고 오는데 실패");
    // Zero is the only yes and needs no description; for every other code a missing RespDesc makes
    // the reply malformed.
    if (*code == 0) return LARK_OK;
    const Found description = getXmlElement(signedPart, "RespDesc");
    if (!description) return failMalformed(call, "응답 부가설명(RespDesc)을 가지고 오는데 실패");
    return failRefused(call, *code, *description);
}

}  // namespace

int parseIVSResponse(ApiCall& call, const IvsQuery& query, ByteView nonce, const std::string& certUrl,
                     ByteView response) {
    // Everything from the first zero byte on is cut off before any search. Without such a byte
    // find gives npos, and substr then keeps the whole text.
    const std::string_view text = response.text().substr(0, response.text().find('\0'));
    // Only the IVS element is signed, so nothing outside it is believed. A text without one is searched merely to tell
    // what it lacks first.
    const Found signedPart = getXmlElement(text, "IVS", Marks::Keep);
    if (const int status = checkAnswers(call, signedPart.value_or(text), query, nonce)) return status;
    // Even if type and nonce matched in a text without an IVS element, it ends here, so such a
    // reply never reaches the verdict.
    if (!signedPart) return failMalformed(call, "IVS를 가지고 오는데 실패");
    if (const int status = checkSignature(call, text, *signedPart, certUrl)) return status;
    return readVerdict(call, *signedPart);
}

}  // namespace Halyard
