/*
 * Carries out the exported CMP calls for pairs kept on a PKCS#11 token, which the caller names by
 * key ID, and one renewal that takes pairs from memory to the token or the other way. An export
 * checks address, port and login, builds Credentials, runs the shared exchange and then delivers
 * key IDs or pairs. The renewals finish by deleting from the token the pairs the exchange reports
 * as superseded. That step has to stay last: an error in the exchange or in delivery ends the call
 * before it.
 */
#include <algorithm>

#include "LarkApi/PKCS11/TokenExports.h"
#include "LarkApi/cmp/Arguments.h"
#include "lark/cmp.h"

using namespace Halyard;

namespace {

int checkAuthority(ApiCall& call, Authority authority) {
    if (isAbsent(authority.address)) return call.badArgument("Select IP(pszIP) of CA.");
    return authority.port == 0 ? call.badArgument("Select Port(nPort) of CA.") : LARK_OK;
}

// Address and port are tested before the login, so a call with bad arguments is refused without
// asking about the session.
int checkReady(ApiCall& call, Authority authority) {
    const int status = checkAuthority(call, authority);
    return status == LARK_OK ? requireLogin(call) : status;
}

/// The pairs in force. One key ID for both would have the KM certificate take the signing certificate's place.
int onToken(ApiCall& call, const LarkBinStr* signKeyId, const LarkBinStr* kmKeyId, Credentials& credentials) {
    // Two empty IDs are equal as well, so the emptiness test comes first; without it a call that
    // names neither pair would be reported as naming one pair twice.
    if (!view(signKeyId).empty() && view(signKeyId) == view(kmKeyId)) {
        return call.badArgument("서명용과 키분배용에 같은 키 ID(pSignKeyID, pKMKeyID)를 지정할 수 없습니다.");
    }
    // Only the type and a copy of the key ID are set. The certificate stays empty and has to be
    // read from the token later, and because the ID is copied, the caller's string may be
    // overwritten with a new one.
    const auto add = [&](const char* type, ByteView keyId) {
        if (!keyId.empty()) credentials.push_back({.type = ByteString(type), .keyId = ByteString(keyId)});
    };
    // Signing goes in first, and the revocation exchange relies on this: it signs its request with
    // the first credential of the list. An empty ID adds nothing, so both empty gives an empty
    // list and still LARK_OK.
    add(Credential::kSign, view(signKeyId));
    add(Credential::kKm, view(kmKeyId));
    return LARK_OK;
}

// Each kind has a single output here, its key ID. The false stands where the list form passes
// true, as there is no output for a certificate of another kind.
Receivers keyIdReceivers(const LarkBinStr* pSignKeyID, const LarkBinStr* pKMKeyID) {
    return {{{pSignKeyID, "pSignKeyID"}}, {{pKMKeyID, "pKMKeyID"}}, false};
}

/// A kind that was not issued empties its output, if there is one.
int deliverKeyIds(ApiCall& call, const Credentials& credentials, LarkBinStr* pSignKeyID, LarkBinStr* pKMKeyID) {
    // Takes the first credential of the wanted kind. If there is none, a string that was given is
    // emptied, so that an old key ID does not pass for a new one, and a null is simply skipped.
    const auto deliver = [&](bool (Credential::*isKind)() const, LarkBinStr* out, const char* name) -> int {
        const auto found = std::ranges::find_if(credentials, isKind);
        if (found != credentials.end()) return call.deliver(found->keyId, out, name);
        return out ? call.deliver(ByteView(), out, name) : LARK_OK;
    };
    const int status = deliver(&Credential::isSign, pSignKeyID, "pSignKeyID");
    return status == LARK_OK ? deliver(&Credential::isKm, pKMKeyID, "pKMKeyID") : status;
}

/// The last step of a renewal, taken only when the caller has what replaces these pairs.
int deleteSuperseded(ApiCall& call, const Issued& issued) {
    // Stops at the first token error and returns it. Pairs deleted before that are gone, those
    // after it remain, and the caller already holds the new key IDs or pairs.
    for (const ByteString& keyId : issued.supersededKeyIds) {
        if (const int status = checkToken(call, tokenOf(call).deleteCertAndKeys(keyId))) return status;
    }
    return LARK_OK;
}

}  // namespace

int LARK_PKCS11_CMP_CertRequest(LarkApiContext* ctx, const char* pszIP, unsigned int nPort, const char* RefNum,
                                const char* AuthCode, const char* IDN, const char* CaCert, LarkBinStr* pSignKeyID,
                                LarkBinStr* pKMKeyID) {
    return runExport(ctx, __func__, [&](ApiCall& call) -> int {
        if (const int status = checkReady(call, {pszIP, nPort})) return status;
        if (const int status = checkRegistration(call, {RefNum, AuthCode})) return status;
        if (const int status = refuseSharedOutputs(call, {pSignKeyID, pKMKeyID})) return status;
        Issued issued;
        if (const int status = runInitExchange(call, {pszIP, nPort}, {RefNum, AuthCode}, {IDN, CaCert}, KeyPlace::Token,
                                               keyIdReceivers(pSignKeyID, pKMKeyID), issued)) {
            return status;
        }
        // Only issued kinds are delivered, so unlike in deliverKeyIds the string of a kind that
        // was not issued keeps its content. A certificate of another kind ends the call with an
        // error, since no key ID output exists for it.
        for (const Credential& credential : issued.credentials) {
            if (credential.isOther()) return call.fail(LARK_ERR_CMP_SPECIAL_CERT);
            const int status = credential.isSign() ? call.deliver(credential.keyId, pSignKeyID, "pSignKeyID")
                                                   : call.deliver(credential.keyId, pKMKeyID, "pKMKeyID");
            if (status != LARK_OK) return status;
        }
        return LARK_OK;
    });
}

