/*
 * Looks up extensions by identifier in m_extensions, the list that parseCertificate fills, and
 * decodes some of them. Getters that return DER go through extensionValue, which leaves a failure
 * in the status. Those that return contents go through decodeExtension, which returns the code and
 * clears the status; getters that answer with a string set it again by noResult. The decoded
 * policies are kept in m_pPolicies for later calls. Nothing here checks m_pCert, so without a
 * certificate an extension is reported as kNotExist.
 */
#include <utility>

#include "ASN1/ASN1OctetString.h"
#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/x509/extensions/RBasicConstraints.h"
#include "ASN1Pkix/x509/extensions/RPolicyInformation.h"
#include "NvProcess/cert/PCertUtil.h"

namespace Halyard {

// `oid` is what is searched for; the other two go into the report when the search finds nothing.
struct PCertUtil::Slot {
    const char* oid;
    const char* what;
    const char* absentMessage;

    // Those that serve several getters.
    static const Slot kPolicies;
    // Serves the two getters that decode a field; getBasicConstraints, which returns the DER,
    // brings its own.
    static const Slot kBasicConstraintsField;
};

const PCertUtil::Slot PCertUtil::Slot::kPolicies{oid::kCertificatePolicies, "m_nCertificatePolicies",
                                                 "CertificatePolicy does not exist."};
const PCertUtil::Slot PCertUtil::Slot::kBasicConstraintsField{oid::kBasicConstraints, "m_nBasicConstraints",
                                                              "BasicConstraints dose not exist."};

// Searches from the back, so of two extensions with the same identifier the later one wins. The
// pointer leads into m_extensions and holds until the next parse.
const PCertUtil::Extension* PCertUtil::findExtension(ByteView oid) const {
    for (auto extension = m_extensions.rbegin(); extension != m_extensions.rend(); ++extension) {
        if (extension->oid == oid) return &*extension;
    }
    return nullptr;
}

ByteView PCertUtil::getAuthorityKeyIdentifier() {
    return extensionValue(
        {oid::kAuthorityKeyIdentifier, "m_nAuthorityKeyIdentifier", "AuthrityKeyIdentifier does not exist."});
}

ByteView PCertUtil::getCertPolicy() {
    return extensionValue(Slot::kPolicies);
}

ByteView PCertUtil::getploicyMapping() {
    return extensionValue({oid::kPolicyMappings, "m_nPolicyMappings", "PolicyMapping does not exist."});
}

ByteView PCertUtil::getSubjectAltNames() {
    return extensionValue(
        {oid::kSubjectAltName, "m_nSubjectAlternativeNames", "SubjectAlternativeNames does not exist."});
}

ByteView PCertUtil::getIssuerAltNames() {
    return extensionValue({oid::kIssuerAltName, "m_nIssuerAlterNames", "IssuerAlterNames does not exist."});
}

ByteView PCertUtil::getBasicConstraints() {
    return extensionValue({oid::kBasicConstraints, "m_nBasicConstraints", "BasicConstraints does not exist."});
}

ByteView PCertUtil::getNameConstraints() {
    return extensionValue({oid::kNameConstraints, "m_nNameConstraints", "NameConstraints dose not exist."});
}

ByteView PCertUtil::getploicyConstraints() {
    return extensionValue({oid::kPolicyConstraints, "m_nPolicyConstraints", "PolicyConstraints dose not exist."});
}

ByteView PCertUtil::getExtendedKeyUsage() {
    return extensionValue({oid::kExtKeyUsage, "m_nExtendedKeyUsage", "ExtendedKeyUsage dose not exist."});
}

ByteView PCertUtil::getCRLDistributionPoints() {
    return extensionValue(
        {oid::kCrlDistributionPoints, "m_nCRLDistributionPoints", "CRLDistributionPoints dose not exist."});
}

ByteView PCertUtil::getAuthorityInformationAccess() {
    return extensionValue(
        {oid::kAuthorityInfoAccess, "m_nAuthorityInformationAccess", "AuthorityInformationAccess dose not exist."});
}

ByteView PCertUtil::getFreshestCRL() {
    return extensionValue({oid::kFreshestCrl, "m_nFreshestCRL", "FreshestCRL dose not exist."});
}

ByteView PCertUtil::getSubjectInfoAccess() {
    return extensionValue({oid::kSubjectInfoAccess, "m_nSubjectInfoAccess", "SubjectInfoAccess dose not exist."});
}

ByteView PCertUtil::getInhibitAnyPolicy(int* skipCerts) {
    const ByteView value =
        extensionValue({oid::kInhibitAnyPolicy, "m_nInhibitAnyPolicy", "InhibitAnyPolicy dose not exist."});
    // Without `skipCerts` the value is returned undecoded, with status 0 even when the number is
    // malformed.
    if (status() != 0 || !skipCerts) return value;

    ASN1Integer number;
    if (number.fromWholeASN1Object(value, Copy::No) != 0) return failResult(2, "skipCerts", number);
    *skipCerts = number.getIntValue();
    return value;
}

// The value is itself an OCTET STRING, whose content is the result: 04 02 AB CD gives AB CD.
const ByteString& PCertUtil::get_SubjectKeyIdentifier_value() {
    constexpr Slot kSlot{oid::kSubjectKeyIdentifier, "m_nSubjectKeyIdentifier", "SubjectKeyIdentifier does not exist."};
    ASN1OctetString identifier;
    if (const int code = decodeExtension(kSlot, identifier, "asnKeyIdentifier")) return noResult(code);
    return m_bsResult = identifier.getValue();
}

// A value of 03 02 05 A0 gives the octet A0 and 5 leftover bits. Status 2 means that the value
// does not decode, 3 that its bits cannot be read.
const ByteString& PCertUtil::get_KeyUsage_value(unsigned* leftoverBits) {
    constexpr Slot kSlot{oid::kKeyUsage, "m_nKeyUsage", "nKeyUsage does not exist."};
    ASN1BitString usage;
    if (const int code = decodeExtension(kSlot, usage, "keyUsage")) return noResult(code);
    m_bsResult = usage.getBitString();
    if (usage.status() != 0) return failResult(3, "keyUsage", usage);
    if (leftoverBits) *leftoverBits = static_cast<unsigned>(usage.unusedBits());
    return m_bsResult;
}

// The status stays as get_KeyUsage_value left it, so for an absent extension it is kNotExist
// although a KeyUsage is returned.
std::optional<KeyUsage> PCertUtil::getKeyUsage() {
    const ByteString& bits = get_KeyUsage_value();
    if (status() == kNotExist) return KeyUsage::absent();
    if (status() != 0) return std::nullopt;
    return KeyUsage::of(bits);
}

// The status tells which step failed: kNotExist or 2 from decodePolicies, 3 for an index that the
// list does not yield, 4 for an entry that does not decode, 5 for its identifier.
const ByteString& PCertUtil::getPolicyIdentifier(int index) {
    if (const int code = decodePolicies()) return noResult(code);
    const ByteView der = m_pPolicies->get(index);
    if (m_pPolicies->status() != 0) return failResult(3, "certificatePolicies", *m_pPolicies);

    RPolicyInformation policy;
    if (policy.fromASN1Object(der, Copy::No) != 0) return failResult(4, "policyInformation", policy);
    m_bsResult = policy.getPolicyIdentifier();
    return policy.status() == 0 ? m_bsResult : failResult(5, "policyInformation", policy);
}

int PCertUtil::getcertPolicyCNT(int& count) {
    if (const int code = decodePolicies()) return code;
    count = m_pPolicies->count();
    return 0;
}

// `isCa` is set only when the code is 0; otherwise it keeps what the caller put there.
int PCertUtil::getBasicConstraints_cA(bool& isCa) {
    RBasicConstraints constraints;
    if (const int code = decodeExtension(Slot::kBasicConstraintsField, constraints, "basicConstraints")) return code;
    isCa = constraints.m_cA.getBoolValue();
    return 0;
}

int PCertUtil::getBasicConstraints_pathLenConstraint(int& pathLength) {
    RBasicConstraints constraints;
    if (const int code = decodeExtension(Slot::kBasicConstraintsField, constraints, "basicConstraints")) return code;
    // A limit of 0 comes back as 0 with code 0, while a missing limit is told by the code alone
    // and leaves `pathLength` unwritten.
    if (!constraints.has(RBasicConstraints::kHasPathLenConstraint)) {
        return fail(kNotExist, "basicConstraints", "pathLenConstraint dose not exist.");
    }
    pathLength = constraints.m_pathLenConstraint.getIntValue();
    return 0;
}

// The view leads into the stored extension, so it lasts as long as m_extensions is unchanged.
ByteView PCertUtil::extensionValue(const Slot& slot, Site site) {
    enterGetter(site.function);
    const Extension* extension = findExtension(slot.oid);
    return extension ? extension->value : failResult(kNotExist, slot.what, slot.absentMessage, site);
}

// `site` is passed on so that a report names the public getter and not this helper. After success
// `syntax` views the stored value and must not outlive it.
int PCertUtil::decodeExtension(const Slot& slot, ASN1Value& syntax, const char* what, Site site) {
    const ByteView value = extensionValue(slot, site);
    // Reads and clears the status in one step: the code travels as the return value, and getters
    // such as getcertPolicyCNT have to end with status 0.
    if (const int code = std::exchange(m_nStatus, 0)) return code;
    return syntax.fromWholeASN1Object(value, Copy::No) == 0 ? 0 : fail(2, what, syntax, site);
}

int PCertUtil::decodePolicies(Site site) {
    // Comes before the test for a kept list, so that a repeated call also starts as a getter of
    // its own.
    enterGetter(site.function);
    if (m_pPolicies) return 0;
    auto policies = std::make_unique<RCertificatePolicies>();
    if (const int code = decodeExtension(Slot::kPolicies, *policies, "certificatePolicies", site)) return code;
    // Stored only after decoding worked; a failure leaves the pointer null, and the next call
    // tries again.
    m_pPolicies = std::move(policies);
    return 0;
}

// Sets the status that decodeExtension had cleared, without writing a second report.
const ByteString& PCertUtil::noResult(int code) {
    m_nStatus = code;
    return m_bsResult;
}

}  // namespace Halyard
