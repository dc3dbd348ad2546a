/*
 * Recovers a key management pair for a holder who presents a signing pair and a registration.
 * After the genm round the signing pair is put in the store, the request goes out under the
 * registration's MAC, and the answer leaves the recovered certificate and key in that same store.
 * They are checked for pairing, holder and issuer before the confirmation, and reach the caller
 * last.
 */
#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/cmp/Enrolment.h"
#include "LarkApi/cmp/Exchange.h"
#include "NvProcess/cert/PCertUtil2.h"
#include "NvProcess/cmp/PKeyRecovReq.h"
#include "NvProcess/cmp/PKeyRecovResProcess.h"

namespace Halyard {

int runKeyRecoveryExchange(ApiCall& call, Authority authority, Registration registration, const Credential& signing,
                           Credential& recovered) {
    constexpr Round kRound{"KRR", "KRP", "KRP Message"};
    logAuthority(call, authority);
    call.info().print("(IN) RefNum = %s, AuthCode = %s", kMask, kMask);
    logData(call.info(), "(IN) SignCert", signing.cert);
    call.info().length("(IN) SignPriKey", signing.key.size());

    Exchange exchange(call, authority);
    PCMPCodeBase& store = exchange.store;
    exchange.useRegistration(registration);
    if (const int status = exchange.open(Exchange::Settings::Ignore)) return status;
    if (store.setSignKeyCert(signing.key, signing.cert) != 0) return call.failCore(LARK_ERR_CMP_MAKE_KRR, store);

    PKeyRecovReq builder(store);
    const ByteString& request = builder.makeKRR();
    if (const int status = exchange.checkBuilder(builder, LARK_ERR_CMP_MAKE_KRR)) return status;
    ByteString answer;
    if (const int status = exchange.ask(kRound, request, answer)) return status;
    PKeyRecovResProcess reader(store);
    if (reader.processKRP(answer) != 0) return call.fail(LARK_ERR_CMP_BAD_KRP);
    if (const int status = exchange.checkStatus(kRound, reader)) return status;

    // Whatever can fail is tried before the authority is told that all is well.
    Credential found{ByteString(Credential::kKm), store.m_bsKmCert};
    if (store.getKmPrivateKeyInfo(found.key) != 0) {
        return call.failCore(LARK_ERR_DECRYPT, "복구된 키분배용 개인키 획득에 실패하였습니다.", store);
    }
    // The name checks below look at the certificate alone; this one ties the recovered private key
    // to it.
    if (const int status = checkKeyPair(call, found)) return status;
    // The pair recovered is the holder's own, whose signing certificate asked for it.
    if (!sameName(found.cert, NameOf::Subject, signing.cert, NameOf::Subject)) {
        return call.fail(LARK_ERR_CMP_BAD_KRP, "복구된 키분배용 인증서가 서명용 인증서와 다른 주체의 것입니다.");
    }
    // And the authority of the genp issued it: its key signs it, under its name.
    if (!sameName(store.m_bsCaCert, NameOf::Subject, found.cert, NameOf::Issuer) ||
        !certifies(store.m_bsCaCert, found.cert)) {
        // Both halves are needed: a name can be copied into any certificate, and a signature by
        // the right key does not show which issuer name the certificate bears.
        return call.fail(LARK_ERR_CMP_BAD_KRP, "복구된 키분배용 인증서를 CA 인증서의 키가 발급하지 않았습니다.");
    }
    if (const int status = exchange.confirm("CONF Message", Exchange::Unbuilt::Logged)) return status;
    // Assigned after the confirmation has gone through, so that on any failure the caller's
    // credential is left as it was.
    recovered = std::move(found);
    return LARK_OK;
}

}  // namespace Halyard
