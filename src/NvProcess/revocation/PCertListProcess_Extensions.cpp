// The extensions of a CRL: who issued it, and which certificates it speaks for.

#include <algorithm>

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/name/UDNSettings.h"
#include "ASN1Pkix/x509/RExtension.h"
#include "ASN1Pkix/x509/RGeneralName.h"
#include "ASN1Pkix/x509/extensions/RAuthorityKeyIdentifier.h"
#include "ASN1Pkix/x509/extensions/RDistributionPoint.h"
#include "ASN1Pkix/x509/extensions/RIssuingDistributionPoint.h"
#include "NvProcess/revocation/CrlExtensions.h"
#include "NvProcess/revocation/PCertListProcess.h"
#include "Util/Format.h"
#include "Util/Log.h"
#include "Util/Text.h"

namespace Halyard {
namespace {

constexpr char kScope[] = "issuingDistributionPoint";

/// The part of a distribution point's URI that names the list. In an LDAP URL what follows the first '?' names the
/// attribute and the search (RFC 4516, 2); in any other, the query is part of the name (RFC 3986, 3.4), and tells
/// one partition of a list from another (RFC 5280, 6.3.3 b 2 i).
std::string_view placeOf(std::string_view uri) {
    constexpr std::string_view kLdapScheme = "ldap:";
    if (asciiLower(uri.substr(0, kLdapScheme.size())) != kLdapScheme) return uri;
    const size_t query = uri.find('?');
    return uri.substr(0, query);
}

bool isSameLocation(const ByteString& ofCrl, const ByteString& ofCert) {
    const auto log = [](Site site = {}) { return processLog(LogLevel::Info, "existMatchName", site); };
    const std::string crlPlace(placeOf(ofCrl.text()));
    const std::string certPlace(placeOf(ofCert.text()));
    log().print("      +- CRL/ARL의 배포지점 정보 (org) : %s", foreignText(ofCrl.text()).c_str());
    log().print("      +- 인증서의 CRL 배포지점 정보 (org) : %s", foreignText(ofCert.text()).c_str());
    log().print("      +- CRL/ARL의 배포지점 정보 : %s", foreignText(crlPlace).c_str());
    log().print("      +- 인증서의 CRL 배포지점 정보 : %s", foreignText(certPlace).c_str());
    log().print(crlPlace == certPlace ? "     +- 성공 ..." : "     +- 실패 ...");
    return crlPlace == certPlace;
}

}  // namespace

int PCertListProcess::checkExtensions() {
    if (!tbs().has(RTBSCertList::kHasCrlExtensions)) return 0;
    if (!tbs().has(RTBSCertList::kHasVersion)) {
        return fail(29, "pCRLExtensions", "This CRL can't have Extension(s) because version is not 2(1)");
    }
    for (const ByteView element : tbs().m_crlExtensions) {
        RExtension extension;
        if (extension.fromASN1Object(element, Copy::No) != 0) return fail(33, "extension", extension);
        const ByteView id = extension.getExtensionID();
        if (extension.status() != 0) return fail(34, "extension", extension);
        if (const int code = checkExtension(id, extension)) return code;
    }
    return 0;
}

int PCertListProcess::checkExtension(ByteView id, const RExtension& extension) {
    const ByteView value = extension.m_extnValue.getValue();
    const bool isUsed = isActedOn(id, CrlPart::List);
    // The value is the DER of one element (RFC 5280, 4.1): whatever followed it would go unread.
    if (isUsed && !ASN1Object::isOneElement(value)) {
        return fail(33, "extension", "The value of a CRL extension is not one element.");
    }
    // A delta CRL is refused even when it is not marked critical: read as a complete one, it would hide older entries.
    if (id == oid::kDeltaCrlIndicator || (!isUsed && extension.isCritical())) {
        return fail(47, "extension", formatText("CRL Extension(%s, critical) is UNKNOWN", ByteString(id).c_str()));
    }
    if (!isUsed) return 0;

    if (id == oid::kAuthorityKeyIdentifier)
        return checkAuthorityKeyIdentifier(value) == 0 ? 0 : fail(35, "this", *this);
    if (id == oid::kIssuingDistributionPoint) return checkIssuingDistributionPoint(value);
    if (id == oid::kIssuerAltName && value != (m_issuer ? m_issuer->subjectAltName.view() : ByteView())) {
        if (extension.isCritical()) {
            return fail(36, "m_bsIssuerAltName", "CRL Issuer Alt Name is different from IssuerCert SubjectAltName.");
        }
        m_bsWarning += "SubjectAltName in Issuer Certificate is different from IssuerAltName in CRL.\r\n";
    }
    const int slot = id == oid::kIssuerAltName ? kIssuerAltName : kCrlNumber;
    return setExtension(slot, value) == 0 ? 0 : fail(48, "this", *this);
}

int PCertListProcess::setExtension(int slot, ByteView value) {
    const MethodScope scope(*this);
    if (m_nIndex >= CRL_EXTENSION_MAX_CNT) {
        return fail(1, "m_nIndex",
                    formatText("The m_nIndex(%d) is more or equal than CRL_EXTENSION_MAX_CNT(%d)", m_nIndex,
                               CRL_EXTENSION_MAX_CNT));
    }
    ++m_nIndex;
    m_pCrlExtensions[slot].emplace(value);
    return 0;
}

int PCertListProcess::checkAuthorityKeyIdentifier(ByteView extnValue) {
    const MethodScope scope(*this);
    RAuthorityKeyIdentifier id;
    if (id.fromASN1Object(extnValue, Copy::No) != 0) return fail(1, "authorityKeyId", id);
    if (id.has(RAuthorityKeyIdentifier::kHasKeyIdentifier)) {
        if (m_issuer && id.getKeyIdentifier() != m_issuer->keyIdentifier) {
            return fail(3, "authorityKeyId",
                        "CRL AuthorityKeyIdentifier is different from Issuer SubjectKeyIdentifier.");
        }
        if (setExtension(kKeyIdentifier, id.getKeyIdentifier()) != 0) return fail(4, "this", *this);
    }
    if (!id.has(RAuthorityKeyIdentifier::kHasAuthorityCertIssuer)) return 0;

    if (const int code = checkAuthorityCertIssuer(id.m_authorityCertIssuer)) return code;
    const ByteView serial = id.getAuthorityCertSerialNumber();
    if (id.status() != 0) return fail(12, "authorityKeyId", id);
    if (m_issuer && serial != m_issuer->cert.m_tbsCertificate.getSerialNumber()) {
        return fail(13, "generalName",
                    "The serialNumber of the crl issuer is different from the authCertSerialNumber of the AKI.");
    }
    return setExtension(kAuthorityCertSerialNumber, serial) == 0 ? 0 : fail(14, "this", *this);
}

int PCertListProcess::checkAuthorityCertIssuer(RGeneralNames& names) {
    const ByteView first = names.get(0);
    if (names.status() != 0) return fail(5, "pGeneralNames", names);
    RGeneralName name;
    if (name.fromASN1Object(first) != 0) return fail(6, "generalName", name);
    if (name.m_ucBitMask != RGeneralName::kDirectoryName) {
        return fail(7, "generalName", "AuthorityCertIssuer is not DNSName.");
    }
    if (m_issuer) {
        RRDNSequence dn;
        if (dn.fromASN1Object(name.m_alternative, Copy::No) != 0) return fail(8, "authCertIssuer", dn);
        if (UDNSettings::CompareByRDN(dn, m_issuer->cert.m_tbsCertificate.m_issuer) != 0) {
            return fail(9, "generalName",
                        "The issuer of the crl issuer cert is different from the authCertIssuer of the AKI.");
        }
    }
    const ByteView text = name.getDNformDirectoryName();
    if (name.status() != 0) return fail(10, "generalName", name);
    return setExtension(kAuthorityCertIssuer, text) == 0 ? 0 : fail(11, "this", *this);
}

int PCertListProcess::refuseAsDirect(Site site) {
    return fail(38, kScope, "The CRL does not contain an IDP with the indirectCRL boolean asserted.", site);
}

int PCertListProcess::checkIssuingDistributionPoint(ByteView extnValue) {
    RIssuingDistributionPoint scope;
    if (scope.fromASN1Object(extnValue) != 0) return fail(37, "idp", scope);
    if (m_subject && m_subject->namesCrlIssuer && !scope.has(RIssuingDistributionPoint::kHasIndirectCrl)) {
        return refuseAsDirect();
    }
    m_isIndirect = scope.m_indirectCRL.getBoolValue();
    if (m_subject && scope.has(RIssuingDistributionPoint::kHasDistributionPoint)) {
        if (const int code = matchDistributionPoint(scope)) return code;
    }

    const bool isCa = m_subject && m_subject->isCa;
    if (scope.m_onlyContainsUserCerts.getBoolValue() && isCa) {
        return fail(44, kScope, "The onlyContainsUserCerts is true but, the subject Certificate is CA Certificate.");
    }
    if (scope.m_onlyContainsCACerts.getBoolValue() && !isCa) {
        return fail(45, kScope, "The onlyContainsCACerts is true but, the subject Certificate is User Certificate.");
    }
    if (scope.m_onlyContainsAttributeCerts.getBoolValue()) {
        return fail(46, kScope, "The onlyContainsAttributeCerts is asserted.");
    }
    if (scope.has(RIssuingDistributionPoint::kHasReasons))
        m_coveredReasons &= reasonMaskOf(scope.m_reasons.getBitString());
    return 0;
}

int PCertListProcess::matchDistributionPoint(const RIssuingDistributionPoint& scope) {
    trace("   +- 발급분배점 확장필드 검증");
    const RGeneralNames& names = scope.m_distributionPoint.m_fullName;
    bool isNamed = false;
    for (const ByteView element : m_subject->distributionPoints) {
        RDistributionPoint point;
        if (point.fromASN1Object(element, Copy::No) != 0) return fail(40, "dp", point);
        bool isMatch = false;
        if (!point.has(RDistributionPoint::kHasDistributionPoint)) {
            if (existMatchName(names, point.m_cRLIssuer, isMatch) != 0) return fail(42, "this", *this);
        } else if (scope.m_distributionPoint.m_ucBitMask == RDistributionPointName::kFullName &&
                   point.m_distributionPoint.m_ucBitMask == RDistributionPointName::kFullName) {
            trace("    +- 배포지점 확인");
            if (existMatchName(names, point.m_distributionPoint.m_fullName, isMatch) != 0)
                return fail(41, "this", *this);
        }
        // The list is that of the point it names, wherever it was found: it speaks for that point's reasons alone
        // (RFC 5280, 6.3.3 b 2 i and d), and for those every such point shares.
        if (isMatch) {
            isNamed = true;
            if (point.has(RDistributionPoint::kHasReasons))
                m_coveredReasons &= reasonMaskOf(point.m_reasons.getBitString());
        }
    }
    if (isNamed) return 0;
    return fail(43, "dpName",
                "One of the names in the IDP does not match one of the names in the DP and the names in the IDP does "
                "not mathe one of the name in the cRLIssuer in the DP.");
}

int PCertListProcess::existMatchName(const RGeneralNames& ofCrl, const RGeneralNames& ofCert, bool& isMatch) {
    const MethodScope scope(*this);
    isMatch = false;
    // Each name is decoded and prepared once, the first time it is compared, however many it is compared with.
    std::vector<std::optional<PointName>> certNames(static_cast<size_t>(std::max(ofCert.count(), 0)));
    for (const ByteView first : ofCrl) {
        PointName name1;
        if (const int code = readPointName(first, true, name1)) return code;
        size_t index = 0;
        for (const ByteView second : ofCert) {
            std::optional<PointName>& name2 = certNames[index++];
            if (!name2) {
                if (const int code = readPointName(second, false, name2.emplace())) {
                    name2.reset();
                    return code;
                }
            }
            if (name1.kind != name2->kind) continue;
            if (isSameName(name1, *name2)) {
                isMatch = true;
                return 0;
            }
        }
    }
    return 0;
}

int PCertListProcess::readPointName(ByteView der, bool isOfCrl, PointName& name) {
    RGeneralName record;
    if (record.fromASN1Object(der) != 0) return isOfCrl ? fail(1, "genName1", record) : fail(2, "genName2", record);
    name.kind = record.m_ucBitMask;
    switch (name.kind) {
        case RGeneralName::kRfc822Name: name.value = record.getRFC822Name(); break;
        case RGeneralName::kDnsName: name.value = record.getDNSName(); break;
        case RGeneralName::kIpAddress: name.value = record.getIPAddress(); break;
        case RGeneralName::kUniformResourceIdentifier: name.value = record.getUniformResourceIdentifier(); break;
        case RGeneralName::kDirectoryName: {
            RRDNSequence dn;
            if (dn.fromASN1Object(record.m_alternative, Copy::No) != 0) {
                return isOfCrl ? fail(3, "dn1", dn) : fail(4, "dn2", dn);
            }
            name.directoryName = PreparedName(dn);
            break;
        }
        default: break;
    }
    return 0;
}

bool PCertListProcess::isSameName(const PointName& ofCrl, const PointName& ofCert) {
    switch (ofCrl.kind) {
        case RGeneralName::kRfc822Name:
        case RGeneralName::kDnsName:
        case RGeneralName::kIpAddress: return ofCrl.value == ofCert.value;
        case RGeneralName::kUniformResourceIdentifier: return isSameLocation(ofCrl.value, ofCert.value);
        case RGeneralName::kDirectoryName: return ofCrl.directoryName.compare(ofCert.directoryName) == 0;
        default: return false;
    }
}

}  // namespace Halyard
