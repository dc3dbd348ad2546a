/*
 * Enrols a holder under a registration's reference number and code, which give the requests their
 * MAC. The genm round runs first, and the choice of domain, the check of the receivers and the
 * identity data follow it. With those settled, request() sends the request, reads the answer and
 * its status, and hands what was issued to the caller.
 */
#include "LarkApi/cmp/Enrolment.h"
#include "LarkApi/crypt/Options.h"
#include "NvProcess/cmp/PInitReq.h"
#include "NvProcess/cmp/PInitResProcess.h"

namespace Halyard {
namespace {

constexpr Enrolment::Wording kWording{
    {"IR", "IP", "IP nMessage"}, LARK_ERR_CMP_MAKE_IR, LARK_ERR_CMP_BAD_IP, "Conf Message", ""};

int request(Exchange& exchange, Enrolment& enrolment, KeyPlace keys, Issued& issued) {
    if (keys == KeyPlace::Token) {
        if (const int status = enrolment.genTokenKeyPairForCmp()) return status;
        if (const int status = enrolment.makeTokenPop()) return status;
    }
    PInitReq builder(exchange.store);
    const ByteString& message = builder.makeIR(enrolment.sign.pop, enrolment.km.pop);
    if (const int status = exchange.checkBuilder(builder, kWording.badRequest)) return status;
    ByteString answer;
    if (const int status = exchange.ask(kWording.round, message, answer)) return status;

    PInitResProcess reader(exchange.store);
    if (reader.processIP(answer) != 0) return exchange.call.failCore(kWording.badAnswer, reader);
    if (const int status = exchange.checkStatus(kWording.round, reader)) return status;
    return enrolment.accept(keys, issued);
}

}  // namespace

int runInitExchange(ApiCall& call, Authority authority, Registration registration, IdentityInputs identity,
                    KeyPlace keys, const Receivers& receivers, Issued& issued) {
    logAuthority(call, authority);
    call.info().print("(IN) RefNum = %s, AuthCode = %s", kMask, kMask);
    logIdentityInputs(call, identity);
    Exchange exchange(call, authority);
    exchange.useRegistration(registration);
    // No certificate in force can suggest a hash here, unlike in a renewal, so the context's
    // choice is taken, or SHA-1 when it has none.
    exchange.store.m_nHashAlg = chosenHash(call.ctx).value_or(alg::kSha1);
    if (const int status = exchange.open(Exchange::Settings::Apply)) return status;

    Enrolment enrolment(exchange, kWording);
    enrolment.chooseDomain();
    if (const int status = enrolment.checkReceivers(receivers)) return status;
    if (const int status = enrolment.prepareIdentityData(identity)) return status;
    // The status is held rather than returned at once, so that discardNewPairs() runs after a
    // failed request as well as after a granted one.
    const int status = request(exchange, enrolment, keys, issued);
    enrolment.discardNewPairs();
    return status;
}

}  // namespace Halyard
