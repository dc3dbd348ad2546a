// The four steps of RFC 3280, 6.1.

#include <algorithm>
#include <array>
#include <utility>

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/name/UDNSettings.h"
#include "ASN1Pkix/x509/RExtension.h"
#include "ASN1Pkix/x509/extensions/RAccessDescription.h"
#include "ASN1Pkix/x509/extensions/RAuthorityInfoAccessSyntax.h"
#include "ASN1Pkix/x509/extensions/RCertificatePolicies.h"
#include "ASN1Pkix/x509/extensions/RNameConstraints.h"
#include "ASN1Pkix/x509/extensions/RPolicyConstraints.h"
#include "ASN1Pkix/x509/extensions/RPolicyInformation.h"
#include "NvProcess/cert/CertFieldLog.h"
#include "NvProcess/keys/PPublicKey.h"
#include "NvProcess/path/PRFC3280_PathValidation.h"
#include "NvProcess/path/PathTrace.h"
#include "Platform/Clock.h"
#include "Util/Format.h"
#include "Util/Log.h"

namespace Halyard {
namespace {

// Helpers split off from basicCertProcess trace under this name, so their log lines appear as
// steps of that method.
constexpr char kBasicProcess[] = "basicCertProcess";
constexpr char kNegativeSkipCerts[] = "The SkipCerts value must not be negative.";

/// The extensions that validation acts on.
struct KnownExtension {
    std::string_view oid;
    ByteString CertInfo::*value;  ///< where it is kept for later, if it is
};
// The position of an entry is also its index in the seen array of readExtensions. Adding an entry
// makes the extension acceptable when critical, so it needs code that enforces it. Entries without
// a member are evaluated by readExtension at once.
constexpr KnownExtension kKnownExtensions[] = {
    {oid::kKeyUsage, &CertInfo::m_keyUsage},
    {oid::kSubjectAltName, &CertInfo::m_subjectAltName},
    {oid::kBasicConstraints, &CertInfo::m_basicConstraints},
    {oid::kNameConstraints, &CertInfo::m_nameConstraints},
    {oid::kCrlDistributionPoints, &CertInfo::m_crlDPs},
    {oid::kCertificatePolicies, &CertInfo::m_certPolicies},
    {oid::kPolicyMappings, &CertInfo::m_policyMappings},
    {oid::kPolicyConstraints, &CertInfo::m_policyConstraints},
    {oid::kExtKeyUsage, &CertInfo::m_extKeyUsage},
    {oid::kInhibitAnyPolicy, nullptr},
    {oid::kAuthorityInfoAccess, nullptr},
};

/// Whether an extension that validation does not act on may be critical all the same.
bool mayBeCritical(std::string_view id) {
    constexpr std::string_view kAccepted[] = {oid::kAuthorityKeyIdentifier,     oid::kSubjectKeyIdentifier,
                                              oid::kPrivateKeyUsagePeriod,      oid::kIssuerAltName,
                                              oid::kSubjectDirectoryAttributes, oid::kFreshestCrl};
    return std::find(std::begin(kAccepted), std::end(kAccepted), id) != std::end(kAccepted);
}

// Stops at 0, the value that means the restriction is in force, so further certificates cannot
// lift it.
void countDown(int& counter) {
    if (counter > 0) --counter;
}

/// False for a limit that is not a count: below 0 the counter would never say that its time has come.
bool lowerTo(const ASN1Integer& limit, int& counter) {
    const std::optional<int> count = certificateCountOf(limit);
    // A limit can tighten the counter but not relax it: with the counter at 3, a limit of 5 leaves
    // 3 and a limit of 1 gives 1.
    if (count) counter = std::min(counter, *count);
    return count.has_value();
}

}  // namespace

// Walks from the root at index 0 down to the user certificate, with m_nIndex as the cursor that
// the steps share. With three certificates, index 0 goes through initialization, index 1 through
// basicCertProcess and prepareForTheNextCert, and index 2 through basicCertProcess and wrapUp. The
// first failing step ends the walk.
int PRFC3280_PathValidation::verifyCert(VerifyRange range) {
    enter();
    if (m_pCertInfo.empty()) return fail(1, "m_pCertInfo", kNoPath);
    m_nVerifyRange = range;

    m_nIndex = 0;
    traceStep(" +- 최상위 인증기관 인증서");
    if (initialization() != 0) return failStage(3, "Root Certificate");
    // A path of one certificate is finished after initialization; there is no issuer above it for
    // basicCertProcess to compare with.
    if (certCount() == 1) return 0;

    for (m_nIndex = 1; !isLast(); ++m_nIndex) {
        traceStep(" +- 인증기관 인증서");
        // A lambda, so that the text is formatted just when a step fails.
        const auto label = [this] { return formatText("%dth CA Certificate", m_nIndex); };
        if (basicCertProcess() != 0) return failStage(4, label().c_str());
        if (prepareForTheNextCert() != 0) return failStage(5, label().c_str());
    }
    traceStep(" +- 사용자 인증서");
    if (basicCertProcess() != 0) return failStage(6, "userCertificate");
    return wrapUp() == 0 ? 0 : failStage(7, "userCertificate");
}

int PRFC3280_PathValidation::failStage(int stage, const char* what, Site site) {
    // A recorded reason takes precedence over the stage number. If the policies of a CA
    // certificate fail, verifyCert returns kCertificatePolicies instead of 4.
    return fail(m_nFailReason ? *m_nFailReason : stage, what, *this, site);
}

int PRFC3280_PathValidation::failCheck(FailReason reason, int code, const char* what, Site site) {
    // The code goes to the direct caller, while the reason is kept for failStage to return from
    // verifyCert.
    m_nFailReason = reason;
    return fail(code, what, *this, site);
}

// 6.1.2
int PRFC3280_PathValidation::initialization() {
    enter();
    for (int* counter : {&explicit_policy, &inhibit_anyPolicy, &policy_mapping}) {
        // One more than the path length keeps an unset counter from running out by itself. With
        // three certificates it starts at 4, and at most two decrements leave 2, so it takes a
        // limit in a certificate to reach 0. Values set beforehand, 0 included, are kept.
        if (*counter == kUnset) *counter = certCount() + 1;
    }
    if (max_path_length == kUnset) max_path_length = certCount();
    // A time of 0 means that none was given. The clock is read once here, and the value stays in
    // place for the certificates that follow.
    if (m_tValidationTime == 0) m_tValidationTime = platform::now();
    m_nameComparisons = {};

    // Has to come first, as the steps below work on the decoded fields.
    if (!current().decode()) return fail(1, "cert", current().m_record);
    if (validateValidity() != 0) return fail(5, "this", *this);
    return readRootExtensions();
}

int PRFC3280_PathValidation::readRootExtensions() {
    RExtension extension;
    // Extensions other than the two handled here are passed over for the root, critical or not;
    // readExtensions runs from the second certificate on.
    for (const ByteView der : current().tbs().m_extensions) {
        if (extension.fromASN1Object(der, Copy::No) != 0) return fail(7, "ext", extension);
        const ByteView id = extension.getExtensionID();
        if (id == oid::kCrlDistributionPoints) current().m_crlDPs = extension.m_extnValue.getValue();
        if (id != oid::kCertificatePolicies) continue;

        RCertificatePolicies policies;
        if (policies.fromWholeASN1Object(extension.m_extnValue.getValue(), Copy::No) != 0) {
            return fail(7, "certPolicies", policies);
        }
        RPolicyInformation first;
        // The first policy alone becomes the root policy, even if the extension lists several.
        if (first.fromASN1Object(policies[0], Copy::No) != 0) return fail(8, "certPolicies", first);
        const ByteView policy = first.getPolicyIdentifier();
        // anyPolicy is a wildcard already. The root policy must be known before basicCertProcess
        // runs for the next certificate, because the tree consults it while adding leaves.
        if (policy != oid::kAnyPolicy) m_pValid_policy_tree.setRootPolicy(policy);
    }
    return 0;
}

// 6.1.3
int PRFC3280_PathValidation::basicCertProcess() {
    enter();
    CertInfo& cert = current();
    if (!cert.decode()) return fail(1, "cert", cert.m_record);
    // The helpers have already reported their failure, so their code is handed on without another
    // call of fail.
    if (const int site = verifyIssuerSignature()) return site;
    if (validateValidity() != 0) return fail(3, "this", *this);
    if (const int site = validateIssuerName()) return site;
    // Fills the members that the checks below read, such as m_certPolicies and m_subjectAltName,
    // and feeds the policies to the tree on the way.
    if (const int site = readExtensions()) return site;

    // A certificate without policies empties the tree for the rest of the path, since new leaves
    // can grow only below existing ones.
    if (cert.m_certPolicies.empty()) m_pValid_policy_tree.makeNull();
    traceStep("   +- 유효한 정책 트리가 NULL이 아님을 확인 ...");
    // An empty tree alone is no error; it becomes one when explicit_policy has reached 0.
    if (explicit_policy == 0 && m_pValid_policy_tree.isNull()) {
        traceStep("  +- 삭제 ...");
        m_nFailReason = kCertificatePolicies;
        return fail(15, "explicit_policy",
                    "The explicit_policy is equal to 0 and the valid_policy_tree is equal to NULL.");
    }
    traceOutcome(true);

    if (cert.tbs().m_subject.count() == 0 && cert.m_subjectAltName.empty()) {
        return fail(16, "ucExtension",
                    "If the subject field contains an empty sequence, the subjectAltName extension MUST be present.");
    }
    // Runs before applyNameConstraints sees this certificate, so its own constraints bind the
    // certificates below it and not itself.
    return validateSubjectName() == 0 ? 0 : failCheck(kNameConstraints, 17);
}

int PRFC3280_PathValidation::verifyIssuerSignature() {
    traceStep("  +- 서명 검증", kBasicProcess);
    PPublicKey key;
    // The index is at least 1 here, because verifyCert calls basicCertProcess only after the root.
    const PublicKeySource issuerKey = m_pCertInfo[m_nIndex - 1]->publicKey();
    // The digest that composing the path took of the certificate serves again.
    const bool verifies = key.isIssuerCert(issuerKey, current().m_cert, &current().signedPartDigests()) == 0;
    if (traceOutcome(verifies, kBasicProcess)) return 0;
    // Tells an issuer key that cannot be used from a signature that does not match: a non-empty
    // text explains the key, otherwise the error of the verification is reported.
    const std::string untaken = PPublicKey::untakenKeyText(issuerKey.der);
    return untaken.empty() ? fail(2, "pubKey", key) : fail(2, "pubKey", "The issuer's certificate: " + untaken);
}

int PRFC3280_PathValidation::validateIssuerName() {
    // Equal encodings settle the comparison below at once. Names that differ in their bytes may
    // still match in prepared form, so just a failure of both is an error.
    const CertInfo& above = *m_pCertInfo[m_nIndex - 1];
    const RRDNSequence& expected = above.tbs().m_subject;
    const RRDNSequence& issuer = current().tbs().m_issuer;
    traceStep("  +- 하위인증서의 발급자 필드와 상위인증서의 소유자 필드를 확인", kBasicProcess);
    logCertField("    +- 상위 인증서의 소유자", expected);
    logCertField("    +- 하위 인증서의 발급자", issuer);
    // Prepared once, as the composition of the path may already have done.
    if (expected.elements().getValue() == issuer.elements().getValue() ||
        above.preparedSubject().compare(current().preparedIssuer()) == 0) {
        traceOutcome(true, kBasicProcess);
        return 0;
    }
    return fail(4, "UDNSettings::CompareByName()",
                ByteString::concat({"The Issuer's subject Name(", foreignText(textOf(expected).text()),
                                    ") and The Issuer Name(", foreignText(textOf(issuer).text()), ") is different."}));
}

int PRFC3280_PathValidation::readExtensions() {
    // Runs parallel to kKnownExtensions, one flag for each entry.
    std::array<bool, std::size(kKnownExtensions)> seen{};
    RExtension extension;
    for (const ByteView der : current().tbs().m_extensions) {
        if (extension.fromASN1Object(der, Copy::No) != 0) return fail(5, "extension", extension);
        const ByteString& id = extension.getExtensionID();
        // The status is read after the getter, so that a failure while fetching the identifier is
        // noticed before it is used.
        if (extension.status() != 0) return fail(6, "extension", extension);

        const auto* known = std::find_if(std::begin(kKnownExtensions), std::end(kKnownExtensions),
                                         [&](const KnownExtension& entry) { return entry.oid == id.text(); });
        if (known == std::end(kKnownExtensions)) {
            // Unknown extensions are skipped unless they are critical, and even then if
            // mayBeCritical lists them.
            if (!extension.isCritical() || mayBeCritical(id.text())) continue;
            return fail(14, "extension",
                        formatText("The certificate contains an unsupported critical extension(%s).", id.c_str()));
        }
        // Otherwise one instance would be checked here and the other shown to the user (RFC 5280, 4.2).
        if (std::exchange(seen[known - kKnownExtensions], true)) {
            return fail(5, "extension", formatText("The certificate contains the extension(%s) twice.", id.c_str()));
        }
        // The value is the DER of one element (RFC 5280, 4.1): whatever followed it would go unread.
        if (!ASN1Object::isOneElement(extension.m_extnValue.getValue())) {
            return fail(5, "extension", formatText("The value of the extension(%s) is not one element.", id.c_str()));
        }
        // Must precede readExtension: processCertPolicies takes the policies from the
        // certificate's member, not from the extension passed along.
        if (known->value) current().*known->value = extension.m_extnValue.getValue();
        if (const int site = readExtension(id, extension)) return site;
    }
    return 0;
}

int PRFC3280_PathValidation::readExtension(ByteView id, const RExtension& extension) {
    CertInfo& cert = current();
    const ByteView value = extension.m_extnValue.getValue();
    if (id == oid::kCertificatePolicies) return processCertPolicies() == 0 ? 0 : failCheck(kCertificatePolicies, 8);
    if (id == oid::kAuthorityInfoAccess) return readOcspUrl(value);
    if (id == oid::kExtKeyUsage) cert.m_isExtKeyUsageCritical = extension.isCritical();
    if (id == oid::kNameConstraints) cert.m_hasNameConstraints = true;
    // An empty subject leaves the alternative name as the sole identity, so the extension has to
    // be critical. That it exists at all is checked later, in basicCertProcess.
    if (id == oid::kSubjectAltName && cert.tbs().m_subject.count() == 0 && !extension.isCritical()) {
        return fail(7, "generalNames",
                    "If the subject field contains an empty sequence, the subjectAltName extension MUST be marked "
                    "critical.");
    }
    if (id == oid::kInhibitAnyPolicy) {
        ASN1Integer skipCerts;
        if (skipCerts.fromASN1Object(value, Copy::No) != 0) return fail(9, "inhibitAnyPolicy", skipCerts);
        // Just stored here and applied in updatePolicyCounters, so it makes no difference whether
        // this extension stands before or after the policies. The optional keeps an absent
        // extension apart from a value of 0.
        cert.m_nInhibitAnyPolicy = certificateCountOf(skipCerts);
        if (!cert.m_nInhibitAnyPolicy) return fail(9, "inhibitAnyPolicy", kNegativeSkipCerts);
    }
    return 0;
}

int PRFC3280_PathValidation::readOcspUrl(ByteView extensionValue) {
    RAuthorityInfoAccessSyntax descriptions;
    if (descriptions.fromASN1Object(extensionValue, Copy::No) != 0) return fail(10, "aiaSyntax", descriptions);
    for (const ByteView der : descriptions) {
        RAccessDescription description;
        if (description.fromASN1Object(der, Copy::No) != 0) return fail(12, "accessDesc", description);
        const ByteView method = description.getAccessMethod();
        if (description.status() != 0) return fail(13, "accessDesc", description);
        if (method != oid::kAdOcsp) continue;

        RGeneralName& location = description.m_accessLocation;
        if (location.m_ucBitMask != RGeneralName::kIpAddress) {
            current().m_ocspURL = location.getUniformResourceIdentifier();
        }
        // The first OCSP entry ends the search, even if its location is an IP address and yields
        // no URL.
        break;
    }
    return 0;
}

// 6.1.4
int PRFC3280_PathValidation::prepareForTheNextCert() {
    enter();
    // Mappings come before updatePolicyCounters, because they are judged by the policy_mapping
    // value that the certificates above have left.
    if (!current().m_policyMappings.empty() && validatePolicyMappings() != 0) return failCheck(kCertificatePolicies, 2);
    if (const int site = applyNameConstraints()) return site;
    if (const int site = updatePolicyCounters()) return site;
    if (!current().isSelfIssued()) {
        // Self-issued certificates do not use up the path length. With a value of 1, the first
        // other CA certificate lowers it to 0 and the next one fails with 10.
        if (max_path_length < 1) return fail(10, "this", "The max_path_length is not greater than zero.");
        --max_path_length;
    }
    if (validateBasicConsts() != 0) return failCheck(kBasicConstraints, 9, "basicConstraints");
    return validateKeyUsage() == 0 ? 0 : failCheck(kKeyUsage, 11);
}

int PRFC3280_PathValidation::applyNameConstraints() {
    // Goes by the flag set in readExtension, so an extension that is present is always parsed and
    // cannot pass as absent.
    if (!current().m_hasNameConstraints) return 0;
    RNameConstraints constraints;
    if (constraints.fromASN1Object(current().m_nameConstraints, Copy::No) != 0) {
        return fail(5, "nameConstraints", constraints);
    }
    // RFC 5280, 4.2.1.10: at least one of the lists, and neither of them empty. A constraint that says nothing would
    // otherwise let every name through.
    const bool permits = constraints.has(RNameConstraints::kHasPermittedSubtrees);
    const bool excludes = constraints.has(RNameConstraints::kHasExcludedSubtrees);
    if (!permits && !excludes) return fail(5, "nameConstraints", "The NameConstraints is an empty sequence.");
    if ((permits && constraints.m_permittedSubtrees.count() == 0) ||
        (excludes && constraints.m_excludedSubtrees.count() == 0)) {
        return fail(5, "nameConstraints", "The NameConstraints has an empty GeneralSubtrees.");
    }
    // Takes effect from the next certificate on; the names of this one were checked in
    // basicCertProcess.
    if (permits && modifyPermittedSubtrees(constraints.m_permittedSubtrees) != 0) return fail(6, "this", *this);
    if (excludes && modifyExcludedSubtrees(constraints.m_excludedSubtrees) != 0) return fail(7, "this", *this);
    return 0;
}

int PRFC3280_PathValidation::updatePolicyCounters() {
    const CertInfo& cert = current();
    if (!cert.isSelfIssued()) {
        // Counting down comes before this certificate's own limits, which are meant for those
        // below. From 4, a requireExplicitPolicy of 1 gives 3 and then 1; in the reverse order it
        // would be 0 at once.
        for (int* counter : {&explicit_policy, &policy_mapping, &inhibit_anyPolicy}) countDown(*counter);
    }
    if (cert.m_nInhibitAnyPolicy) inhibit_anyPolicy = std::min(inhibit_anyPolicy, *cert.m_nInhibitAnyPolicy);
    if (cert.m_policyConstraints.empty()) return 0;

    RPolicyConstraints limits;
    if (limits.fromASN1Object(cert.m_policyConstraints, Copy::No) != 0) return fail(8, "policyConstraints", limits);
    const auto apply = [&](unsigned field, const ASN1Integer& limit, int& counter) {
        // An absent field passes and leaves its counter alone; a field that is present but no
        // valid count fails the certificate.
        return !limits.has(field) || lowerTo(limit, counter);
    };
    if (!apply(RPolicyConstraints::kHasRequireExplicitPolicy, limits.m_requireExplicitPolicy, explicit_policy) ||
        !apply(RPolicyConstraints::kHasInhibitPolicyMapping, limits.m_inhibitPolicyMapping, policy_mapping)) {
        return fail(8, "policyConstraints", kNegativeSkipCerts);
    }
    return 0;
}

// 6.1.5, without its step (b)
int PRFC3280_PathValidation::wrapUp() {
    enter();
    // The other counters are not needed any more, as no certificate follows. A value of 1 becomes
    // 0 here and makes the policy check below binding.
    if (!current().isSelfIssued()) countDown(explicit_policy);
    if (validateBasicConsts() != 0) return failCheck(kBasicConstraints, 2, "basicConstraints");

    traceStep("  +- 사용자 초기 입력 정책(IPS)와의 Inersection ...");
    traceStep("   +- NULL이 아님을 확인 ...");
    // The tree is consulted only when explicit_policy is 0; otherwise the policies cannot fail the
    // path at this point.
    if (!traceOutcome(explicit_policy != 0 || m_pValid_policy_tree.intersectWithIPS())) {
        // Set by hand because failForUser, used here for its message to the user, takes the place
        // of failCheck.
        m_nFailReason = kCertificatePolicies;
        return failForUser("허용되지 않는 인증서 정책의 인증서입니다.", 4, "this",
                           "The value of explicit_policy_value is zero and The valid_policy_tree is NULL.");
    }
    // Outside strict mode, or when the last certificate is not in the end entity position, the CA
    // extensions are tolerated.
    if (m_isStrict && isEndEntityPosition()) {
        if (const int site = refuseCaExtensions()) return site;
    }
    return validateKeyUsage() == 0 ? 0 : failCheck(kKeyUsage, 9);
}

// Relies on readExtensions having filled the members, and returns 5 to 8 depending on which
// extension is found first.
int PRFC3280_PathValidation::refuseCaExtensions() {
    const CertInfo& cert = current();
    if (!cert.m_policyMappings.empty()) {
        return fail(5, "extension", "The policyMappings extension is used in CA certificates.");
    }
    if (cert.m_hasNameConstraints) {
        return fail(6, "extension", "The name constraints extension, which MUST be used only in a CA certificate.");
    }
    if (!cert.m_policyConstraints.empty()) {
        return fail(7, "extension", "The policy constraints extension can be used in certificates issued to CAs.");
    }
    // Tests for presence, not for the number: a SkipCerts of 0 is refused as well.
    if (cert.m_nInhibitAnyPolicy) {
        return fail(8, "extension", "The inhibit any-policy extension can be used in certificates issued to CAs.");
    }
    return 0;
}

}  // namespace Halyard
