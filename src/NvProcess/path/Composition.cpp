// The validator's inputs, and the way from a certificate up to its root.

#include <algorithm>

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/name/UDNSettings.h"
#include "ASN1Pkix/x509/RExtension.h"
#include "ASN1Pkix/x509/RGeneralName.h"
#include "ASN1Pkix/x509/RPCaPubs.h"
#include "ASN1Pkix/x509/extensions/RAuthorityKeyIdentifier.h"
#include "NvProcess/cert/CertFieldLog.h"
#include "NvProcess/keys/PPublicKey.h"
#include "NvProcess/path/PRFC3280_PathValidation.h"
#include "NvProcess/path/PathTrace.h"
#include "Platform/Clock.h"
#include "Util/Format.h"

namespace Halyard {
namespace {

/// How many candidates may be tested for each certificate of the list. This is what ends a cycle of issuers.
constexpr size_t kTestsPerCandidate = 10;
constexpr char kIssuerTest[] = "isIssuerCert";

// Proves the signature alone, as names are not compared. A failure of whatever kind, a key that
// cannot be used included, reads as not signed. The digests are kept with the subject, so trying
// it against another issuer need not hash it again.
bool isSignedBy(const CertInfo& subject, CertInfo& issuer) {
    return PPublicKey().isIssuerCert(issuer.publicKey(), subject.m_cert, &subject.signedPartDigests()) == 0;
}

// Hands its argument back, so that a check can log its outcome and return it in one step.
bool traceMatch(bool matches, Site site = {}) {
    traceStep(matches ? "  + 성공 ..." : "  + 실패 ...", kIssuerTest, site);
    return matches;
}

/// The AKI's issuer name is compared, prepared once, with each candidate's issuer, prepared once.
bool hasIssuerAndSerial(const CertInfo& cert, const AuthorityId& id, ByteView serialNumber) {
    traceStep("  + AKI의 IssuerName과 발급자 인증서의 발급자 이름 비교", kIssuerTest);
    logCertField("   + 발급자 인증서의 발급자 이름", cert.tbs().m_issuer);
    // The AKI points at the issuer's certificate by that certificate's own issuer and serial
    // number, so m_issuer is compared here and not the subject. Equal octets settle it without
    // preparing either name.
    const bool isSameName = cert.tbs().m_issuer.elements().getValue() == id.issuerName.elements().getValue() ||
                            cert.preparedIssuer().compare(id.preparedIssuerName()) == 0;
    if (!traceMatch(isSameName)) return false;

    traceStep("  + AKI의 SerialNum과 발급자 인증서의 일련번호 비교", kIssuerTest);
    logCertField("   + AKI의 SerialNum", serialNumber);
    logCertField("   + 발급자 인증서의 일련번호", cert.tbs().getSerialNumber());
    return traceMatch(serialNumber == cert.tbs().getSerialNumber());
}

/// Whether the candidate's subject is surely another name than the certificate's issuer; a name that cannot be
/// compared may be it.
bool cannotBeIssuer(const CertInfo& subject, const CertInfo& candidate) {
    if (subject.tbs().m_issuer.elements().getValue() == candidate.tbs().m_subject.elements().getValue()) return false;
    const int result = candidate.preparedSubject().compare(subject.preparedIssuer());
    // Only these two results prove the names different. Another nonzero result means the
    // comparison itself did not succeed, and the candidate stays in play for testIssuer.
    return result == UDNSettings::kCountMismatch || result == UDNSettings::kRdnMismatch;
}

bool isSameKeyId(ByteView authorityKeyId, ByteView subjectKeyId) {
    traceStep("  + AKI의 KeyID와 발급자 인증서의 SKI값 비교", kIssuerTest);
    logCertField("   + AKI의 KeyID", authorityKeyId);
    logCertField("   + 발급자 인증서의 SKI", subjectKeyId);
    return traceMatch(authorityKeyId == subjectKeyId);
}

/// The text of a composition that failed, naming a key of the list under which no signature could be checked: a root
/// whose key is not supported never proves itself self-signed.
std::string compositionFailure(const char* text, const RPCaPubs& list) {
    for (const ByteView cert : list) {
        RCertificate record;
        // A certificate that does not decode is passed over, since this only enriches the text of
        // a failure already found. The first key that is not supported is the one named.
        if (record.fromASN1Object(cert, Copy::No) != 0) continue;
        const std::string untaken =
            PPublicKey::untakenKeyText(record.m_tbsCertificate.m_subjectPublicKeyInfo.toASN1Object());
        if (!untaken.empty()) return formatText("%s A CA certificate's key: %s", text, untaken.c_str());
    }
    return text;
}

}  // namespace

int PRFC3280_PathValidation::setValidationTime(i64 time) {
    enter();
    // The present moment itself is accepted. A later time leaves the earlier setting in place.
    if (time > platform::now()) return fail(1, "time", "The time is not point in the past.");
    m_tValidationTime = time;
    return 0;
}

int PRFC3280_PathValidation::addUser_initial_policy(ByteView policy) {
    enter();
    return m_pValid_policy_tree.addPolicyToIPS(policy) == 0 ? 0 : fail(2, "m_pValid_policy_tree", m_pValid_policy_tree);
}

// Takes the order of caPubs as the path, root first, and puts the user's certificate last. Nothing
// is decoded or matched between neighbours here, and an existing path is replaced only once the
// list has been read.
int PRFC3280_PathValidation::setComposedCertPath(ByteView userCert, ByteView caPubs) {
    enter();
    RPCaPubs list;
    if (list.fromASN1Object(caPubs, Copy::No) != 0) return fail(1, "caPubs", list);
    Path path;
    for (const ByteView cert : list) path.push_back(std::make_shared<CertInfo>(cert));
    path.push_back(std::make_shared<CertInfo>(userCert));
    m_pCertInfo = std::move(path);
    return 0;
}

// Climbs from the user's certificate, taking the first candidate that testIssuer accepts and not
// going back on a choice. The climb ends at a self-signed certificate of the list; until then
// m_pCertInfo is untouched, so a failure leaves the former path.
int PRFC3280_PathValidation::composeCertPath(ByteView userCert, ByteView caPubs) {
    enter();
    RPCaPubs list;
    if (list.fromASN1Object(caPubs, Copy::No) != 0) return fail(1, "caPubs", list);
    traceStep(" + AKI, SKI를 이용한 발급자 확인하여 인증서 경로 구축");

    // One empty slot for each certificate of the list, filled when first tried. The vector is not
    // resized later, which keeps the reference taken in the loop valid.
    Path candidates(static_cast<size_t>(list.count()));
    Path upwards{std::make_shared<CertInfo>(userCert)};
    for (size_t next = 0, tested = 0; next < candidates.size(); ++tested) {
        // The count runs over the whole climb and is not reset when an issuer is found. With 3
        // candidates the limit is 30: tests 0 to 30 run, and the next pass fails with 2.
        if (tested > kTestsPerCandidate * candidates.size())
            return fail(2, "this", compositionFailure("The compose path is failed.", list));
        std::shared_ptr<CertInfo>& candidate = candidates[next];
        if (!candidate) candidate = std::make_shared<CertInfo>(list[static_cast<int>(next)]);

        bool isIssuer = false;
        // An error ends the composition instead of moving on to the next candidate.
        if (const int site = testIssuer(*upwards.back(), *candidate, isIssuer)) return site;
        // A new subject starts again at the head of the list, because its issuer may stand
        // anywhere in it.
        next = isIssuer ? 0 : next + 1;
        if (!isIssuer) continue;

        upwards.push_back(candidate);
        // A self-issued certificate may still be signed by another key of the same CA, so its own
        // signature must verify before it counts as the root. Otherwise the climb goes on from it.
        if (candidate->isSelfIssued() && isSignedBy(*candidate, *candidate)) {
            // upwards runs from user to root, while the validator expects the root at index 0.
            m_pCertInfo.assign(upwards.rbegin(), upwards.rend());
            return 0;
        }
    }
    return fail(7, "bFindRoot", compositionFailure("The Building path is failed.", list));
}

int PRFC3280_PathValidation::testIssuer(CertInfo& subject, CertInfo& candidate, bool& isIssuer) {
    // Both must be decoded before the names are read. decode() keeps its success, so repeating
    // this for each pair costs little.
    if (!subject.decode()) return fail(4, "subject", subject.m_record);
    if (!candidate.decode()) return fail(5, "issuer", candidate.m_record);
    // A candidate whose subject cannot be the issuer's name is not tried: the names, each prepared once, cost less
    // than a signature over the whole certificate.
    if (cannotBeIssuer(subject, candidate)) {
        isIssuer = false;
        return 0;
    }
    const int result = isIssuerCert(subject, candidate, isIssuer);
    // Without an AKI there is nothing to match, and the signature decides. With one, the
    // identifiers decide and no signature is verified in this step.
    if (result == kNotExist) {
        isIssuer = isSignedBy(subject, candidate);
        return 0;
    }
    return result == 0 ? 0 : fail(6, "this", *this);
}

const ByteString& PRFC3280_PathValidation::getComposedCertPath() {
    enterGetter();
    RPCaPubs list;
    // Leaves out the last certificate, the user's own, so the result has the form and order that
    // setComposedCertPath takes as caPubs. A path of one certificate, or none, gives an empty
    // list.
    for (int index = 0; index < certCount() - 1; ++index) list.addEncoded(m_pCertInfo[index]->m_cert);
    return m_bsResult = list.takeASN1Object();
}

int PRFC3280_PathValidation::trustRootCert(bool& isTrusted) {
    enter();
    isTrusted = false;
    if (m_pTrustAnchor.empty()) return fail(1, "m_pTrustAnchor", "First, Set Trust anchor.");
    if (m_pCertInfo.empty()) return fail(2, "m_pCertInfo", "First, Compose Cert Path.");
    const ByteView root = m_pCertInfo.front()->m_cert;
    // The root must equal an anchor octet for octet; the same name or key is not enough. A root
    // that is no anchor is not an error: the call returns 0 with isTrusted false.
    isTrusted = std::find(m_pTrustAnchor.begin(), m_pTrustAnchor.end(), root) != m_pTrustAnchor.end();
    return 0;
}

const ByteString& PRFC3280_PathValidation::getCert(int index) {
    enter();
    const CertInfo* cert = certAt(index);
    return cert ? cert->m_cert : m_bsResult;
}

const ByteString& PRFC3280_PathValidation::getCRLDPs(int index) {
    enter();
    const CertInfo* cert = certAt(index);
    return cert ? cert->m_crlDPs : m_bsResult;
}

const ByteString& PRFC3280_PathValidation::getOCSPURL(int index) {
    enter();
    const CertInfo* cert = certAt(index);
    return cert ? cert->m_ocspURL : m_bsResult;
}

// The pointer belongs to m_pCertInfo, and so do the references the getters return from it:
// composing or setting another path can end their life. On null the error is already recorded, and
// the getters fall back to m_bsResult.
const CertInfo* PRFC3280_PathValidation::certAt(int index) {
    if (index >= 0 && index < certCount()) return m_pCertInfo[index].get();
    if (m_pCertInfo.empty()) {
        failResult(1, "m_pCertInfo", kNoPath);
    } else {
        failResult(2, "nIndex", formatText("The index(%d) exceed the certCount(%d).", index, certCount()));
    }
    return nullptr;
}

// Takes the issuer first, the reverse of the overload below. A subject without an AKI is an error
// here, reported as 3, because no signature is tried in its place.
int PRFC3280_PathValidation::isIssuerCert(ByteView issCert, ByteView subCert, bool& isIssuer) {
    enter();
    isIssuer = false;
    CertInfo issuer(issCert);
    if (!issuer.decode()) return fail(1, "issCert", issuer.m_record);
    CertInfo subject(subCert);
    if (!subject.decode()) return fail(2, "subCert", subject.m_record);
    return isIssuerCert(subject, issuer, isIssuer) == 0 ? 0 : fail(3, "this", *this);
}

int PRFC3280_PathValidation::isIssuerCert(CertInfo& subject, const CertInfo& issuer, bool& isIssuer) {
    enter();
    isIssuer = false;
    // The outer optional tells whether the AKI has been read, the inner one whether there is any.
    // An error from findExtension returns before either is set, so the next call reads again.
    if (!subject.m_authorityId) {
        RExtension extension;
        const int site = findExtension(subject.m_record, oid::kAuthorityKeyIdentifier, 1, extension);
        if (site != 0 && site != kNotExist) return site;
        std::optional<AuthorityId>& read = subject.m_authorityId.emplace();
        if (site == 0) {
            // Read in place: the decoded records point into what they copied.
            if (const int readSite = readAuthorityId(extension.m_extnValue.getValue(), read.emplace())) {
                // Without the reset, a half-read AKI would pass for a complete one at the next
                // candidate.
                subject.m_authorityId.reset();
                return readSite;
            }
            // Logged once, as it is read, and not again for each candidate.
            if (read->issuerName.count() > 0) logCertField("   + AKI의 IssuerName", read->issuerName);
        }
    }
    if (!*subject.m_authorityId) {
        return fail(kNotExist, "authKeyID", "The subject certificate does not have AKI extension field.");
    }
    AuthorityId& id = **subject.m_authorityId;

    const ByteView serialNumber = id.record.getAuthorityCertSerialNumber();
    // Issuer name and serial number identify a certificate only together. If either is missing,
    // this test is skipped and the key identifier is left to decide.
    const bool namesCertificate = id.issuerName.count() > 0 && !serialNumber.empty();
    if (namesCertificate && !hasIssuerAndSerial(issuer, id, serialNumber)) return 0;

    const ByteView keyId = id.record.getKeyIdentifier();
    RExtension extension;
    // Key identifiers are compared only when both sides have one. An AKI without one is treated
    // like an issuer without the extension: what was checked above stands, and the candidate is
    // accepted.
    int site = keyId.empty() ? kNotExist : findExtension(issuer.m_record, oid::kSubjectKeyIdentifier, 6, extension);
    if (site == kNotExist) {
        isIssuer = true;
        return 0;
    }
    if (site != 0) return site;
    ASN1OctetString subjectKeyId;
    if (subjectKeyId.fromASN1Object(extension.m_extnValue.getValue(), Copy::No) != 0) {
        return fail(7, "extension", subjectKeyId);
    }
    isIssuer = isSameKeyId(keyId, subjectKeyId.getValue());
    return 0;
}

// `step` is the code for an extension that does not decode, 1 for the subject and 6 for the
// issuer, so the caller can tell them apart. On kNotExist no error text is set, and `extension`
// holds whatever was decoded last, so it must not be used.
int PRFC3280_PathValidation::findExtension(const RCertificate& cert, ByteView oid, int step, RExtension& extension) {
    for (const ByteView der : cert.m_tbsCertificate.m_extensions) {
        if (extension.fromASN1Object(der, Copy::No) != 0) return fail(step, "extension", extension);
        if (extension.getExtensionID() == oid) return 0;
    }
    return kNotExist;
}

int PRFC3280_PathValidation::readAuthorityId(ByteView extensionValue, AuthorityId& id) {
    if (id.record.fromASN1Object(extensionValue) != 0) return fail(2, "authKeyId", id.record);
    for (const ByteView der : id.record.m_authorityCertIssuer) {
        RGeneralName name;
        if (name.fromASN1Object(der, Copy::No) != 0) return fail(4, "genName", name);
        // Names of other kinds must decode but are otherwise ignored. If there is no
        // directoryName, issuerName stays empty and isIssuerCert skips the test of name and serial
        // number.
        if (name.m_ucBitMask == RGeneralName::kDirectoryName && id.issuerName.fromASN1Object(name.m_alternative) != 0) {
            return fail(5, "aki_IssuerName", id.issuerName);
        }
    }
    return 0;
}

}  // namespace Halyard
