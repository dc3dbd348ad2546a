// The getters of the loaded certificate's extensions.

#include <utility>

#include "LarkApi/cert/Getter.h"
#include "NvProcess/cert/DisplayText.h"
#include "NvProcess/cert/KeyUsage.h"
#include "NvProcess/cert/PAuthKeyIdentUtil.h"
#include "NvProcess/cert/PAuthorityInfoAccess.h"
#include "NvProcess/cert/PCRLDistPointsUtil.h"
#include "NvProcess/cert/PExtKeyUsageUtil.h"
#include "NvProcess/cert/PIssAltNameUtil.h"
#include "NvProcess/cert/PPolicyConstraintsUtil.h"
#include "NvProcess/cert/PPolicyUtil.h"
#include "NvProcess/cert/PSubAltNameUtil.h"
#include "Util/Format.h"
#include "lark/cert.h"

using namespace Halyard;

namespace {

// Shared by the two policy getters, so that both word a missing extension alike.
constexpr char kNoPolicies[] = "인증서 정책 필드가 없습니다.";
constexpr char kNoDistributionPoints[] = "CRL 배포 지점 필드가 없습니다.";

/// A whole export that has a renderer turn an extension into its text.
template <class Renderer>
int runRenderer(LarkApiContext* ctx, const char* name, const TextOut& out, ByteView (PCertUtil::*extension)(),
                int (Renderer::*render)(ByteView, ByteString&), const char* absent, Site site = {}) {
    // The steps every rendered extension goes through: refuse a null buffer, read the extension,
    // check the read, render, deliver. Nothing reaches the caller's buffer before the rendering
    // has succeeded.
    const auto body = [&](ApiCall& call, PCertUtil& cert) {
        if (!out.buffer) return call.nullPointer(out.parameter, site);
        // The getter hands back only a view and leaves its outcome in `cert`. So checkRead has to
        // follow before the value is used; `absent` is the message for a certificate without the
        // extension.
        const ByteView value = (cert.*extension)();
        if (const int status = checkRead(call, cert, absent, site)) return status;
        Renderer renderer;
        ByteString text;
        // From here on the failure is the renderer's, so its details are taken from `renderer` and
        // not from `cert`.
        if ((renderer.*render)(value, text) != 0) return call.failCore(LARK_ERR_BAD_CERT, renderer, site);
        return deliverText(call, text, out, site);
    };
    return runGetter(ctx, name, body, site);
}

// Gives "CA : TRUE" or "CA : FALSE", followed by the path length where the certificate states one,
// as in "CA : TRUE, PathLenConstraint : 0".
int basicConstraints(ApiCall& call, PCertUtil& cert, ByteString& text) {
    bool isCa = false;
    if (const int status = checkResult(call, cert.getBasicConstraints_cA(isCa), cert, "기본 제한 필드가 없습니다."))
        return status;
    text = isCa ? "CA : TRUE" : "CA : FALSE";

    int pathLength = 0;
    const int result = cert.getBasicConstraints_pathLenConstraint(pathLength);
    // The path length is optional within the extension, so its absence ends the text after the CA
    // part and is a success. Any other result goes through checkResult below.
    if (result == PCertUtil::kNotExist) return LARK_OK;
    text += formatText(", PathLenConstraint : %d", pathLength);
    return checkResult(call, result, cert);
}

// Gives only the URLs of the distribution points, using the parser that LARK_CERT_GetCRLDP uses
// for its full text.
int crlLocations(ApiCall& call, PCertUtil& cert, ByteString& text) {
    const ByteView value = cert.getCRLDistributionPoints();
    if (const int status = checkRead(call, cert, kNoDistributionPoints)) return status;
    PCRLDistPointsUtil points;
    // The parser's own text lands in `text` merely because it needs an output. What counts here is
    // the list m_bsURL that it fills on the way, and `text` is replaced below.
    if (points.parseCRLDistributionPoint(value, text) != 0) return call.failCore(LARK_ERR_BAD_CERT, points);

    DisplayText locations;
    // An extension without any URL adds no entry, and the call still succeeds.
    for (const ByteString& url : points.m_bsURL) locations.addEntry({url}, "|");
    text = locations.take();
    return LARK_OK;
}

/// A text of one character in the output buffer chooses what stands between the arcs.
char arcSeparator(int size, const char* buffer) {
    // The size is tested first, so that buffer[1] is read only where the caller says it exists. A
    // buffer holding "-" gives '-', while an empty one or one holding "--" gives the usual '.'.
    // The buffer must not be null.
    return size >= 2 && buffer[0] != '\0' && buffer[1] == '\0' ? buffer[0] : '.';
}

}  // namespace

