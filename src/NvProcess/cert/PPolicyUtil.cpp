#include "NvProcess/cert/PPolicyUtil.h"

#include <algorithm>

#include "ASN1/ASN1IA5String.h"
#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/x509/extensions/RCertificatePolicies.h"
#include "ASN1Pkix/x509/extensions/RPolicyInformation.h"
#include "ASN1Pkix/x509/extensions/RPolicyQualifierInfo.h"
#include "ASN1Pkix/x509/extensions/RUserNotice.h"
#include "NvProcess/cert/DisplayText.h"
#include "NvProcess/cert/OidNames.h"
#include "Util/Format.h"
#include "Util/UUTF8String.h"
#include "Util/UUnicode.h"

namespace Halyard {

namespace {

constexpr char kQualifierHeading[] = "\t\tQualifier:\r\n";

constexpr OidName kQualifiers[] = {{oid::kQtCps, "CPS"}, {oid::kQtUserNotice, "User Notice"}};

std::string policyName(std::string_view id, char separator) {
    if (id == oid::kAnyPolicy) return "모든 발급 정책";
    std::string name(id);
    std::replace(name.begin(), name.end(), ' ', separator);
    return name;
}

}  // namespace

int PPolicyUtil::parseCertificatePolicies(ByteView extnValue, char separator, ByteString& text) {
    enter();
    RCertificatePolicies policies;
    if (policies.fromWholeASN1Object(extnValue, Copy::No) != 0) return fail(1, "certificatePolicies", policies);

    DisplayText lines;
    for (int i = 0; i < policies.count(); ++i) {
        if (makePolicyInformationMessage(policies[i], i + 1, separator, lines) != 0) return fail(4, "this", *this);
    }
    text = lines.take();
    return 0;
}

int PPolicyUtil::makePolicyInformationMessage(ByteView der, int number, char separator, DisplayText& text) {
    const MethodScope scope(*this);
    RPolicyInformation policy;
    if (policy.fromASN1Object(der, Copy::No) != 0) return fail(1, "policyInfo", policy);
    const ByteString& id = policy.getPolicyIdentifier();
    if (policy.status() != 0) return fail(2, "policyInfo", policy);
    text.add({formatText("[%d] Certificate Policy : \r\n\tPolicyIdentifier=%s\r\n", number,
                         policyName(id.text(), separator).c_str())});

    for (int i = 0; i < policy.m_policyQualifiers.count(); ++i) {
        if (makePolicyQualifierInfoMessage(policy.m_policyQualifiers[i], {number, i + 1}, text) != 0) {
            return fail(5, "this", *this);
        }
    }
    return 0;
}

int PPolicyUtil::makePolicyQualifierInfoMessage(ByteView der, Position position, DisplayText& text) {
    const MethodScope scope(*this);
    RPolicyQualifierInfo info;
    if (info.fromASN1Object(der, Copy::No) != 0) return fail(1, "ploicyQualifierInfo", info);
    const ByteString& id = info.getPolicyQualifierId();
    if (info.status() != 0) return fail(2, "ploicyQualifierInfo", info);

    text.add({formatText("\t[%d,%d] Policy Qualifier Info:\r\n", position.policy, position.qualifier)});
    text.add({"\t\tPolicy Qualifier Id=", nameOf(id, kQualifiers, id), kLineEnd});
    if (id.text() == oid::kQtCps) return addCps(info.m_qualifier, text);
    if (id.text() == oid::kQtUserNotice) return addUserNotice(info.m_qualifier, text);
    return 0;
}

int PPolicyUtil::addCps(ByteView der, DisplayText& text) {
    ASN1IA5String uri;
    if (uri.fromASN1Object(der, Copy::No) != 0) return fail(3, "asnCPS", uri);
    text.add({kQualifierHeading, "\t\t\t", printableValue(uri.getValue()), kLineEnd});
    return 0;
}

int PPolicyUtil::addUserNotice(ByteView der, DisplayText& text) {
    RUserNotice notice;
    if (notice.fromASN1Object(der, Copy::No) != 0) return fail(4, "userNotice", notice);
    text.add({kQualifierHeading});
    if (notice.has(RUserNotice::kHasNoticeRef)) {
        if (const int code = addNoticeReference(notice.m_noticeRef, text)) return code;
    }
    return notice.has(RUserNotice::kHasExplicitText) ? addDisplayText("\t\t\tNotice Text=", notice.m_explicitText, text)
                                                     : 0;
}

int PPolicyUtil::addNoticeReference(RNoticeReference& reference, DisplayText& text) {
    text.add({"\t\t\tNotice Reference:\r\n"});
    if (const int code = addDisplayText("\t\t\t\tOrganization=", reference.m_organization, text)) return code;

    DisplayText numbers;
    for (int i = 0; i < reference.m_noticeNumbers.count(); ++i) {
        int number = 0;
        if (reference.getNoticeNumber(i, number) != 0) return fail(10, "pNoticeRef", reference);
        numbers.addEntry({std::to_string(number)}, ", ");
    }
    text.add({"\t\t\t\tNotice Number=", numbers.take(), kLineEnd});
    return 0;
}

int PPolicyUtil::addDisplayText(const char* label, const RDisplayText& value, DisplayText& text) {
    ByteString content(ASN1Object::contentOf(value.m_bsChoice));
    if (value.m_ucBitMask == RDisplayText::kUtf8String) {
        content = UUTF8String::UTF8ToKSC(content);
    } else if (value.m_ucBitMask == RDisplayText::kBmpString) {
        if (UUnicode::swapBytes(content.data(), content.size()) != 0) {
            return fail(6, "UUnicode::Unicode2KSC", "Unicode Decoding failed.");
        }
        content = UUnicode::Unicode2KSC(content);
    }
    text.add({label, printableValue(content), kLineEnd});
    return 0;
}

}  // namespace Halyard
