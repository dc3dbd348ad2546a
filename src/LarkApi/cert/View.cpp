// A whole certificate as text.

#include "LarkApi/cert/Getter.h"
#include "NvProcess/cert/DisplayText.h"
#include "NvProcess/cert/PAuthKeyIdentUtil.h"
#include "NvProcess/cert/PAuthorityInfoAccess.h"
#include "NvProcess/cert/PBasicConstraintsUtil.h"
#include "NvProcess/cert/PCRLDistPointsUtil.h"
#include "NvProcess/cert/PExtKeyUsageUtil.h"
#include "NvProcess/cert/PIssAltNameUtil.h"
#include "NvProcess/cert/PKeyUsageUtil.h"
#include "NvProcess/cert/PNameConstraintsUtil.h"
#include "NvProcess/cert/PPolicyConstraintsUtil.h"
#include "NvProcess/cert/PPolicyMappingsUtil.h"
#include "NvProcess/cert/PPolicyUtil.h"
#include "NvProcess/cert/PSubAltNameUtil.h"
#include "NvProcess/keys/PPublicKey.h"
#include "Util/Format.h"
#include "Util/UDatePlus.h"
#include "lark/cert.h"

using namespace Halyard;

namespace {

/// Groups of four digits, fifteen to a line.
ByteString wrapHexText(ByteView digits) {
    constexpr size_t kGroup = 4;
    constexpr size_t kLine = 60;
    DisplayText wrapped;
    for (size_t i = 0; i < digits.size(); i += kGroup)
        wrapped.addEntry({digits.sub(i, kGroup)}, i % kLine == 0 ? " \r\n" : " ");
    return wrapped.take();
}

/// Collects the labelled blocks of a certificate. The first failure is reported, and ends the work.
class CertView {
public:
    CertView(ApiCall& call, PCertUtil& cert) : m_call(call), m_cert(cert) {}

    int render(ByteString& text) {
        addBasicFields();
        addPublicKey();
        addExtensions();
        text = m_text.take();
        return m_status;
    }

private:
    void addBasicFields() {
        add("[버전]", formatText("V%d", m_cert.version()));
        add("[일련번호]", toHex(m_cert.serial()));
        ByteString algorithm;
        m_cert.getCertSignatureAlgorithmValue(algorithm);
        addRead("[서명 알고리즘]", algorithm);
        addRead("[발급자]", printableValue(m_cert.getIssuerDN()));
        add("[유효기간 (시작)]", shownTime(m_cert.tbs().m_validity.m_notBefore));
        add("[유효기간 (끝)]", shownTime(m_cert.tbs().m_validity.m_notAfter));
        addRead("[주체]", printableValue(m_cert.getSubjectDN()));
    }

    void addPublicKey() {
        ByteString algorithm;
        ByteString parameters;
        m_cert.getSubjectPublicKeyAlgorithm(&algorithm, &parameters);
        if (!check(m_cert.status(), m_cert)) return;
        const ByteView key = m_cert.getSubjectPublicKeyAlgorithm();
        if (!check(m_cert.status(), m_cert)) return;
        PPublicKey keys;
        EngineKey kind;
        if (!check(keys.GetPublicKeyAlgorithm({algorithm, parameters, key}, alg::kSha1, kind), keys)) return;

        if (kind.isRsa()) algorithm = kind.code == alg::kRsa1024 ? "RSA (1024 Bit)" : "RSA (2048 Bit)";
        add("[공개키]", ByteString::concat({algorithm, kLineEnd, wrapHexText(toHex(key))}));
    }

