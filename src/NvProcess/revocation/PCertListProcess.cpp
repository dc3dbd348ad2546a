/*
 * Decides whether one CRL may be used: parseCertList decodes it, holds it against the certificate
 * in question and the issuer's certificate where these are given, and returns 0 or the code of the
 * first check that fails. The steps share their results through the object, so their order counts.
 * The list is decoded first, because the other checks read its fields through tbs(). readSubject
 * and checkIssuer fill m_subject and m_issuer before the helpers that dereference them run. The
 * reason mask, the times and the subject stay behind for isRevoked and getRevokedCertificate.
 */
#include "NvProcess/revocation/PCertListProcess.h"

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/name/UDNSettings.h"
#include "ASN1Pkix/x509/LoggedData.h"
#include "ASN1Pkix/x509/RExtension.h"
#include "ASN1Pkix/x509/RGeneralName.h"
#include "ASN1Pkix/x509/extensions/RBasicConstraints.h"
#include "ASN1Pkix/x509/extensions/RDistributionPoint.h"
#include "NvCrypto/NvHash.h"
#include "NvProcess/cert/CertFieldLog.h"
#include "NvProcess/cert/CertReaderBase.h"
#include "NvProcess/cert/KeyUsage.h"
#include "NvProcess/cert/PAlgorithmUtil.h"
#include "NvProcess/keys/PPublicKey.h"
#include "Util/Format.h"
#include "Util/Log.h"

