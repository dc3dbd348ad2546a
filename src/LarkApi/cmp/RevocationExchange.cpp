/*
 * Runs one revocation exchange with the CA. The credentials are loaded into the exchange's store,
 * a builder makes the request from that store, and a reader checks the answer and yields one
 * status per certificate. For keys on a token, the pairs whose revocation was granted are then
 * deleted there. Results are matched to certificates by position alone, so the order in the
 * request governs both the count check and the deletion.
 */
#include <algorithm>

#include "ASN1Pkix/cmp/RPKIStatusInfo.h"
#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/CertChecks.h"
#include "LarkApi/PKCS11/TokenExports.h"
#include "LarkApi/cmp/Exchange.h"
#include "NvProcess/cmp/PRevocationReq.h"
#include "NvProcess/cmp/PRevocationResProcess.h"
#include "Util/Format.h"
#include "lark/verify.h"

namespace Halyard {
namespace {

constexpr Round kRound{"RR", "RP", "RP Message"};

/// The ReasonFlags of each LarkRevocationReason from 1 on. cACompromise cannot be asked for.
constexpr u16 kReasonFlags[] = {0x8000, 0x4000, 0x1000, 0x0800, 0x0400, 0x0200, 0x0100};

// Loads one credential into the store. otherCount is the next free slot in m_others and moves on
// with each certificate of another kind; such a certificate is stored without its key, while the
// two main kinds need key and certificate together.
int takeCredential(Exchange& exchange, KeyPlace keys, Credential& credential, int& otherCount) {
    PCMPCodeBase& store = exchange.store;
    const LogLine line = exchange.call.info();
    if (credential.isOther()) {
        store.m_others[otherCount++].cert = credential.cert;
        logData(line, "(IN) OtherCert", credential.cert);
        return LARK_OK;
    }
    // A credential named by key ID arrives without its certificate, so it has to be read from the
    // token before the lines below log and store it.
    if (const int status = keys == KeyPlace::Token ? exchange.readCert(credential) : LARK_OK) return status;
    logData(line, credential.isSign() ? "(IN) SignCert" : "(IN) Kmert", credential.cert);
    line.length(credential.isSign() ? "(IN) SignPriKey" : "(IN) KmPriKey", credential.key.size());
    const int code = credential.isSign() ? store.setSignKeyCert(credential.key, credential.cert)
                                         : store.setKmKeyCert(credential.key, credential.cert);
    return code == 0 ? LARK_OK : exchange.call.failCore(LARK_ERR_BAD_CERT, store);
}

int takeCredentials(Exchange& exchange, KeyPlace keys, Credentials& revoked) {
    PCMPCodeBase& store = exchange.store;
    // The slots for other certificates must exist before the loop, because takeCredential writes
    // to them by index.
    if (store.setOtherCertCnt(static_cast<int>(std::ranges::count_if(revoked, &Credential::isOther))) != 0) {
        return exchange.call.failCore(LARK_ERR_OUT_OF_MEMORY, "메모리를(m_pOtherCert) 할당하는데 실패하였습니다.",
                                      store);
    }
    int otherCount = 0;
    for (Credential& credential : revoked) {
        if (const int status = takeCredential(exchange, keys, credential, otherCount)) return status;
        // The hash and the required issuer follow the first credential only. This comes after
        // takeCredential, which is what fills in the certificate when the keys are on a token.
        if (&credential != &revoked.front()) continue;
        if (const int status = chooseHash(exchange.call, credential.cert, store.m_nHashAlg)) return status;
        exchange.requireIssuerOf(credential.cert);
    }
    if (store.m_bsSignCert.empty() && !store.m_bsKmCert.empty()) store.m_bsGenCert = PCMPCodeBase::kKmOnly;
    store.m_bsSenderName = store.m_bsSubjectDN;
    store.m_bsRecipientName = store.m_bsIssuerDN;
    // The token's credentials come with that for signing first.
    if (keys == KeyPlace::Token && !revoked.empty()) exchange.signWithToken(revoked.front().keyId);
    return LARK_OK;
}

/// Where the rr names the certificate: that for signing first, then that for key management, then the others.
size_t rrIndexOf(const Credentials& revoked, const Credential& credential) {
    // Counts the credentials that go before this one: those of lower rank, and those of equal rank
    // at a lower address. For the list other A, signing, other B the results are A = 1, signing =
    // 0, B = 2. The address test works only if credential is an element of revoked itself, not a
    // copy.
    const auto rank = [](const Credential& each) { return each.isSign() ? 0 : each.isKm() ? 1 : 2; };
    return static_cast<size_t>(std::ranges::count_if(revoked, [&](const Credential& each) {
        return rank(each) < rank(credential) || (rank(each) == rank(credential) && &each < &credential);
    }));
}

}  // namespace

int runRevocationExchange(ApiCall& call, Authority authority, unsigned reasonCode, KeyPlace keys, Credentials revoked) {
    logAuthority(call, authority);
    call.info().print("(IN) ReasonCode = %d", static_cast<int>(reasonCode));
    Exchange exchange(call, authority);
    if (const int status = takeCredentials(exchange, keys, revoked)) return status;
    // Must stay ahead of the table access below: reason 3 reads kReasonFlags[2], 0x1000, while 0
    // would wrap round in the unsigned subtraction and 8 would lie past the seven entries.
    if (reasonCode < 1 || reasonCode > std::size(kReasonFlags)) {
        return call.badArgument(formatText("지원되지 않는 폐지 사유(%d)입니다.", static_cast<int>(reasonCode)));
    }

    PRevocationReq builder(exchange.store);
    builder.m_nReasonFlags = kReasonFlags[reasonCode - 1];
    ByteString request;
    ByteString answer;
    if (const int status = exchange.build(builder, LARK_ERR_CMP_MAKE_RR, &PRevocationReq::makrRR,
                                          &PRevocationReq::makeRR_ProtectedPart, &PRevocationReq::composeRR, request)) {
        return status;
    }
    if (const int status = exchange.ask(kRound, request, answer)) return status;
    // A grant counts only under the key of a certificate that speaks for the issuer of what is revoked.
    PRevocationResProcess reader(
        exchange.store, [&](ByteView cert) { return exchange.trusts(cert); }, exchange.trustedRoots());
    const int step = reader.processRP(answer);
    if (step == PRevocationResProcess::kUnprotected || step == PRevocationResProcess::kUnverified) {
        return exchange.refuseUntrusted(kRound, step == PRevocationResProcess::kUnverified, reader);
    }
    if (step != 0) return call.failCore(LARK_ERR_CMP_BAD_RP, reader);
    // An answer without statuses skips the count check, so that the CA's own error text is
    // reported rather than a mismatch. Otherwise the counts must agree: one status for two
    // certificates could not be assigned to either.
    const bool isErrorMessage = reader.m_statuses.empty();
    if (!isErrorMessage && reader.m_statuses.size() != revoked.size()) {
        return call.fail(LARK_ERR_CMP_BAD_RP,
                         formatText("RP 메시지의 상태 정보 수(%zu)가 폐지를 요청한 인증서 수(%zu)와 다릅니다.",
                                    reader.m_statuses.size(), revoked.size()));
    }
    if (reader.m_nPKIStatus != 0) return call.fail(LARK_ERR_CMP_REJECTED, reader.m_bsStatusText.c_str());

    // Keys in memory belong to the caller, so there is nothing to delete. A certificate on hold
    // can be put back in force, and its pair therefore stays on the token.
    if (keys == KeyPlace::Software || reasonCode == LARK_REVOKED_ON_HOLD) return LARK_OK;
    // Each pair goes only on the status that answers its own certificate, in the order of the rr.
    for (const Credential& credential : revoked) {
        if (reader.m_statuses[rrIndexOf(revoked, credential)] != RPKIStatusInfo::kGranted) continue;
        // A deleted private key cannot be brought back, hence the wait for the grant. A token
        // error ends the loop and is returned, although the CA has already revoked.
        if (const int status = checkToken(call, tokenOf(call).deleteCertAndKeys(credential.keyId))) return status;
    }
    return LARK_OK;
}

}  // namespace Halyard