// Has a body of its own instead of runRenderer, because the names come from the bits of the value
// and the size check is stricter than that of deliverText.
int LARK_CERT_GetKeyUsage(LarkApiContext* ctx, int size, char* pszKeyUsage) {
    return runGetter(ctx, __func__, [&](ApiCall& call, PCertUtil& cert) {
        const TextOut out{size, pszKeyUsage, "pszKeyUsage", "KeyUsage"};
        if (!out.buffer) return call.nullPointer(out.parameter);
        // The names are made before the read is checked, but they are used only after checkRead
        // has accepted it.
        const ByteString text = keyUsage::names(cert.get_KeyUsage_value());
        if (const int status = checkRead(call, cert, "키 용도 필드가 없습니다.")) return status;

        // Callers size their buffer by a message that counts a separator after the last name too.
        const size_t needed = text.size() + (text.empty() ? sizeof "" : sizeof ", ");
        // Sixteen characters of names need 16 + 3 = 19 bytes, since sizeof ", " counts the
        // terminating zero; a buffer of 18 is refused although the text would fit. No names need 1
        // byte. The comparison is std::cmp_greater because `size` is signed: a negative one would
        // turn into a huge unsigned number and pass an ordinary comparison.
        return std::cmp_greater(needed, size) ? call.bufferTooSmall(out.parameter, needed)
                                              : deliverText(call, text, out);
    });
}

// The text is made by basicConstraints, which also tells a missing extension from a missing path
// length.
int LARK_CERT_GetBasicConstraints(LarkApiContext* ctx, int size, char* pszBasicConstraints) {
    return runTextGetter(ctx, __func__, {size, pszBasicConstraints, "pszBasicConstraints", "BasicConsts"},
                         basicConstraints);
}

// The renderer's class is deduced from the pointer to its parse method, so an export of this kind
// only pairs a getter with a parser of the same signature. __func__ is passed from here because
// inside the template it would name something else.
int LARK_CERT_GetPolicyConstraints(LarkApiContext* ctx, int size, char* pszPolicyConstraints) {
    return runRenderer(ctx, __func__, {size, pszPolicyConstraints, "pszPolicyConstraints", "PolicyConsts"},
                       &PCertUtil::getploicyConstraints, &PPolicyConstraintsUtil::parsePolicyConstraints,
                       "정책 제한 필드가 없습니다.");
}

// Does not go through runRenderer, whose parsers take no separator. The buffer is input as well as
// output here: the caller sets it before the call, to one character for a separator of its own or
// to an empty text for the dot.
int LARK_CERT_GetCertPolicy(LarkApiContext* ctx, int size, char* pszCertPolicy) {
    return runGetter(ctx, __func__, [&](ApiCall& call, PCertUtil& cert) {
        const TextOut out{size, pszCertPolicy, "pszCertPolicy", "CertPolicy"};
        if (!out.buffer) return call.nullPointer(out.parameter);
        const ByteView value = cert.getCertPolicy();
        if (const int status = checkRead(call, cert, kNoPolicies)) return status;

        PPolicyUtil policies;
        ByteString text;
        // The separator is taken from the buffer now, before deliverText writes over it.
        if (policies.parseCertificatePolicies(value, arcSeparator(size, out.buffer), text) != 0) {
            return call.failCore(LARK_ERR_BAD_CERT, policies);
        }
        return deliverText(call, text, out);
    });
}

