/*
 * Renews the certificates a holder has in force, with new keys or the old ones, where the old and
 * the new pairs may each be in software or on the token. The old credentials are loaded into the
 * store first, and the first of them settles the hash and the authority whose answers are
 * accepted. Then come the genm round, the further certificates, the request and its answer. The
 * exchange and the enrolment work on one shared store, so the order of steps in run() matters.
 */
#include <algorithm>

#include "ASN1Pkix/cmp/RPKIBody.h"
#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/CertChecks.h"
#include "LarkApi/cmp/Arguments.h"
#include "LarkApi/cmp/Enrolment.h"
#include "NvProcess/cmp/PInitReq.h"
#include "NvProcess/cmp/PInitResProcess.h"
#include "Util/Format.h"

namespace Halyard {
namespace {

constexpr Enrolment::Wording kWording{
    {"KUR", "KUP", "KUP Message"}, LARK_ERR_CMP_MAKE_KUR, LARK_ERR_CMP_BAD_KUP, "CONF Message", "New "};

class KeyUpdate {
public:
    KeyUpdate(ApiCall& call, Authority authority, const Renewal& renewal, Credentials inForce,
              const Receivers& receivers)
        : m_exchange(call, authority), m_renewal(renewal), m_inForce(std::move(inForce)), m_receivers(receivers) {}

    int run(IdentityInputs identity, Issued& issued) {
        // Taken by reference because takeInForce() may fill in a certificate read from the token,
        // which the steps after it rely on. Credentials of other kinds are passed over here and
        // loaded by takeOthersInForce().
        for (Credential& credential : m_inForce) {
            if (const int status = credential.isOther() ? LARK_OK : takeInForce(credential)) return status;
            // Compared by address, so the first credential alone sets the hash and the authority,
            // whatever its kind.
            if (&credential != &m_inForce.front()) continue;
            if (const int status = chooseHash(call(), credential.cert, store().m_nHashAlg)) return status;
            // Has to precede open(), which then demands that the genp's certificate be trusted.
            // Called later, it would let the genp pass without that demand.
            m_exchange.requireIssuerOf(credential.cert);
        }
        // Waits for the loop to end, since certificates on the token are not known until it has
        // read them.
        if (const int status = refuseOneKeyForTwo(call(), m_inForce)) return status;
        store().m_bsSenderName = store().m_bsSubjectDN;
        store().m_bsRecipientName = store().m_bsIssuerDN;
        if (const int status = m_exchange.open(Exchange::Settings::Apply)) return status;

        m_enrolment.chooseDomain();
        if (const int status = takeOthersInForce()) return status;
        store().m_ucKeyUpdate = wantsNewKeys();
        if (const int status = m_enrolment.checkReceivers(m_receivers)) return status;
        if (const int status = m_enrolment.prepareIdentityData(identity)) return status;
        const int status = request(issued);
        // Runs whether the request failed or not, and before the superseded pairs are listed;
        // those are left for the caller to delete.
        m_enrolment.discardNewPairs();
        if (status == LARK_OK && wantsNewKeys()) listSuperseded(issued);
        return status;
    }

private:
    int takeInForce(Credential& credential) {
        if (m_renewal.oldKeys == KeyPlace::Token) {
            if (const int status = m_exchange.readCert(credential)) return status;
            // The key management key does not sign requests, so its identifier is not given to the
            // exchange.
            if (credential.isSign()) m_exchange.signWithToken(credential.keyId);
        }
        const char* kind = credential.isSign() ? "Sign" : "Km";
        logData(call().info(), formatText("(IN) Old %sCert", kind), credential.cert);
        call().info().length(formatText("(IN) Old %sPriKey", kind), credential.key.size());
        const int code = credential.isSign() ? store().setOldSignKeyCert(credential.key, credential.cert)
                                             : store().setOldKmKeyCert(credential.key, credential.cert);
        return code == 0 ? LARK_OK : call().failCore(LARK_ERR_BAD_CERT, store());
    }

    /// Only the genp tells how many further certificates there may be.
    int takeOthersInForce() {
        // Counts the other kinds alone, not positions in m_inForce: with sign, km, A and B in
        // force, A gets index 0 and B gets 1.
        int index = 0;
        for (const Credential& credential : m_inForce) {
            if (credential.isOther() && store().setOldOtherKeyCert(index++, credential.key, credential.cert) != 0) {
                return call().failCore(LARK_ERR_BAD_CERT, store());
            }
        }
        return LARK_OK;
    }

