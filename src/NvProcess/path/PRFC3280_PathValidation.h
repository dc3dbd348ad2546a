#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "NvProcess/ProcessBase.h"
#include "NvProcess/cert/KeyUsage.h"
#include "NvProcess/path/CertInfo.h"
#include "NvProcess/path/GeneralSubtreeSet.h"
#include "NvProcess/path/PValidPolicyTree.h"

namespace Halyard {

class RExtension;
class RGeneralSubtrees;

/// Orders and validates one certification path (RFC 3280, 6). Index 0 of the path is the root, the last one the end
/// entity. An object serves one validation: give it its inputs and a path, ask trustRootCert, run verifyCert once.
///
/// Local rules: the root is part of the path, but only its validity is checked; no certificate may outlive its issuer;
/// the policy counters start one higher.
class PRFC3280_PathValidation : public ProcessBase {
public:
    /// What the last certificate has to be good for.
    enum class EndEntityType { None, OcspResponder, TimeStamping, Signing, KeyManagement, CrlIssuer };
    /// The rules by which the last certificate is checked.
    enum class VerifyRange { EndEntity, Ca };
    /// The results of verifyCert that name the check that failed.
    enum FailReason : int {
        kCaValidity = 0x1001,
        kEndEntityValidity,
        kKeyUsage,
        kBasicConstraints,
        kNameConstraints,
        kCertificatePolicies,
    };

    PRFC3280_PathValidation() : ProcessBase("PRFC3280_PathValidation") {}

    /// Seconds since 1970; 0, as at first, is the time of verifyCert. 1 for a time in the future.
    int setValidationTime(i64 time);
    /// With dots or blanks between the arcs. 2 for a text that is no identifier.
    int addUser_initial_policy(ByteView policy);
    /// The octets must outlive this object.
    void addTrustAnchor(ByteView cert) { m_pTrustAnchor.push_back(cert); }

    /// Finds the way from `userCert` up to a self-signed certificate of `caPubs`, a SEQUENCE OF Certificate. At each
    /// step the first issuer that fits is taken, without backtracking.
    /// 1, 4 to 6: the list or a certificate is malformed; 2: the issuers form a cycle; 7: no root is reached.
    int composeCertPath(ByteView userCert, ByteView caPubs);
    /// Takes a list that is in order already, root first. 1: it is malformed.
    int setComposedCertPath(ByteView userCert, ByteView caPubs);
    /// The path without its end entity, as a SEQUENCE OF Certificate.
    const ByteString& getComposedCertPath();

    /// Whether the root is, octet for octet, one of the anchors. 1: no anchor; 2: no path.
    int trustRootCert(bool& isTrusted);
    /// Validates the path, whether or not its root is trusted. 0, a FailReason, or where another check failed: 1 no
    /// path, 3 the root, 4 and 5 a CA certificate, 6 and 7 the end entity.
    int verifyCert(VerifyRange range = VerifyRange::EndEntity);

    int certCount() const { return static_cast<int>(m_pCertInfo.size()); }
    // Each sets the status to 1 without a path and to 2 for a bad index; a success leaves it alone. The last two are
    // known after verifyCert, and empty for a certificate without the extension.
    const ByteString& getCert(int index);
    const ByteString& getCRLDPs(int index);
    const ByteString& getOCSPURL(int index);

    /// Whether every identifier in the subject's authorityKeyIdentifier that the issuer carries too agrees. No
    /// signature is verified. 1, 2: the issuer or the subject is malformed; 3: the other form failed.
    int isIssuerCert(ByteView issCert, ByteView subCert, bool& isIssuer);
    /// For decoded certificates: kNotExist for a subject without that extension; 1 to 7 for malformed extensions.
    /// What the subject says of its issuer is read and prepared once, and kept in it for the next candidate.
    int isIssuerCert(CertInfo& subject, const CertInfo& issuer, bool& isIssuer);