// Lists the policy identifiers alone, without the rest of what LARK_CERT_GetCertPolicy renders.
int LARK_CERT_GetCertPolicy_PolicyID(LarkApiContext* ctx, int size, char* pszPolicyID) {
    return runGetter(ctx, __func__, [&](ApiCall& call, PCertUtil& cert) {
        if (!pszPolicyID) return call.nullPointer("pszCertPolicyID");
        int count = 0;
        if (const int status = checkResult(call, cert.getcertPolicyCNT(count), cert, kNoPolicies)) return status;

        DisplayText identifiers;
        for (int i = 0; i < count; ++i) {
            identifiers.addEntry({cert.getPolicyIdentifier(i)}, ", ");
            // Each identifier is a read of its own that can fail. The first failure ends the call,
            // and since delivery waits for the loop to finish, no partial list is given out.
            if (const int status = checkRead(call, cert)) return status;
        }
        return deliverText(call, identifiers.take(), {size, pszPolicyID, "pszPolicyID", "PolicyID"});
    });
}

int LARK_CERT_GetExtKeyUsage(LarkApiContext* ctx, int size, char* pszExtKeyUsage) {
    return runRenderer(ctx, __func__, {size, pszExtKeyUsage, "pszExtKeyUsage", "ExtendedKeyUsage"},
                       &PCertUtil::getExtendedKeyUsage, &PExtKeyUsageUtil::parseExtKeyUsage,
                       "확장 키 용도 필드가 없습니다.");
}

int LARK_CERT_GetIssuerAltName(LarkApiContext* ctx, int size, char* pszIssAltName) {
    return runRenderer(ctx, __func__, {size, pszIssAltName, "pszIssAltName", "IssAltName"},
                       &PCertUtil::getIssuerAltNames, &PIssAltNameUtil::parseIssuerAlternativeName,
                       "발급자 대체 이름 필드가 없습니다.");
}

int LARK_CERT_GetSubjectAltName(LarkApiContext* ctx, int size, char* pszSubAltName) {
    return runRenderer(ctx, __func__, {size, pszSubAltName, "pszSubAltName", "SubAltName"},
                       &PCertUtil::getSubjectAltNames, &PSubAltNameUtil::parseSubjectAlternativeName,
                       "주체 대체 이름 필드가 없습니다.");
}

int LARK_CERT_GetAuthKeyID(LarkApiContext* ctx, int size, char* pszAKI) {
    return runRenderer(ctx, __func__, {size, pszAKI, "pszAKI", "AKI"}, &PCertUtil::getAuthorityKeyIdentifier,
                       &PAuthKeyIdentUtil::parseAuthorityKeyIdentifer, "기관키 식별자 필드가 없습니다.");
}

int LARK_CERT_GetSubKeyID(LarkApiContext* ctx, int size, char* pszSKI) {
    return runTextGetter(ctx, __func__, {size, pszSKI, "pszSKI", "SKI"},
                         [](ApiCall& call, PCertUtil& cert, ByteString& text) {
                             // The hex text is made before the read is checked; the status
                             // returned on the next line tells whether it counts.
                             text = cert.get_SubjectKeyIdentifier_value().toHex();
                             return checkRead(call, cert, "주체키 식별자 필드가 없습니다.");
                         });
}

// Renders the whole extension, where LARK_CERT_GetCRLDP_URL gives only its URLs; both use the same
// message when it is missing.
int LARK_CERT_GetCRLDP(LarkApiContext* ctx, int size, char* pszCRLDP) {
    return runRenderer(ctx, __func__, {size, pszCRLDP, "pszCRLDP", "CRLDP"}, &PCertUtil::getCRLDistributionPoints,
                       &PCRLDistPointsUtil::parseCRLDistributionPoint, kNoDistributionPoints);
}

int LARK_CERT_GetCRLDP_URL(LarkApiContext* ctx, int size, char* pszCRLDPUrl) {
    return runTextGetter(ctx, __func__, {size, pszCRLDPUrl, "pszCRLDPUrl", "CRLDP URL"}, crlLocations);
}

// A missing extension and one that does not parse fail differently: the first in checkRead with
// the text given here, the second as LARK_ERR_BAD_CERT with the parser's details.
int LARK_CERT_GetAIA(LarkApiContext* ctx, int size, char* pszAIA) {
    return runRenderer(ctx, __func__, {size, pszAIA, "pszAIA", "AIA"}, &PCertUtil::getAuthorityInformationAccess,
                       &PAuthorityInfoAccess::parseAuthorityInfoAccess, "기관 정보 액세스(AIA) 필드가 없습니다.");
}
