#include "LarkApi/cmp/Exchange.h"

#include <algorithm>
#include <utility>

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/name/UDNSettings.h"
#include "ASN1Pkix/x509/LoggedData.h"
#include "ASN1Pkix/x509/RCertificate.h"
#include "ASN1Pkix/x509/RPCaPubs.h"
#include "LarkApi/CertChecks.h"
#include "LarkApi/Configuration.h"
#include "LarkApi/PKCS11/TokenExports.h"
#include "LarkApi/verify/PathBuilder.h"
#include "LarkApi/verify/Verification.h"
#include "LarkApi/verify/VerifyState.h"
#include "NvProcess/cert/KeyUsage.h"
#include "NvProcess/cert/PCertUtil.h"
#include "NvProcess/cert/PCertUtil2.h"
#include "NvProcess/cert/PPublicKeyUtil.h"
#include "NvProcess/cmp/PConfirm.h"
#include "NvProcess/cmp/PGeneralMessage.h"
#include "NvProcess/cmp/PGeneralResProcess.h"
#include "NvProcess/keys/PPrivateKey.h"
#include "NvProcess/keys/PPublicKey.h"
#include "NvProcess/path/PRFC3280_PathValidation.h"
#include "Util/Format.h"

namespace Halyard {
namespace {

// The types of a frame (RFC 2510, 5.2).
constexpr u8 kMessageFrame = 0;
constexpr u8 kErrorFrame = 6;

constexpr Round kGeneralRound{"GENM", "GENP", "GENP Message"};

const char* nameOfStatus(int pkiStatus) {
    switch (pkiStatus) {
        case 2: return "Rejection";
        case 3: return "Waiting";
        case 4: return "RevocatoinWarning";
        case 5: return "RevocationNotification";
        case 6: return "KeyUpdateWarning";
        default: return "Unknown";
    }
}

/// Whether the certificate bears an RSA key.
bool isRsaKeyOf(ByteView cert) {
    RCertificate decoded;
    if (decoded.fromASN1Object(cert, Copy::No) != 0) return false;
    RAlgorithmIdentifier& algorithm = decoded.m_tbsCertificate.m_subjectPublicKeyInfo.m_algorithm;
    const ByteString keyAlgorithm(algorithm.getAlgorithm());
    return algorithm.status() == 0 && keyAlgorithm.text() == oid::kRsaEncryption;
}

}  // namespace

bool certifies(ByteView issuerCert, ByteView cert) {
    return PPublicKey().isIssuerCert(PublicKeySource::certificate(issuerCert), cert) == 0;
}

std::optional<PreparedName> nameOf(ByteView cert, NameOf which) {
    RCertificate decoded;
    if (decoded.fromASN1Object(cert, Copy::No) != 0) return std::nullopt;
    const RTBSCertificate& tbs = decoded.m_tbsCertificate;
    return PreparedName(which == NameOf::Subject ? tbs.m_subject : tbs.m_issuer);
}

// An empty name identifies no one: the subject is then in subjectAltName (RFC 5280, 4.1.2.6), and neither an issuer
// nor a CA has one (4.1.2.4).
bool sameName(ByteView first, NameOf firstName, ByteView second, NameOf secondName) {
    const std::optional<PreparedName> one = nameOf(first, firstName);
    const std::optional<PreparedName> other = nameOf(second, secondName);
    return one && other && one->count() > 0 && one->compare(*other) == 0;
}

void logAuthority(const ApiCall& call, Authority authority) {
    call.info().print("(IN) CA IP = %s, Port = %d", authority.address ? foreignText(authority.address).c_str() : "NULL",
                      static_cast<int>(authority.port));
}

Exchange::Exchange(ApiCall& apiCall, Authority authority)
    : call(apiCall), m_authority(authority), m_client(apiCall, getTimeout(apiCall)) {
    store.m_nCACode = call.ctx.cmpSettings.caCode;
}

void Exchange::useRegistration(Registration registration) {
    store.m_bsRefNum = registration.refNum;
    store.m_bsAuthCode = registration.authCode;
}

int Exchange::readCert(Credential& credential) {
    if (const int status = checkToken(call, tokenOf(call).readCert(credential.keyId, credential.cert))) return status;
    m_readCerts.push_back(credential.cert);
    // As for a pair in software: a certificate that is not the token key's signs and proves nothing.
    return refuseForeignTokenKey(call, credential.keyId, credential.cert);
}

int Exchange::open(Settings settings) {
    PGeneralMessage builder(store);
    ByteString request;
    ByteString answer;
    if (const int status = build(builder, LARK_ERR_CMP_MAKE_GENM, &PGeneralMessage::makeGENM,
                                 &PGeneralMessage::makeGENM_ProtectedPart, &PGeneralMessage::composeGENM, request)) {
        return status;
    }
    if (const int status = ask(kGeneralRound, request, answer)) return status;

    // A refusal comes without the genp's certificate, so it is signed by one that the handle knows or that it carries.
    PGeneralResProcess reader(
        store, [&](ByteView cert) { return trusts(cert); }, trustedRoots());
    const int step = reader.processGENP(answer);
    if (m_vouchedCert && (step == PGeneralResProcess::kUnsigned || step == PGeneralResProcess::kUnverified)) {
        return refuseUntrusted(kGeneralRound, step != PGeneralResProcess::kUnsigned, reader);
    }
    if (step != 0) return call.failCore(LARK_ERR_CMP_BAD_GENP, reader);
    if (reader.m_nPKIStatus != 0) return call.fail(LARK_ERR_CMP_REJECTED, reader.m_bsFreeText.c_str());
    // Its settings say where keys and identity data go: nothing of it is used before its signer is trusted.
    if (m_vouchedCert && !trusts(store.m_bsCaCert)) return refuseUntrusted(kGeneralRound, true, reader);
    if (settings == Settings::Apply && reader.parseCaEnvInfo() != 0)
        return call.failCore(LARK_ERR_CMP_BAD_GENP, reader);
    return LARK_OK;
}

void Exchange::requireIssuerOf(ByteView cert) {
    m_vouchedCert.emplace(cert);
    m_isOldFound = false;
    m_isVouchChecked = false;
    m_isIssuerNameGiven = false;
    m_oldCa.clear();
    m_oldKey.clear();
    m_oldIssuer.clear();
    m_judged.clear();
}

bool Exchange::trusts(ByteView cert) {
    if (!m_vouchedCert || cert.empty()) return false;
    for (const auto& [judged, isTrusted] : m_judged) {
        if (judged == cert) return isTrusted;
    }
    const bool isTrusted = judge(cert);
    m_judged.emplace_back(ByteString(cert), isTrusted);
    return isTrusted;
}

bool Exchange::judge(ByteView cert) {
    findOldAuthority();
    // (a) N's key is OLD's key, by its values. Where the caller's evidence names no OLD, the holder's certificate is
    // all that tells the authority's key: an RSA key that verifies it, which no key but its signer's does while RSA
    // exponents have at most 33 bits and the modulus is as long as the signature. A KCDSA key is never told so: its
    // domain is its own, and from a signature anyone solves for a g' under which it verifies with a y' of his choice.
    if (m_oldCa.empty()) return mayFallBack() && isRsaKeyOf(cert) && verifies(cert, *m_vouchedCert);
    if (hasOldKey(cert)) return true;
    if (!isCaUnderOldName(cert)) return false;
    // (b) newWithOld, or (c) a rollover under OLD's own issuer.
    if (!verifies(m_oldCa, cert) && !(m_oldIssuer != m_oldCa && verifies(m_oldIssuer, cert))) return false;
    return hasTrustedPath(cert);
}

bool Exchange::isGenpKey(ByteView cert) const {
    PCertUtil2 reader;
    const ByteString key = reader.getSubjectPublicKeyInfo(cert);
    if (reader.status() != 0) return false;
    for (const ByteString* genpCert : {&store.m_bsCaCert, &store.m_bsCaEncCert}) {
        if (genpCert->empty()) continue;
        PCertUtil2 genpReader;
        const ByteString genpKey = genpReader.getSubjectPublicKeyInfo(*genpCert);
        if (genpReader.status() == 0 && isSamePublicKey(key, genpKey)) return true;
    }
    return false;
}

bool Exchange::hasOldKey(ByteView cert) {
    PCertUtil2 reader;
    const ByteString key = reader.getSubjectPublicKeyInfo(cert);
    return reader.status() == 0 && isSamePublicKey(key, m_oldKey);
}

// Anyone may write a token's public objects, with no PIN, as anyone may put a certificate in the directory or the
// caches: a certificate of the token key under the authority's name, signed by a key of the writer's own, is then the
// holder's certificate. Only what the caller gave speaks for the authority: where the caller gave certificates under
// its name, one of them; where the holder's certificate is not the caller's own, one of them whether a path leads
// through it or not, since another CA under the root may certify the writer's key under the authority's name.
bool Exchange::mayFallBack() const {
    return !m_isIssuerNameGiven && !isWrittenByAnyone();
}

bool Exchange::isWrittenByAnyone() const {
    return std::ranges::find(m_readCerts, *m_vouchedCert) != m_readCerts.end();
}

int Exchange::checkVouched() {
    if (!m_vouchedCert || std::exchange(m_isVouchChecked, true)) return LARK_OK;
    findOldAuthority();
    const auto refuse = [&](const char* reason) {
        m_isVouchChecked = false;
        return call.fail(LARK_ERR_CMP_UNTRUSTED_ANSWER,
                         formatText("%s 갱신하거나 폐지할 인증서를 발급한 CA의 인증서를 LARK_CERT_SetCaPubs로 "
                                    "지정하십시오.",
                                    reason));
    };
    if (m_oldCa.empty() && !mayFallBack()) {
        return refuse(m_isIssuerNameGiven ? "주어진 CA 인증서 중 어느 것도 인증서를 검증하지 못합니다."
                                          : "토큰에서 읽은 인증서만으로는 CA를 알 수 없습니다.");
    }
    for (const ByteString& cert : m_readCerts) {
        if (cert == *m_vouchedCert) continue;
        if (!sameName(cert, NameOf::Issuer, *m_vouchedCert, NameOf::Issuer) || !verifies(m_oldCa, cert)) {
            return refuse("토큰에서 읽은 인증서를 CA의 키가 보증하지 않습니다.");
        }
    }
    return LARK_OK;
}

void Exchange::findOldAuthority() {
    if (std::exchange(m_isOldFound, true)) return;
    findOldOnPath();
    if (m_oldCa.empty()) findOldAmongGiven();
}

// Without a path to a trusted root OLD is a certificate that the caller gave, in the trusted roots or the caPubs, that
// bears the name of the holder's issuer and whose key verifies the holder's certificate: the caller vouches for its
// key. Where those certificates hold more than one such key, none is told for OLD's. Rule (c) is not applied.
void Exchange::findOldAmongGiven() {
    std::vector<ByteView> given(trustedRoots().begin(), trustedRoots().end());
    RPCaPubs caPubs;
    const ByteString& caPubsDer = call.ctx.pVerify->pCaPubs;
    if (!caPubsDer.empty() && caPubs.fromASN1Object(caPubsDer, Copy::No) == 0) {
        for (const ByteView cert : caPubs) given.push_back(cert);
    }
    ByteString found;
    ByteString foundKey;
    const std::optional<PreparedName> issuerName = nameOf(*m_vouchedCert, NameOf::Issuer);
    for (const ByteView cert : given) {
        // A name that cannot be told from the issuer's counts as given: else a holder's certificate under such a
        // name, or none, would have the fallback of trusts() take a key that only it names.
        const std::optional<PreparedName> subject = nameOf(cert, NameOf::Subject);
        const int differs = subject && issuerName && issuerName->count() > 0 ? subject->compare(*issuerName) : -1;
        if (differs == UDNSettings::kCountMismatch || differs == UDNSettings::kRdnMismatch) continue;
        m_isIssuerNameGiven = true;
        if (differs != 0 || !verifies(cert, *m_vouchedCert)) continue;
        PCertUtil2 reader;
        const ByteString key = reader.getSubjectPublicKeyInfo(cert);
        if (reader.status() != 0) continue;
        if (found.empty()) {
            found = ByteString(cert);
            foundKey = key;
        } else if (!isSamePublicKey(key, foundKey)) {
            return;
        }
    }
    m_oldCa = found;
    m_oldKey = foundKey;
    m_oldIssuer = found;
    call.clearLastError();
}

void Exchange::findOldOnPath() {
    const std::vector<ByteString>& roots = trustedRoots();
    if (roots.empty()) return;
    // A cached path may be stale: the directory is asked once more, as a verification would.
    for (const Caches caches : {Caches::Use, Caches::Bypass}) {
        CaList list;
        PRFC3280_PathValidation path;
        if (buildCertPath(call.as(nullptr), LARK_CERT_TYPE_ANY, *m_vouchedCert, list, caches) != LARK_OK) break;
        const bool isComposed = composePath(*m_vouchedCert, list, path) && path.certCount() >= 2;
        const int count = isComposed ? path.certCount() : 0;
        if (isComposed && std::ranges::find(roots, path.getCert(0)) != roots.end()) {
            const ByteString old = path.getCert(count - 2);
            PCertUtil2 reader;
            const ByteString oldKey = reader.getSubjectPublicKeyInfo(old);
            if (reader.status() == 0 && sameName(old, NameOf::Subject, *m_vouchedCert, NameOf::Issuer) &&
                verifies(old, *m_vouchedCert)) {
                // A KCDSA key that verifies the holder's certificate may be anyone's: through the directory another
                // CA under the root may certify such a key under OLD's name. Its values come from the caller alone.
                // So do those of any key for a holder's certificate that anyone may have written (the token's): its
                // writer signs it with a key that such a CA certified.
                if ((!isRsaKeyOf(old) || isWrittenByAnyone()) && !isGivenByCaller(path, count - 2, count - 1)) break;
                m_oldCa = old;
                m_oldKey = oldKey;
                // The root issues itself. A cross-certificate of OLD's key by another issuer makes that issuer as
                // much OLD's as ISSUER, whichever of the two the path went through: a rollover is then believed from
                // neither. Nor is one where the path needs a certificate that the caller did not give.
                const ByteString issuer = count >= 3 ? path.getCert(count - 3) : old;
                const bool isOwnPath = isGivenByCaller(path, 0, count - 1);
                m_oldIssuer = issuer != old && isOwnPath && !isCrossCertified(old, issuer, list.certs) ? issuer : old;
                keepPath(call.ctx, list, path);
                break;
            }
        }
        if (!list.isCached()) break;
    }
    call.clearLastError();
}

// The trusted roots and LARK_CERT_SetCaPubs are the caller's; the caches and the directory hold what anyone may have
// put there, another CA's cross-certificate of OLD's key under OLD's name among them.
bool Exchange::isGivenByCaller(PRFC3280_PathValidation& path, int first, int end) const {
    const std::vector<ByteString>& roots = trustedRoots();
    RPCaPubs given;
    const ByteString& caPubs = call.ctx.pVerify->pCaPubs;
    if (!caPubs.empty() && given.fromASN1Object(caPubs, Copy::No) != 0) return false;
    for (int index = first; index < end; ++index) {
        const ByteString& cert = path.getCert(index);
        bool isGiven = std::ranges::find(roots, cert) != roots.end();
        if (!caPubs.empty()) {
            for (const ByteView each : given) isGiven = isGiven || each == cert.view();
        }
        if (!isGiven) return false;
    }
    return true;
}

// Both the key and the issuer are told by their values and signatures, not by how they are spelt or named: a key has
// more than one spelling (rsaEncryption with NULL parameters or none, KCDSA under either identifier), and another CA
// may bear ISSUER's name. The certificates of OLD's key are those whose key has OLD's values; one that ISSUER's key did
// not sign is another issuer's.
bool Exchange::isCrossCertified(ByteView old, ByteView issuer, ByteView list) {
    const std::optional<PreparedName> subject = nameOf(old, NameOf::Subject);
    RPCaPubs certs;
    if (!subject || certs.fromASN1Object(list, Copy::No) != 0) return true;
    for (const ByteView cert : certs) {
        if (!hasOldKey(cert)) continue;
        const std::optional<PreparedName> otherSubject = nameOf(cert, NameOf::Subject);
        if (!otherSubject) continue;
        // Where a name cannot be told from OLD's, the doubt counts for a cross-certificate: (c) is then not applied.
        const int subjectDiffers = otherSubject->compare(*subject);
        if (subjectDiffers != UDNSettings::kCountMismatch && subjectDiffers != UDNSettings::kRdnMismatch &&
            !verifies(issuer, cert)) {
            return true;
        }
    }
    return false;
}

bool Exchange::verifies(ByteView issuerCert, ByteView cert) {
    PCertUtil2 reader;
    const ByteString key = reader.getSubjectPublicKeyInfo(issuerCert);
    if (reader.status() != 0) return false;
    for (const Verified& each : m_verified) {
        if (each.key == key && each.cert == cert) return each.verifies;
    }
    const bool result = certifies(issuerCert, cert);
    m_verified.push_back({key, ByteString(cert), result});
    return result;
}

bool Exchange::isCaUnderOldName(ByteView cert) {
    PCertUtil reader;
    PCertUtil2 dates;
    bool isCa = false;
    i64 notBefore = 0;
    i64 notAfter = 0;
    if (reader.parseCertificate(cert) != 0 || reader.getBasicConstraints_cA(isCa) != 0 || !isCa) return false;
    const std::optional<KeyUsage> usage = reader.getKeyUsage();
    if (!usage || !usage->hasAny(keyUsage::kKeyCertSign)) return false;
    if (!sameName(cert, NameOf::Subject, m_oldCa, NameOf::Subject)) return false;
    if (dates.setCertificate(cert) != 0 || dates.getValidityNotBefore_value(notBefore) != 0 ||
        dates.getValidityNotAfter_value(notAfter) != 0) {
        return false;
    }
    const i64 now = call.ctx.pVerify->verificationTime();
    return notBefore <= now && now <= notAfter;
}

bool Exchange::hasTrustedPath(ByteView cert) {
    if (trustedRoots().empty()) return false;
    if (verifyCertificateChain(call, {.cert = cert, .checkRevocation = false}) != LARK_OK) return false;
    call.clearLastError();
    return true;
}

int Exchange::checkIdentityCert(ByteView cert) {
    const auto refuse = [&](const char* reason) {
        return call.fail(LARK_ERR_CMP_UNTRUSTED_IDENTITY_CERT,
                         formatText("신원확인 정보를 암호화할 인증서가 CA의 것이 아닙니다. (%s)", reason));
    };
    if (m_vouchedCert) return trusts(cert) ? LARK_OK : refuse("갱신할 인증서를 발급한 CA가 보증하지 않음");
    if (store.m_bsCaCert.empty() || !sameName(cert, NameOf::Subject, store.m_bsCaCert, NameOf::Subject)) {
        return refuse("CA의 이름이 아님");
    }
    // The genp, under the MAC of the caller's codes, tells the authority's keys: another CA under the same root may
    // certify a key of its own under the authority's name.
    if (!isGenpKey(cert) && !certifies(store.m_bsCaCert, cert)) return refuse("CA의 키가 보증하지 않음");
    if (checkCertKeyUsage(call, CertPurpose::Encryption, cert) != LARK_OK) return refuse("암호화용이 아님");
    return hasTrustedPath(cert) ? LARK_OK : refuse("신뢰하는 루트 인증서까지의 경로가 없음");
}

const std::vector<ByteString>& Exchange::trustedRoots() const {
    return call.ctx.pVerify->pTrustedCerts;
}

std::string Exchange::untrustedText(const Round& round, bool isProtected) {
    return isProtected ? formatText(
                             "%s 메시지를 신뢰하는 CA 인증서로 검증하지 못하였습니다. CA의 키가 바뀌었다면 루트 "
                             "인증서를 LARK_CERT_AddTrustedCert로 신뢰하고, 이전 CA 인증서와 그 발급자 인증서를 "
                             "LARK_CERT_SetCaPubs로 먼저 지정하십시오.",
                             round.answer)
                       : formatText("%s 메시지가 서명되지 않았습니다.", round.answer);
}

int Exchange::refuseUntrusted(const Round& round, bool isProtected, const ErrorTrace& reader) {
    return call.failCore(LARK_ERR_CMP_UNTRUSTED_ANSWER, untrustedText(round, isProtected), reader);
}

int Exchange::ask(const Round& round, ByteView request, ByteString& answer) {
    if (const int status = send(round.request, formatText("%s Message", round.request), request)) return status;
    u8 type = 0;
    const int result = m_client.RecvFramed(type, answer);
    if (result == CTCPComm::kTimedOut) return call.fail(LARK_ERR_TIMEOUT, formatText(msg::kTimeoutFormat, "CA Server"));
    if (result != 0) {
        return call.fail(LARK_ERR_CMP_RECEIVE, formatText("%s 메시지 수신을 실패하였습니다. (%s)", round.answer,
                                                          m_client.errorText().c_str()));
    }
    // An error frame is signed by no one: after requireIssuerOf it cannot speak for the authority.
    if (type == kErrorFrame && m_vouchedCert)
        return call.fail(LARK_ERR_CMP_UNTRUSTED_ANSWER, untrustedText(round, false));
    if (type == kErrorFrame) return refuse(round.request, answer.c_str());
    logMessage(round.answerLabel, answer);
    return LARK_OK;
}

int Exchange::checkStatus(const Round& round, const CmpResponseBase& answer) {
    if (answer.m_nPKIStatus == 0) return LARK_OK;
    return refuse(round.request,
                  formatText("%s : %s", nameOfStatus(answer.m_nPKIStatus), answer.m_bsStatusText.c_str()).c_str());
}

int Exchange::confirm(const char* label, Unbuilt unbuilt) {
    PConfirm builder(store);
    const auto whole = [&](PConfirm& confirmation) { return confirmation.makeConfirm(store.m_bsRefNum.empty()); };
    ByteString request;
    int status = LARK_OK;
    if (unbuilt == Unbuilt::Logged) {
        request = whole(builder);
        logMessage(label, request);  // before the builder's failure, if any, is reported
        status = checkBuilder(builder, LARK_ERR_CMP_MAKE_CONF);
        if (status == LARK_OK) status = transmit("CONF", request);
    } else {
        status = build(builder, LARK_ERR_CMP_MAKE_CONF, whole, &PConfirm::makeCONF_ProtectedPart,
                       &PConfirm::composeCONF, request);
        if (status == LARK_OK) status = send("CONF", label, request);
    }
    m_client.Close();
    return status;
}

int Exchange::sign(ByteView protectedPart, ByteString& signature) {
    if (m_tokenKeyId)
        return checkToken(call, tokenOf(call).sign(*m_tokenKeyId, store.m_nHashAlg, protectedPart, signature));
    ByteString key;
    if (store.getOldSignPrivateKeyInfo(key) != 0) return call.failCore(LARK_ERR_SIGN, store);
    PPrivateKey signer;
    const auto cert = PublicKeySource::certificate(store.m_bsOldSignCert);
    if (signer.genSignature(key, {store.m_nHashAlg}, protectedPart, signature, cert) == 0) return LARK_OK;
    return call.failCore(LARK_ERR_SIGN, signer);
}

int Exchange::send(const char* name, const std::string& label, ByteView request) {
    logMessage(label, request);
    return transmit(name, request);
}

int Exchange::transmit(const char* name, ByteView request) {
    if (const int status = checkVouched()) return status;
    if (!call.ctx.cmpSettings.isTcp) {
        return call.fail(LARK_ERR_NOT_SUPPORTED, "HTTP를 이용한 인증서 관리 프로토콜을 지원하지 않습니다.");
    }
    const int port = static_cast<int>(m_authority.port);
    if (!m_isConnected && m_client.Connect(m_authority.address, port) != 0) {
        return call.fail(LARK_ERR_CMP_CONNECT,
                         formatText("CA 서버(IP : %s, Port : %d)에 접속하는데 실패하였습니다. (%s)",
                                    foreignText(m_authority.address).c_str(), port, m_client.errorText().c_str()));
    }
    m_isConnected = true;
    if (m_client.SendFramed(kMessageFrame, request) == 0) return LARK_OK;
    return call.fail(LARK_ERR_CMP_SEND,
                     formatText("%s 메시지 전송에 실패하였습니다. (%s)", name, m_client.errorText().c_str()));
}

int Exchange::refuse(const char* request, const char* reason) {
    return call.fail(LARK_ERR_CMP_REJECTED,
                     formatText("CA에 전송한 요청메시지(%s)가 거절되었습니다. (사유 : %s)", request, reason));
}

// A message may carry what lets the authorisation code be guessed offline (its MAC), a KM key under single DES or
// the identification number: like every message, it is logged by its length.
void Exchange::logMessage(const std::string& label, ByteView der) const {
    logData(call.info(), label, der);
}

}  // namespace Halyard