    int proveOnToken() {
        if (wantsNewKeys()) {
            if (const int status = m_enrolment.genTokenKeyPairForCmp()) return status;
        } else {
            for (const Credential& credential : m_inForce) {
                // With the old keys kept, no pair is generated; the pairs in force are handed to
                // the enrolment so that makeTokenPop() can work with them.
                if (const int status = m_enrolment.keepTokenPair(credential)) return status;
            }
        }
        return m_enrolment.makeTokenPop();
    }

    int makeRequest(ByteString& der) {
        PInitReq builder(store());
        // Reads the two proofs when it is called, not here, so proveOnToken() can still fill them
        // in before the message is built.
        const auto part = [&](PInitReq& kur) {
            return kur.makeKUR_ProtectedPart(m_enrolment.sign.pop, m_enrolment.km.pop);
        };
        // Software keys that are to move onto the token prove their possession before they go.
        if (m_renewal.newKeys == KeyPlace::Software || (m_renewal.oldKeys == KeyPlace::Software && !wantsNewKeys())) {
            // Here build() decides by the old signing key: makeKUR when it is in software, the two
            // steps when signWithToken() was called.
            return m_exchange.build(builder, kWording.badRequest, &PInitReq::makeKUR, part, &PInitReq::composeMSG, der);
        }
        // Reached when the new pairs belong on the token and either the old ones are there too or
        // new keys are wanted. The proofs must exist before the protected part is made, as they
        // are part of its input.
        if (const int status = proveOnToken()) return status;
        // Called directly because build() would pick makeKUR for an old key in software, and
        // makeKUR is not passed the token's proofs.
        return m_exchange.buildInTwoSteps(builder, kWording.badRequest, part, &PInitReq::composeMSG, der);
    }

    int request(Issued& issued) {
        ByteString message;
        ByteString answer;
        if (const int status = makeRequest(message)) return status;
        if (const int status = m_exchange.ask(kWording.round, message, answer)) return status;
        PInitResProcess reader(store());
        // The genp's certificate, which is trusted by now, has to sign the kup.
        const int step = reader.processPKIMessage(answer, RPKIBody::kKup);
        // These two outcomes are kept apart from other reading errors so that an answer without
        // trusted protection is reported as untrusted, not as malformed. The flag passed on is
        // true for kUnverified, where protection was present but did not verify.
        if (step == PInitResProcess::kUnprotected || step == PInitResProcess::kUnverified) {
            return m_exchange.refuseUntrusted(kWording.round, step == PInitResProcess::kUnverified, reader);
        }
        if (step != 0) return call().failCore(kWording.badAnswer, reader);
        if (const int status = m_exchange.checkStatus(kWording.round, reader)) return status;
        return m_enrolment.accept(m_renewal.newKeys, issued);
    }

    /// A pair whose certificate was not renewed stays in force.
    void listSuperseded(Issued& issued) const {
        // Matches by type: if sign and km were in force on the token and only a sign certificate
        // was issued, the sign pair's identifier is listed and the km pair's is not. A credential
        // without a key identifier has nothing on the token to delete and is skipped.
        for (const Credential& old : m_inForce) {
            const auto renews = [&](const Credential& credential) { return credential.type == old.type; };
            if (!old.keyId.empty() && std::ranges::any_of(issued.credentials, renews)) {
                issued.supersededKeyIds.push_back(old.keyId);
            }
        }
    }

    // Exactly 1 asks for new keys; any other value keeps the old ones, and run() passes this
    // result to the store rather than the raw number.
    bool wantsNewKeys() const { return m_renewal.keyUpdate == 1; }
    ApiCall& call() { return m_exchange.call; }
    PCMPCodeBase& store() { return m_exchange.store; }

    // Must stay declared before m_enrolment, whose initializer takes this exchange; members are
    // built in order of declaration.
    Exchange m_exchange;
    Enrolment m_enrolment{m_exchange, kWording};
    // Held by reference, like m_receivers, so the caller's objects must outlive this one.
    const Renewal& m_renewal;
    Credentials m_inForce;
    const Receivers& m_receivers;
};

}  // namespace

int runKeyUpdateExchange(ApiCall& call, Authority authority, const Renewal& renewal, IdentityInputs identity,
                         Credentials inForce, const Receivers& receivers, Issued& issued) {
    logAuthority(call, authority);
    call.info().print("(IN) KeyUpdate = %s, Option = %d", renewal.keyUpdate != 0 ? "true" : "false",
                      static_cast<int>(renewal.option));
    logIdentityInputs(call, identity);
    // The temporary lives until run() has returned, which keeps its references to the arguments
    // valid throughout.
    return KeyUpdate(call, authority, renewal, std::move(inForce), receivers).run(identity, issued);
}

}  // namespace Halyard