namespace Halyard {
namespace {

// The method name on the log lines written here, also on those that come from the helpers of
// parseCertList.
constexpr char kParse[] = "parseCertList";
/// The code of a list that does not decode, well apart from the sites of the checks that follow.
constexpr int kMalformedList = 4110;
// The encoded number is one less than the name: v2 is written as 1.
constexpr int kVersion2 = 1;

}  // namespace

void PCertListProcess::trace(const char* text, Site site) {
    processLog(LogLevel::Info, kParse, site).print("%s", text);
}

// Hands back the verdict it logs, so that a check can be logged and branched on in one expression.
bool PCertListProcess::traceVerdict(bool passed, Site site) {
    trace(passed ? "   +- 성공 ..." : "   +- 실패 ...", site);
    return passed;
}

int PCertListProcess::parseCertList(ByteView crl, std::optional<ByteView> issuerCert,
                                    std::optional<ByteView> subjectCert) {
    enter();
    // isRevoked answers 0 for an unlisted serial only if this mask is kEveryReason at the end;
    // otherwise it returns kSomeReasonsOnly.
    m_coveredReasons = m_pointReasons;
    if (m_certList.fromASN1Object(crl, Copy::No) != 0) return fail(kMalformedList, "certList", m_certList);
    if (const int code = checkVersion()) return code;
    if (UDNSettings::RDN2Str(tbs().m_issuer, m_bsIssuerDN) != 0) {
        return fail(7, kDnStringFailure.what, kDnStringFailure.message);
    }
    if (const int code = subjectCert ? readSubject(*subjectCert) : 0) return code;

    m_bsSignatureAlgorithm = tbs().m_signature.getAlgorithm();
    // Called for its status alone. checkSignature takes the signature again without asking, and a
    // list given without an issuer certificate must still have one that decodes.
    m_certList.getSignature();
    if (m_certList.status() != 0) return fail(18, "certList", m_certList);
    // As in a certificate, the unsigned identifier says what the signed one says (RFC 5280, 5.1.1.2).
    if (!tbs().m_signature.namesSameAlgorithm(m_certList.m_signatureAlgorithm)) {
        return fail(19, "m_signatureAlgorithm", "The signatureAlgorithm of the CRL is not its TBSCertList signature.");
    }
    // Stands before the dates and extensions are read, so that with an issuer given these come
    // from a list whose signature has verified.
    if (const int code = issuerCert ? checkIssuer(*issuerCert) : 0) return code;

    m_tThisUpdate = tbs().m_thisUpdate.m_time;
    m_printedThisUpdate = tbs().m_thisUpdate.printedTime();
    // A placeholder of zeros is no time at which a list was issued or is to be renewed.
    if (!tbs().m_thisUpdate.m_date) return fail(kMalformedList, "m_thisUpdate", "The thisUpdate is no date.");
    // Asked of every list, whatever m_bMandatory holds.
    if (!tbs().has(RTBSCertList::kHasNextUpdate)) return fail(28, "m_bMandatory", "NaxtUpdate does not exist.");
    m_tNextUpdate = tbs().m_nextUpdate.m_time;
    m_printedNextUpdate = tbs().m_nextUpdate.printedTime();
    if (!tbs().m_nextUpdate.m_date) return fail(kMalformedList, "m_nextUpdate", "The nextUpdate is no date.");

    if (const int code = checkExtensions()) return code;
    if (const int code = checkEntryExtensions()) return code;
    // Has to follow checkExtensions, since it is the issuingDistributionPoint that declares a list
    // indirect (RFC 5280, 5.2.5). A direct list speaks only for certificates of its own issuer:
    // one issued by B is refused for a certificate issued by A.
    if (m_subject && !m_isIndirect &&
        UDNSettings::CompareByRDN(m_subject->cert.m_tbsCertificate.m_issuer, tbs().m_issuer) != 0) {
        return refuseAsDirect();
    }
    return m_bMandatory ? requireProfile() : 0;
}

// An absent version passes unless m_bMandatory is set, but one that is present must be 1: an
// encoded 0 gives code 5.
int PCertListProcess::checkVersion() {
    if (!tbs().has(RTBSCertList::kHasVersion)) {
        return m_bMandatory ? fail(6, "m_bMandatory", "CRL Version does not exist.") : 0;
    }
    const int version = tbs().m_version.getVersion();
    if (version == kVersion2) return 0;
    return fail(5, "nVersion", formatText("CRL version(%d) is not CRL Version2(1)", version));
}

// Keeps from the certificate what the later checks need. An extension that is absent leaves its
// default, so a certificate without basicConstraints counts as no CA.
int PCertListProcess::readSubject(ByteView der) {
    Subject& subject = m_subject.emplace(Subject());
    if (subject.cert.fromASN1Object(der) != 0) return fail(8, "subCert", subject.cert);
    for (const ByteView element : subject.cert.m_tbsCertificate.m_extensions) {
        RExtension extension;
        if (extension.fromASN1Object(element, Copy::No) != 0) return fail(10, "extension", extension);
        const ByteView id = extension.getExtensionID();
        const ByteView value = extension.m_extnValue.getValue();
        if (id == oid::kCrlDistributionPoints) {
            RCRLDistPointsSyntax points;
            if (points.fromASN1Object(value) != 0) return fail(10, "crlDPs", points);
            // The issuer that the list answers to is the one of the point it was fetched from; the points that its
            // issuingDistributionPoint may name are those of that same issuer.
            std::optional<ByteString> issuer;
            if (m_point && !crlIssuerOf(*m_point, issuer))
                return fail(11, "dp", "The distribution point is malformed.");
            for (const ByteView point : points) {
                std::optional<ByteString> pointIssuer;
                if (!crlIssuerOf(point, pointIssuer)) return fail(12, "dp", "A distribution point is malformed.");
                // Octets are compared, not names, and two points without a cRLIssuer are equal. If
                // m_point names none, a point without one is kept and a point that names X is left
                // out, though it still had to decode.
                if (!m_point || pointIssuer == issuer) subject.distributionPoints.emplace_back(point);
            }
            // With m_point only that point is checked, otherwise every one. The conditional yields
            // a vector of its own, which lives as long as the loop, so the views into it hold.
            for (const ByteView point : m_point ? std::vector<ByteString>{*m_point} : subject.distributionPoints) {
                if (const int code = checkCrlIssuerNames(point)) return code;
            }
        } else if (id == oid::kBasicConstraints) {
            RBasicConstraints constraints;
            if (constraints.fromASN1Object(value, Copy::No) != 0) return fail(15, "basicConsts", constraints);
            subject.isCa = constraints.m_cA.getBoolValue();
        }
    }
    return 0;
}

bool PCertListProcess::crlIssuerOf(ByteView point, std::optional<ByteString>& issuer) {
    RDistributionPoint dp;
    if (dp.fromASN1Object(point, Copy::No) != 0) return false;
    issuer.reset();
    if (!dp.has(RDistributionPoint::kHasCrlIssuer)) return true;
    // Set even if no name follows, which keeps an empty cRLIssuer apart from an absent one. The
    // names are joined in their order, so the same two names the other way round make a different
    // issuer.
    ByteString& names = issuer.emplace();
    for (const ByteView name : dp.m_cRLIssuer) names = ByteString::concat({names, name});
    return true;
}

// Each directoryName in the cRLIssuer must be the issuer of the CRL; the first that differs
// refuses the list, even after one that matched. Names of other kinds are passed over, and a point
// without a cRLIssuer returns 0. m_subject must be set.
int PCertListProcess::checkCrlIssuerNames(ByteView point) {
    RDistributionPoint dp;
    if (dp.fromASN1Object(point, Copy::No) != 0) return fail(11, "dp", dp);
    for (const ByteView element : dp.m_cRLIssuer) {
        RGeneralName name;
        if (name.fromASN1Object(element) != 0) return fail(12, "genName", name);
        if (name.m_ucBitMask != RGeneralName::kDirectoryName) continue;
        RRDNSequence crlIssuer;
        if (crlIssuer.fromASN1Object(name.m_alternative, Copy::No) != 0) return fail(13, "crlIssuer", crlIssuer);
        if (UDNSettings::CompareByRDN(crlIssuer, tbs().m_issuer) != 0) {
            return fail(14, "crlIssuer", "The issuer field in the CRL does not matches cRLIssuer in the DP.");
        }
        m_subject->namesCrlIssuer = true;
    }
    return 0;
}

// Checks the name, then the signature, then the extensions of the issuer's certificate. The right
// to sign CRLs is tested only where a keyUsage extension is present (RFC 5280, 6.3.3 f).
int PCertListProcess::checkIssuer(ByteView der) {
    Issuer& issuer = m_issuer.emplace(Issuer());
    if (issuer.cert.fromASN1Object(der) != 0) return fail(16, "issCert", issuer.cert);
    RTBSCertificate& fields = issuer.cert.m_tbsCertificate;

    trace("   +- CRL/ARL 발급자 검증");
    logCertField("    +- 발급자 인증서의 이름", fields.m_subject);
    logCertField("    +- CRL/ARL의 발급자 이름", tbs().m_issuer);
    if (!traceVerdict(UDNSettings::CompareByRDN(fields.m_subject, tbs().m_issuer) == 0)) {
        return fail(17, "bsIssuerDn", "CRL Issuer Dn is different from Issuer Certificate subjectName.");
    }
    if (const int code = checkSignature()) return code;

    for (const ByteView element : fields.m_extensions) {
        RExtension extension;
        if (extension.fromASN1Object(element, Copy::No) != 0) return fail(22, "extension", extension);
        if (const int code = readIssuerExtension(extension)) return code;
    }
    // Without an identifier from the extension, the SHA-1 of the public key bits takes its place,
    // the first method of RFC 5280, 4.2.1.2. This waits for the end of the loop so that the
    // certificate's own identifier wins.
    if (issuer.keyIdentifier.empty()) {
        NvHash().DigestData(alg::kSha1, fields.m_subjectPublicKeyInfo.getSubjectPublicKey(), issuer.keyIdentifier);
    }
    return 0;
}

// Takes the scheme from the signed algorithm identifier, which parseCertList has already found to
// agree with the unsigned one. Needs m_issuer.
int PCertListProcess::checkSignature() {
    PAlgorithmUtil algorithms;
    SignatureScheme scheme;
    if (algorithms.getSignatureScheme(tbs().m_signature, scheme) != 0) return fail(19, "algUtil", algorithms);
    RSubjectPublicKeyInfo& keyInfo = m_issuer->cert.m_tbsCertificate.m_subjectPublicKeyInfo;
    const ByteView key = keyInfo.toASN1Object();
    if (keyInfo.status() != 0) return fail(20, "pPubKeyInfo", keyInfo);

    const ByteView signature = m_certList.getSignature();
    trace("   +- 전자서명 검증");
    // The parts of a CRL that decoded are as public as the CRL.
    processLog(LogLevel::Info, kParse).dumpPublic("+- 원본", m_certList.signedOctets());
    processLog(LogLevel::Info, kParse).print("    +- 서명 알고리즘 : %s", m_bsSignatureAlgorithm.c_str());
    processLog(LogLevel::Info, kParse).dumpPublic("    +- 서명값", signature);
    // As in a certificate, a signature is whole octets.
    const bool isWhole = m_certList.m_signature.unusedBits() == 0;
    PPublicKey publicKey;
    const bool isSigned = isWhole && publicKey.verifySignature(key, m_certList.signedOctets(), signature, scheme) == 0;
    if (traceVerdict(isSigned)) return 0;
    // With unused bits verifySignature was never called, so publicKey holds no error to report and
    // the message is given here.
    return isWhole ? fail(21, "publicKey", publicKey)
                   : fail(21, "m_signature", "The signature BIT STRING of the CRL has unused bits.");
}

// The subjectAltName is kept undecoded, and an extension of a kind not named here returns 0
// without effect.
int PCertListProcess::readIssuerExtension(RExtension& extension) {
    const ByteView id = extension.getExtensionID();
    const ByteView value = extension.m_extnValue.getValue();
    if (id == oid::kSubjectKeyIdentifier) {
        ASN1OctetString identifier;
        if (identifier.fromASN1Object(value, Copy::No) != 0) return fail(23, "asnOct", identifier);
        m_issuer->keyIdentifier = identifier.getValue();
    } else if (id == oid::kSubjectAltName) {
        m_issuer->subjectAltName = value;
    } else if (id == oid::kKeyUsage) {
        ASN1BitString usage;
        if (usage.fromASN1Object(value, Copy::No) != 0) return fail(24, "keyUsage", usage);
        const ByteView bits = usage.getBitString();
        trace("   +- 발급자 인증서의 CRL/ARL 발급권한 검증");
        logCertField("    +- 키 용도", KeyUsageBits{bits});
        if (!traceVerdict(KeyUsage::of(bits).hasAny(keyUsage::kCrlSign))) {
            return fail(25, "asnOct", "The KeyUsage in the IssuerCert does not have crlSign bit.");
        }
    }
    return 0;
}

// Reads the slots recorded from the CRL's extensions, so it can only run after checkExtensions. A
// key identifier or an issuer name is enough for the first test; an authorityKeyIdentifier that
// yields only a serial number gives 49.
int PCertListProcess::requireProfile() {
    if (!m_pCrlExtensions[kKeyIdentifier] && !m_pCrlExtensions[kAuthorityCertIssuer]) {
        return fail(49, "m_bMandatory", "CRL Extension AuthorityKeyIdentifier does not exist.");
    }
    return m_pCrlExtensions[kCrlNumber] ? 0 : fail(50, "m_bMandatory", "CRL Extension CRLNumber does not exist.");
}

}  // namespace Halyard
