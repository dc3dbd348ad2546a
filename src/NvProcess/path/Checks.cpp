// What the validator asks of one certificate: its validity, its key usage and its basic constraints.

#include <algorithm>

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/x509/extensions/RBasicConstraints.h"
#include "ASN1Pkix/x509/extensions/RExtKeyUsageSyntax.h"
#include "NvProcess/cert/CertFieldLog.h"
#include "NvProcess/cert/KeyUsage.h"
#include "NvProcess/path/PRFC3280_PathValidation.h"
#include "NvProcess/path/PathTrace.h"
#include "Util/Format.h"
#include "Util/UDatePlus.h"

namespace Halyard {
namespace {

using namespace keyUsage;

constexpr char kKeyUsageCheck[] = "validateKeyUsage";
// The two bits that allowsSigning weighs: a strict validator wants both, a lenient one is content
// with either.
constexpr u16 kSigningBits = kDigitalSignature | kNonRepudiation;

/// A key purpose that needs one of some key-usage bits (RFC 3280, 4.2.1.13).
struct CommonPurpose {
    const char* oid;
    // One of these bits is enough. A keyUsage of keyEncipherment alone agrees with serverAuth but
    // not with clientAuth, which then fails with 9.
    u16 bits;
    int site;
    const char* refusal;
};
constexpr CommonPurpose kCommonPurposes[] = {
    {oid::kKpServerAuth, kDigitalSignature | kKeyEncipherment | kKeyAgreement, 8,
     "The ServerAuth extendedKeyUsage doesn't have a digitalSignatue, keyEncipherMent or keyAgreement KeyUsageBit."},
    {oid::kKpClientAuth, kDigitalSignature | kKeyAgreement, 9,
     "The ClientAuth extendedKeyUsage doesn't have (a) digitalSignatue or/and KeyAgreement KeyUsageBit."},
    {oid::kKpCodeSigning, kDigitalSignature, 10,
     "The CodeSigning extendedKeyUsage doesn't have a digitalSignatue KeyUsageBit."},
    {oid::kKpEmailProtection, kSigningBits | kKeyEncipherment | kKeyAgreement, 11,
     "The EmailProtection extendedKeyUsage doesn't have a digitalSignatue, nonRepudiation and/or (keyEncipherment or "
     "keyAgreement) KeyUsageBit."},
};

/// The key purpose of a server that signs its answers.
struct ServicePurpose {
    const char* oid;
    const char* name;
    // The code when the purpose is named but keyUsage does not allow signing; missingSite is for
    // the opposite case, where the validated type needs the purpose and the certificate does not
    // name it.
    int site;
    const char* trace;
    PRFC3280_PathValidation::EndEntityType type;
    int missingSite;
    const char* missing;
    const char* missingForUser;
};
constexpr ServicePurpose kServicePurposes[] = {
    {oid::kKpTimeStamping, "TimeStamping", 12, "   +- 시점확인서버용 (id_kp_timeStamping)",
     PRFC3280_PathValidation::EndEntityType::TimeStamping, 16, "There are not OID_id_kp_timeStamping extKeyUsage.",
     "TSA용 인증서가 아닙니다."},
    {oid::kKpOcspSigning, "OCSPSigning", 13, "   +- OCSP서버용 (id_kp_OCSPSigning)",
     PRFC3280_PathValidation::EndEntityType::OcspResponder, 15, "There are not OID_id_kp_OCSPSigning extKeyUsage.",
     "OCSP용 인증서가 아닙니다."},
};

// With nonRepudiation alone, this is true for a lenient validator and false for a strict one.
bool allowsSigning(const KeyUsage& usage, bool isStrict) {
    return isStrict ? usage.hasAll(kSigningBits) : usage.hasAny(kSigningBits);
}

ByteString describeTimes(const char* first, i64 firstTime, const char* second, i64 secondTime) {
    return ByteString::concat(
        {first, "(", localTimeText(firstTime), ") ", second, "(", localTimeText(secondTime), ")"});
}

void logValidityCheck(const CertInfo& cert, i64 time) {
    if (const LogLine line = processLog(LogLevel::Info, "validateValidity")) {
        line.print("    +- 시작일자 : %s < 현재시간 : %s < 만료일자 : %s",
                   localTimeText(cert.printedNotBefore()).c_str(), localTimeText(time).c_str(),
                   localTimeText(cert.printedNotAfter()).c_str());
    }
}

}  // namespace

int PRFC3280_PathValidation::failForUser(const char* userMessage, int code, const char* what, Cause cause, Site site) {
    m_userMessage = userMessage;
    return fail(code, what, cause, site);
}

// Checks the certificate against its issuer first and against the validation time second, so a
// certificate that fails both is reported with code 2. The time test depends on m_tValidationTime,
// which setValidationTime refuses to put in the future.
int PRFC3280_PathValidation::validateValidity() {
    enter();
    const CertInfo& cert = current();
    // Index 0 is the root and has no issuer in the path. Equal end dates pass, and only the ends
    // are compared: a certificate that begins before its issuer is not refused here.
    if (m_nIndex > 0 && m_pCertInfo[m_nIndex - 1]->notAfter() < cert.notAfter()) {
        // The reason is the CA's validity even when the certificate at hand is the last one,
        // because the conflict lies between the two.
        m_nFailReason = kCaValidity;
        return failForUser(
            "인증서 유효기간 오류 : 발급자의 인증서 만료날짜보다 이후인 하위 인증서가 있습니다.", 2,
            "m_tIssuer_notAfter",
            describeTimes("The notAfterTime", cert.printedNotAfter(), "is after the Issuer's notAfterTime",
                          m_pCertInfo[m_nIndex - 1]->printedNotAfter()));
    }

    const i64 time = m_tValidationTime;
    traceStep("  +- 유효기간 확인");
    logValidityCheck(cert, time);
    // Both ends belong to the period. With notBefore 100 and notAfter 200, the times 100 and 200
    // pass, 99 goes on to code 3 and 201 to code 4.
    if (traceOutcome(cert.notBefore() <= time && time <= cert.notAfter())) return 0;

    m_nFailReason = isLast() ? kEndEntityValidity : kCaValidity;
    // The range test has already failed, so a time that is not before notBefore must be after
    // notAfter, and the last return needs no test of its own. The order matters for a period whose
    // ends are reversed: it may be reported as not yet valid.
    if (time < cert.notBefore()) {
        return failForUser(
            isLast() ? "아직 유효하지 않은 인증서입니다." : "아직 유효하지 않은 발급자 인증서가 있습니다.", 3,
            "m_tValidationTime",
            describeTimes("The ValidationTime", time, "is before the notBeforeTime", cert.printedNotBefore()));
    }
    return failForUser(isLast() ? "만료된 인증서입니다." : "만료된 발급자 인증서가 있습니다.", 4, "m_tValidationTime",
                       describeTimes("The ValidationTime", time, "is after the notAfterTime", cert.printedNotAfter()));
}

// Settles what keyUsage allows, then hands the same value to validateExtKeyUsage, so that the
// purposes are held against it. A missing extension is code 6 for a strict validator; a lenient
// one still has its purposes checked, with a usage marked as absent.
int PRFC3280_PathValidation::validateKeyUsage() {
    enter();
    if (current().m_keyUsage.empty()) {
        return m_isStrict ? fail(6, "keyUsage", "The keyUsage extension MUST be existed.")
                          : validateExtKeyUsage(KeyUsage::absent());
    }
    ASN1BitString decoded;
    if (decoded.fromASN1Object(current().m_keyUsage, Copy::No) != 0) return fail(1, "keyUsage", decoded);
    // The decode copied nothing, so these bits lean on the octets in m_keyUsage. They serve the
    // log, while the decisions are made on usage.
    const ByteView bits = decoded.getBitString();
    const KeyUsage usage = KeyUsage::of(bits);
    // RFC 5280, 4.2.1.3: where keyUsage appears, at least one bit is set. One that sets none is malformed, and is
    // never read as the absent extension that limits nothing.
    if (usage.isEmpty()) return fail(1, "keyUsage", "The keyUsage extension sets no bit.");
    if (const int site = validateKeyUsageBits(usage, bits)) return site;
    return validateExtKeyUsage(usage);
}

// Which bits are needed depends on the position. The end entity is judged by the type asked for, a
// last certificate outside that position may be a CRL issuer, and what remains must be able to
// sign certificates.
int PRFC3280_PathValidation::validateKeyUsageBits(const KeyUsage& usage, ByteView bits) {
    if (isEndEntityPosition()) {
        traceStep("  +- 키용도 검증", kKeyUsageCheck);
        logCertField("   +- 키 용도", KeyUsageBits{bits});
        if (m_nEndEntityType == EndEntityType::Signing && !allowsSigning(usage, m_isStrict)) {
            return failForUser("서명용 인증서가 아닙니다.", 4, "keyUsage",
                               "SignCert (or BothCert) does not have DigitalSignature key usage.");
        }
        if (m_nEndEntityType == EndEntityType::KeyManagement && !usage.hasAny(kKeyEncipherment | kKeyAgreement)) {
            return failForUser("암호화용 인증서가 아닙니다.", 5, "keyUsage",
                               "KMCert (or BothCert) does not have KeyEncipherment and(or) KeyAgreement key usage.");
        }
        // Types other than Signing and KeyManagement ask for no bit here. For a responder or a
        // time-stamping authority, the bits are judged with the purpose, in validateKeyPurpose.
        return 0;
    }
    // This comes before the CRL issuer test, so a lenient validator does not ask a last
    // certificate for cRLSign either. A strict one returns 2 when a CRL issuer lacks it, and asks
    // other types for keyCertSign.
    if (isLast() && !m_isStrict) return 0;
    if (isLast() && m_nEndEntityType == EndEntityType::CrlIssuer) {
        if (usage.hasAny(kCrlSign)) return 0;
        return failForUser("CRL을 발급할 수 없는 발급자 인증서 입니다.", 2, "keyUsage",
                           "The CrlSign bit does not setted.");
    }
    traceStep("  +- 인증서 발급 권한 검증", kKeyUsageCheck);
    logCertField("   +- 키 용도", KeyUsageBits{bits});
    if (usage.hasAny(kKeyCertSign)) return 0;
    return failForUser("인증서를 발급할 수 없는 발급자 인증서가 있습니다.", 3, "keyUsage",
                       "The keyCertSign bit does not setted.");
}

// A responder or time-stamping authority must name its purpose, and so must every CA above it that names any.
int PRFC3280_PathValidation::validateExtKeyUsage(const KeyUsage& usage) {
    RExtKeyUsageSyntax purposes;
    // Without the extension a CA passes at once. At the end-entity position the empty list goes
    // on, so that a wanted purpose is still found missing and gives 15 or 16.
    if (current().m_extKeyUsage.empty()) {
        if (!isEndEntityPosition()) return 0;
    } else if (purposes.fromASN1Object(current().m_extKeyUsage, Copy::No) != 0) {
        return fail(7, "extKeyUsage", purposes);
    }

    // Stays null unless the type is TimeStamping or OcspResponder, and then no purpose is
    // demanded.
    const ServicePurpose* wanted = nullptr;
    for (const ServicePurpose& service : kServicePurposes) {
        if (service.type == m_nEndEntityType) wanted = &service;
    }
    // A time-stamping key is reserved for that purpose, named alone (RFC 3161, 2.3).
    if (wanted && wanted->type == EndEntityType::TimeStamping && isEndEntityPosition() && purposes.count() > 1) {
        return failForUser(wanted->missingForUser, wanted->missingSite, "bsExtKeyUsage",
                           "The id_kp_timeStamping extKeyUsage is not the only one.");
    }
    // The loop goes on after the wanted purpose is found, because the others must agree with
    // keyUsage too. For a responder, clientAuth followed by OCSPSigning clears wanted at the
    // second; clientAuth alone leaves it set and gives 15. A purpose that conflicts with keyUsage
    // returns first, before a missing one is reported.
    for (int index = 0; index < purposes.count(); ++index) {
        const ByteView purpose = purposes.getOid(index);
        if (const int site = validateKeyPurpose(purpose, usage)) return site;
        if (wanted && purpose == wanted->oid) wanted = nullptr;
    }
    return wanted ? failForUser(wanted->missingForUser, wanted->missingSite, "bsExtKeyUsage", wanted->missing) : 0;
}

// A purpose and a keyUsage that are both there must agree (RFC 5280, 4.2.1.12); an absent keyUsage leaves the
// purpose alone.
int PRFC3280_PathValidation::validateKeyPurpose(ByteView purpose, const KeyUsage& usage) {
    for (const CommonPurpose& common : kCommonPurposes) {
        if (purpose != common.oid) continue;
        return usage.allowsAny(common.bits) ? 0 : fail(common.site, "ucKeyUsage", common.refusal);
    }
    for (const ServicePurpose& service : kServicePurposes) {
        if (purpose != service.oid) continue;
        traceStep("  +- 확장 키용도 검증", kKeyUsageCheck);
        traceStep(service.trace, kKeyUsageCheck);
        // An absent keyUsage gets here only in a lenient validator, since validateKeyUsage has
        // returned 6 in a strict one.
        if (!usage.isPresent() || allowsSigning(usage, m_isStrict)) return 0;
        return fail(service.site, "ucKeyUsage",
                    formatText("The %s extendedKeyUsage doesn't have %s nonRepudiation KeyUsageBit.", service.name,
                               m_isStrict ? "digitalSignatue and" : "(a) digitalSignatue and/or"));
    }
    // Reached by purposes in neither table. They are ignored while the extension is not critical;
    // in a critical one they are refused with 14, save for kKisaHsm.
    if (purpose == oid::kKisaHsm || !current().m_isExtKeyUsageCritical) return 0;
    return fail(14, "ucKeyUsage", ByteString::concat({"The ", purpose, " is unknown extendedKeyUsage."}));
}

// For a CA this may also lower max_path_length, so the result of one certificate carries over to
// the rest of the path.
int PRFC3280_PathValidation::validateBasicConsts() {
    enter();
    constexpr char kWhat[] = "basicConstraints";
    // Absence is judged before the leniency below, so a last certificate outside the end-entity
    // position returns 1 without the extension, even when the validator is lenient.
    if (current().m_basicConstraints.empty()) {
        return isEndEntityPosition() ? 0
                                     : fail(1, kWhat, "The CA Certificate does not have basicConstraints extension.");
    }
    traceStep("  +- 기본 제한 확장 필드 검증");
    RBasicConstraints constraints;
    if (constraints.fromASN1Object(current().m_basicConstraints, Copy::No) != 0) return fail(2, kWhat, constraints);
    // A lenient validator still refuses a last certificate whose extension does not decode, but
    // does not look at cA or the path length, and max_path_length stays as it was.
    if (isLast() && !m_isStrict) return 0;

    const bool isCa = constraints.m_cA.getBoolValue();
    const bool limitsPath = constraints.has(RBasicConstraints::kHasPathLenConstraint);
    processLog(LogLevel::Info)
        .print("%s  +- 인증기관 여부 : %s", isEndEntityPosition() ? "" : " ", isCa ? "TRUE" : "FALSE");
    if (isEndEntityPosition()) {
        if (isCa) return fail(4, kWhat, "The user certificate MUST NOT asserted cA boolean.");
        return limitsPath ? fail(5, kWhat, "The user certificate MUST NOT include the pathLenConstraint field.") : 0;
    }
    if (!isCa) return fail(3, kWhat, "The ca certificate MUST asserted cA boolean.");
    if (!limitsPath) return 0;

    const std::optional<int> limit = certificateCountOf(constraints.m_pathLenConstraint);
    if (!limit) return fail(2, kWhat, "The pathLenConstraint must not be negative.");
    // The limit can only shrink: from 3, a constraint of 5 leaves 3 and one of 1 gives 1. A value
    // too large for an int arrives as the largest int, so it lowers nothing.
    max_path_length = std::min(max_path_length, *limit);
    processLog(LogLevel::Info).print("   +- 인증 경로 길이 제한 : %d", *limit);
    processLog(LogLevel::Info).print("    +- max_path_length (%d)", max_path_length);
    return 0;
}

}  // namespace Halyard