    /// Demands keyUsage and the full set of bits for each use, and keeps what is meant for CAs out of the end entity.
    bool m_isStrict = false;
    EndEntityType m_nEndEntityType = EndEntityType::None;
    /// The variables of 6.1.2. One that is set before verifyCert keeps its value.
    static constexpr int kUnset = -1;
    int explicit_policy = kUnset;
    int inhibit_anyPolicy = kUnset;
    int policy_mapping = kUnset;
    int max_path_length = kUnset;

    /// Why verifyCert failed, in words for the end user; not every check has them.
    ByteString m_userMessage;

private:
    using Path = std::vector<std::shared_ptr<CertInfo>>;
    struct NameRule;

    /// Why a query or verifyCert fails before composeCertPath has found a path.
    static constexpr char kNoPath[] = "First, Compose Cert path";

    // Composition.cpp
    int testIssuer(CertInfo& subject, CertInfo& candidate, bool& isIssuer);
    int findExtension(const RCertificate& cert, ByteView oid, int step, RExtension& extension);
    int readAuthorityId(ByteView extensionValue, AuthorityId& id);
    const CertInfo* certAt(int index);

    // Processing.cpp
    int failStage(int stage, const char* what, Site site = {});
    int failCheck(FailReason reason, int code, const char* what = "this", Site site = {});
    int initialization();
    int readRootExtensions();
    int basicCertProcess();
    int verifyIssuerSignature();
    int validateIssuerName();
    int readExtensions();
    int readExtension(ByteView id, const RExtension& extension);
    int readOcspUrl(ByteView extensionValue);
    int prepareForTheNextCert();
    int applyNameConstraints();
    int updatePolicyCounters();
    int wrapUp();
    int refuseCaExtensions();

    // Checks.cpp
    int validateValidity();
    int validateKeyUsage();
    int validateKeyUsageBits(const KeyUsage& usage, ByteView bits);
    int validateExtKeyUsage(const KeyUsage& usage);
    int validateKeyPurpose(ByteView purpose, const KeyUsage& usage);
    int validateBasicConsts();
    int failForUser(const char* userMessage, int code, const char* what, Cause cause, Site site = {});

    // NameConstraints.cpp
    int modifyPermittedSubtrees(const RGeneralSubtrees& subtrees);
    int modifyExcludedSubtrees(const RGeneralSubtrees& subtrees);
    int readSubtrees(const RGeneralSubtrees& subtrees, GeneralSubtreeSet& set, int nameStep, const char* nameLabel);
    int validateSubjectName();
    int validateSubjectDn();
    int validateAltName(ByteView der);
    int checkName(const ConstrainedName& name, const ConstrainedName& shown, const NameRule& rule);
    bool hasPermittedSubtrees(unsigned form) const;
    bool isConstrained(unsigned form) const { return hasPermittedSubtrees(form) || excluded_subtrees.constrains(form); }

    // Policies.cpp
    int processCertPolicies();
    int validatePolicyMappings();

    CertInfo& current() const { return *m_pCertInfo[m_nIndex]; }
    bool isLast() const { return m_nIndex == certCount() - 1; }
    bool isEndEntityPosition() const { return isLast() && m_nVerifyRange == VerifyRange::EndEntity; }

    i64 m_tValidationTime = 0;
    VerifyRange m_nVerifyRange = VerifyRange::EndEntity;
    std::vector<ByteView> m_pTrustAnchor;
    Path m_pCertInfo;
    /// The certificate under way. The one before it has the working issuer name and the working public key.
    int m_nIndex = 0;
    std::optional<FailReason> m_nFailReason;

    std::vector<GeneralSubtreeSet> permitted_subtrees;  ///< a set for each CA: a name must satisfy them all
    GeneralSubtreeSet excluded_subtrees;
    ComparisonBudget m_nameComparisons;
    PValidPolicyTree m_pValid_policy_tree;
};

}  // namespace Halyard