    void addExtensions() {
        addRendered("[기관 키 식별자]", m_cert.getAuthorityKeyIdentifier(),
                    &PAuthKeyIdentUtil::parseAuthorityKeyIdentifer);
        if (const ByteView id = m_cert.get_SubjectKeyIdentifier_value(); shows(id)) add("[주체 키 식별자]", toHex(id));
        addRendered("[주체 대체 이름]", m_cert.getSubjectAltNames(), &PSubAltNameUtil::parseSubjectAlternativeName);
        addRendered("[발급자 대체 이름]", m_cert.getIssuerAltNames(), &PIssAltNameUtil::parseIssuerAlternativeName);
        addRendered("[CRL 배포지점]", m_cert.getCRLDistributionPoints(),
                    &PCRLDistPointsUtil::parseCRLDistributionPoint);
        // A keyUsage that sets no bit is shown as written, not taken for none.
        if (const ByteView bits = m_cert.get_KeyUsage_value(); isPresent())
            add("[키 사용]", PKeyUsageUtil::parseKeyUsage(bits));
        addRendered("[기본 제한]", m_cert.getBasicConstraints(), &PBasicConstraintsUtil::parseBasicConstraints);
        addRendered("[이름 제한]", m_cert.getNameConstraints(), &PNameConstraintsUtil::parseNameConstraints);
        addRendered("[정책 제한]", m_cert.getploicyConstraints(), &PPolicyConstraintsUtil::parsePolicyConstraints);
        addRendered("[확장 키 사용]", m_cert.getExtendedKeyUsage(), &PExtKeyUsageUtil::parseExtKeyUsage);
        addRendered("[정책 매핑]", m_cert.getploicyMapping(), &PPolicyMappingsUtil::parsePolicymapping);
        addPolicies();
        addRendered("[기관 정보 엑세스]", m_cert.getAuthorityInformationAccess(),
                    &PAuthorityInfoAccess::parseAuthorityInfoAccess);
        if (int skipCerts = 0; shows(m_cert.getInhibitAnyPolicy(&skipCerts)))
            add("[모든 정책 사용 제한]", formatText("%d", skipCerts));
        addRendered("[최근 CRL]", m_cert.getFreshestCRL(), &PCRLDistPointsUtil::parseCRLDistributionPoint);
        addRendered("[주체 정보 액세스]", m_cert.getSubjectInfoAccess(), &PAuthorityInfoAccess::parseSubjectInfoAccess);
    }

    void addPolicies() {
        const ByteView value = m_cert.getCertPolicy();
        PPolicyUtil policies;
        ByteString text;
        if (!shows(value) || !check(policies.parseCertificatePolicies(value, '.', text), policies)) return;
        m_text.add({"[인증서 정책]", kLineEnd, text, text.empty() ? "" : kLineEnd});
    }

    template <class Renderer>
    void addRendered(const char* label, ByteView value, int (Renderer::*parse)(ByteView, ByteString&)) {
        Renderer renderer;
        ByteString text;
        if (shows(value) && check((renderer.*parse)(value, text), renderer)) add(label, text);
    }

    /// For what a getter of the certificate has just returned.
    void addRead(const char* label, ByteView value) {
        if (check(m_cert.status(), m_cert)) add(label, value);
    }

    void add(const char* label, ByteView value) { m_text.add({label, kLineEnd, value, kLineEnd}); }

    /// Its date; a text that is no date (a placeholder of zeros) as it is written, never as another date.
    static ByteString shownTime(const RTime& time) {
        constexpr char kTimePattern[] = "%Y년 %m월 %d일 %H:%M:%S";
        return time.m_date ? ByteString(localTimeText(*time.m_date, kTimePattern)) : printableValue(time.m_timeText);
    }

    /// Whether the extension that has just been read is there to be shown.
    bool isPresent() { return m_cert.status() != PCertUtil::kNotExist && check(m_cert.status(), m_cert); }

    bool shows(ByteView value) { return isPresent() && !value.empty(); }

    bool check(int result, const ErrorTrace& reader) {
        if (m_status == LARK_OK) m_status = checkResult(m_call, result, reader);
        return m_status == LARK_OK;
    }

    ApiCall& m_call;
    PCertUtil& m_cert;
    DisplayText m_text;
    int m_status = LARK_OK;
};

int renderCertText(ApiCall& call, ByteView der, ByteString& text) {
    if (der.front() == kWtlsCertificateStart) return call.fail(LARK_ERR_NOT_SUPPORTED);
    if (der.front() != ber::identifier(Tag::Sequence)) return call.fail(LARK_ERR_UNKNOWN_CERT_TYPE, derExpected(der));
    PCertUtil cert;
    if (cert.parseCertificate(der) != 0) return call.failCore(LARK_ERR_BAD_CERT, cert);
    return CertView(call, cert).render(text);
}

}  // namespace

int LARK_UNI_ViewCert(LarkApiContext* ctx, const LarkBinStr* pCert, int size, char* pszDisplay) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(pCert)) return call.badArgument(msg::kNeedCert);
        if (!pszDisplay) return call.nullPointer("pszDisplay");
        ByteString text;
        if (const int status = renderCertText(call, view(pCert), text)) return status;
        return call.deliverText(text, size, pszDisplay, "pszDisplay");
    });
}