// Both strings serve as input and output: they name the pairs in force on entry and the renewed
// pairs on success.
int LARK_PKCS11_CMP_CertUpdate(LarkApiContext* ctx, const char* pszIP, unsigned int nPort, unsigned char KeyUpdate,
                               const char* IDN, const char* CaCert, LarkBinStr* pSignKeyID, LarkBinStr* pKMKeyID) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (const int status = checkReady(call, {pszIP, nPort})) return status;
        const Renewal renewal{KeyUpdate, 0, KeyPlace::Token, KeyPlace::Token};
        Credentials inForce;
        if (const int status = onToken(call, pSignKeyID, pKMKeyID, inForce)) return status;
        if (const int status = refuseSharedOutputs(call, {pSignKeyID, pKMKeyID})) return status;
        Issued issued;
        // Each later step runs only while status is LARK_OK, which gives the order exchange,
        // delivery, deletion.
        int status = runKeyUpdateExchange(call, {pszIP, nPort}, renewal, {IDN, CaCert}, std::move(inForce),
                                          keyIdReceivers(pSignKeyID, pKMKeyID), issued);
        if (status == LARK_OK) status = deliverKeyIds(call, issued.credentials, pSignKeyID, pKMKeyID);
        return status == LARK_OK ? deleteSuperseded(call, issued) : status;
    });
}

// Option sets the direction. With LARK_CMP_INTO_TOKEN the pairs in memory are the input and the
// key IDs the output; any other value swaps the two roles.
int LARK_PKCS11_CMP_CertUpdate2(LarkApiContext* ctx, const char* pszIP, unsigned int nPort, unsigned char KeyUpdate,
                                unsigned int Option, const char* IDN, const char* CaCert, LarkBinStr* pSignCert,
                                LarkBinStr* pSignPriKey, LarkBinStr* pKMCert, LarkBinStr* pKMPriKey,
                                LarkBinStr* pSignKeyID, LarkBinStr* pKMKeyID) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        const bool isInward = Option == LARK_CMP_INTO_TOKEN;
        if (const int status = checkAuthority(call, {pszIP, nPort})) return status;
        // A private key on the token cannot be brought out, so a renewal towards memory has to
        // make new keys, which takes KeyUpdate == 1. With KeyUpdate 0 it is refused before the
        // login is even checked.
        if (!isInward && KeyUpdate != 1) return call.badArgument("Can't move privateKey in Token.");
        if (const int status = requireLogin(call)) return status;

        Credentials inForce;
        int status = isInward ? readPairs(call, {pSignCert, pSignPriKey, pKMCert, pKMPriKey}, inForce)
                              : onToken(call, pSignKeyID, pKMKeyID, inForce);
        if (status == LARK_OK) {
            // Only the strings written in the chosen direction are compared; the other group is
            // input and receives nothing.
            status = isInward ? refuseSharedOutputs(call, {pSignKeyID, pKMKeyID})
                              : refuseSharedOutputs(call, {pSignCert, pSignPriKey, pKMCert, pKMPriKey});
        }
        if (status != LARK_OK) return status;
        // The first place is where the pairs in force are, the second where the new ones go. It
        // must agree with the choice of receivers below and with the source that filled inForce.
        const Renewal renewal = isInward ? Renewal{KeyUpdate, Option, KeyPlace::Software, KeyPlace::Token}
                                         : Renewal{KeyUpdate, Option, KeyPlace::Token, KeyPlace::Software};
        const Receivers receivers = isInward ? keyIdReceivers(pSignKeyID, pKMKeyID)
                                             : pairReceivers({pSignCert, pSignPriKey, pKMCert, pKMPriKey});
        Issued issued;
        status =
            runKeyUpdateExchange(call, {pszIP, nPort}, renewal, {IDN, CaCert}, std::move(inForce), receivers, issued);
        if (status != LARK_OK) return status;
        status = isInward ? deliverKeyIds(call, issued.credentials, pSignKeyID, pKMKeyID)
                          : deliverPairs(call, issued.credentials, {pSignCert, pSignPriKey, pKMCert, pKMPriKey});
        return status == LARK_OK ? deleteSuperseded(call, issued) : status;
    });
}

// There is nothing to deliver. After the CA's grant, runRevocationExchange itself removes the
// pairs from the token, except when the reason is a hold.
int LARK_PKCS11_CMP_CertRevoke(LarkApiContext* ctx, const char* pszIP, unsigned int nPort, unsigned int ReasonCode,
                               const LarkBinStr* pSignKeyID, const LarkBinStr* pKMKeyID) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (const int status = checkReady(call, {pszIP, nPort})) return status;
        Credentials revoked;
        if (const int status = onToken(call, pSignKeyID, pKMKeyID, revoked)) return status;
        return runRevocationExchange(call, {pszIP, nPort}, ReasonCode, KeyPlace::Token, std::move(revoked));
    });
}
