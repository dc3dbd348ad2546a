/*
 * Carries out the exported CMP calls whose keys lie in the caller's memory: requesting, renewing,
 * revoking and recovering certificates, besides two setters that keep protocol and CA dialect in
 * the context. An export runs its body through runExport, checks its arguments, calls a shared
 * exchange function and fills the caller's strings only after that exchange has succeeded.
 * Credentials arrive either as one pair for signing and one for key management, or as three
 * parallel lists; both forms are turned into the same Credentials type for the exchange. Renewals
 * use the same strings for input and output, so reading has to be finished before delivery begins.
 */
#include <algorithm>

#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/cmp/Arguments.h"
#include "NvProcess/PPlainText.h"
#include "NvProcess/cmp/PCMPCodeBase.h"
#include "lark/cmp.h"

using namespace Halyard;

namespace {

/// The dialect of each value of LARK_CMP_SetCA, from 1 on.
constexpr int kCaCodes[] = {cacode::kCa1, cacode::kCa4, cacode::kCa5, cacode::kCa2, cacode::kCa3};

// Ties an argument to its parameter name, so that a check over several arguments can say which one
// failed. It owns neither pointer.
struct NamedString {
    const LarkBinStr* string;
    const char* name;
};

/// Three parallel object sets: the types, the certificates and the keys.
template <class String>
struct ListStrings {
    // One index means one credential in all three sets: item 2 of types, certs and keys together
    // make up the third credential. String is const where lists are only read and mutable where
    // they are written back.
    String* types;
    String* certs;
    String* keys;
};

// Port 0 counts as not given. The address is tested first, so a call that lacks both is told about
// the address.
int checkAuthority(ApiCall& call, Authority authority) {
    if (isAbsent(authority.address)) return call.badArgument("CA의 IP를 지정해 주세요.");
    return authority.port == 0 ? call.badArgument("CA의 Port를 지정해 주세요.") : LARK_OK;
}

// The first null in the order listed is the one reported, so the order of the entries decides
// which name the caller sees. A string that exists but holds nothing passes.
int checkNotNull(ApiCall& call, std::initializer_list<NamedString> strings) {
    for (const auto& [string, name] : strings) {
        if (!string) return call.nullPointer(name);
    }
    return LARK_OK;
}

/// A list that is shorter than that of the types reads as empty items.
int readLists(ApiCall& call, const ListStrings<const LarkBinStr>& strings, Credentials& credentials) {
    const auto& [types, certs, keys] = strings;
    if (const int status = checkNotNull(call, {{types, "pTypes"}, {certs, "pCerts"}, {keys, "pPriKeys"}}))
        return status;
    // The types have to be read first, because that pass alone sizes credentials; the other two
    // passes fill one field of the entries already there. With 3 types and 2 certificates,
    // credentials[2].cert stays empty, while 4 certificates fail the read because 4 > 3.
    const auto read = [&](const LarkBinStr* string, ByteString Credential::*field) {
        PPlainText list;
        if (list.fromASN1Object(view(string)) != 0) return false;
        if (field == &Credential::type) credentials.resize(list.getCount());
        if (list.getCount() > std::ssize(credentials)) return false;
        for (int index = 0; index < list.getCount(); ++index) credentials[index].*field = list.get(index);
        return list.status() == 0;
    };
    // The chain keeps the order types, certificates, keys and stops at the first list that fails.
    // A list may hold one signing credential and one for key management at most, since code
    // further on looks for the one of each kind; other kinds may repeat, and having none of a kind
    // is accepted here.
    if (read(types, &Credential::type) && read(certs, &Credential::cert) && read(keys, &Credential::key) &&
        std::ranges::count_if(credentials, &Credential::isSign) <= 1 &&
        std::ranges::count_if(credentials, &Credential::isKm) <= 1) {
        return refuseForeignKeys(call, credentials);
    }
    return call.badArgument("잘못된 인증서 목록(pTypes, pCerts, pPriKeys)입니다.");
}

/// The caller's strings may hold the only copy of the keys in force, so nothing can fail once the first is replaced.
void deliverLists(const Credentials& credentials, const ListStrings<LarkBinStr>& strings) {
    // add() is called for an empty field too. Skipping it would shift the later items of that set
    // against the other two and pair certificates with the wrong keys.
    const auto encode = [&](ByteString Credential::*field) {
        PPlainText list;
        for (const Credential& credential : credentials) list.add(credential.*field);
        return list.toASN1Object();
    };
    ByteString types = encode(&Credential::type);
    ByteString certs = encode(&Credential::cert);
    ByteString keys = encode(&Credential::key);
    moveInto(*strings.types, std::move(types));
    moveInto(*strings.certs, std::move(certs));
    moveInto(*strings.keys, std::move(keys));
}

// Must come after the credentials are delivered, and the export must already have refused a null
// pCaPubs, which is dereferenced here. When the exchange yielded no CA certificates, the caller's
// string keeps what it held instead of being emptied.
int deliverCaPubs(Issued& issued, LarkBinStr* pCaPubs) {
    if (!issued.caPubs.empty()) moveInto(*pCaPubs, std::move(issued.caPubs));
    return LARK_OK;
}

// refuseSharedOutputs takes bare pointers, so the names are dropped here. One string given for two
// outputs would have the later result overwrite the earlier one.
int checkOutputsApart(ApiCall& call, std::initializer_list<NamedString> outputs) {
    std::vector<const LarkBinStr*> strings;
    for (const NamedString& output : outputs) strings.push_back(output.string);
    return refuseSharedOutputs(call, strings);
}

/// Three lists take every kind.
Receivers listReceivers(const ListStrings<LarkBinStr>& strings) {
    // The same three outputs are named for signing and for key management, because a list holds
    // both kinds side by side.
    const std::vector<Receivers::Output> lists = {
        {strings.types, "pTypes"}, {strings.certs, "pCerts"}, {strings.keys, "pPriKeys"}};
    return {lists, lists, true};
}

// Address, registration and outputs are settled before the exchange, since a certificate issued
// with nowhere to put it would be lost to the caller. The null check precedes checkOutputsApart,
// so that one compares only strings that exist. On success the result is in issued, and moving it
// into the caller's strings is left to the export.
int request(ApiCall& call, Authority authority, Registration registration, IdentityInputs identity,
            std::initializer_list<NamedString> outputs, const Receivers& receivers, Issued& issued) {
    if (const int status = checkAuthority(call, authority)) return status;
    if (const int status = checkRegistration(call, registration)) return status;
    if (const int status = checkNotNull(call, outputs)) return status;
    if (const int status = checkOutputsApart(call, outputs)) return status;
    return runInitExchange(call, authority, registration, identity, KeyPlace::Software, receivers, issued);
}

// Both places are Software: the pairs in force come from memory and the new ones return there. The
// 0 fills the option field, which these exports do not offer. inForce is taken by value and moved
// on, so the export's own list is spent after the call.
int renew(ApiCall& call, Authority authority, unsigned char keyUpdate, IdentityInputs identity, Credentials inForce,
          const Receivers& receivers, Issued& issued) {
    const Renewal renewal{keyUpdate, 0, KeyPlace::Software, KeyPlace::Software};
    return runKeyUpdateExchange(call, authority, renewal, identity, std::move(inForce), receivers, issued);
}

}  // namespace

// The choice is kept in ctx, so it outlasts this call. An unknown value is refused before anything
// is written, which leaves the earlier setting in place.
int LARK_CMP_SetProtocol(LarkApiContext* ctx, int Protocol) {
    return runExport(ctx, __func__, [&](ApiCall& call) -> int {
        call.info().print("(IN) Protocol = %d", Protocol);
        if (Protocol != LARK_CMP_TCP && Protocol != LARK_CMP_HTTP) {
            return call.badArgument("사용할 프로토콜 종류이 값이 잘못되었습니다.");
        }
        ctx->cmpSettings.isTcp = Protocol == LARK_CMP_TCP;
        return LARK_OK;
    });
}

int LARK_CMP_SetCA(LarkApiContext* ctx, int CA) {
    return runExport(ctx, __func__, [&](ApiCall& call) -> int {
        call.info().print("(IN) CA = %d", CA);
        // This test guards the array access below. CA counts from 1, so CA = 4 reads kCaCodes[3],
        // which is kCa2; with five entries, 0 and 6 are both refused and the stored code stays as
        // it was.
        if (CA < 1 || CA > std::ssize(kCaCodes)) return call.badArgument("지원되지 않는 공인인증기관 코드입니다.");
        ctx->cmpSettings.caCode = kCaCodes[CA - 1];
        return LARK_OK;
    });
}

// All five outputs must be given, even by a caller who expects one kind of certificate, because
// request() refuses a null before the exchange starts.
int LARK_CMP_CertRequest(LarkApiContext* ctx, const char* CaIp, unsigned int Port, const char* RefNum,
                         const char* AuthCode, const char* IDN, const char* CaCert, LarkBinStr* pSignCert,
                         LarkBinStr* pSignPriKey, LarkBinStr* pKMCert, LarkBinStr* pKMPriKey, LarkBinStr* pCaPubs) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        const std::initializer_list<NamedString> outputs = {{pSignCert, "pSignCert"},
                                                            {pSignPriKey, "pSignPriKey"},
                                                            {pKMCert, "pKMCert"},
                                                            {pKMPriKey, "pKMPriKey"},
                                                            {pCaPubs, "pCaPubs"}};
        Issued issued;
        if (const int status = request(call, {CaIp, Port}, {RefNum, AuthCode}, {IDN, CaCert}, outputs,
                                       pairReceivers({pSignCert, pSignPriKey, pKMCert, pKMPriKey}), issued))
            return status;
        // The pairs go out first. If that fails, its status is returned and pCaPubs is not
        // touched.
        const int status = deliverPairs(call, issued.credentials, {pSignCert, pSignPriKey, pKMCert, pKMPriKey});
        return status == LARK_OK ? deliverCaPubs(issued, pCaPubs) : status;
    });
}

// Differs from LARK_CMP_CertRequest in its outputs: the lists also have room for certificates that
// serve neither signing nor key management. deliverLists gives no status, so nothing is tested
// between it and deliverCaPubs.
int LARK_CMP_CertRequest2(LarkApiContext* ctx, const char* CaIp, unsigned int Port, const char* RefNum,
                          const char* AuthCode, const char* IDN, const char* CaCert, LarkBinStr* pTypes,
                          LarkBinStr* pCerts, LarkBinStr* pPriKeys, LarkBinStr* pCaPubs) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        const std::initializer_list<NamedString> outputs = {
            {pTypes, "pTypes"}, {pCerts, "pCerts"}, {pPriKeys, "pPriKeys"}, {pCaPubs, "pCaPubs"}};
        Issued issued;
        if (const int status = request(call, {CaIp, Port}, {RefNum, AuthCode}, {IDN, CaCert}, outputs,
                                       listReceivers({pTypes, pCerts, pPriKeys}), issued))
            return status;
        deliverLists(issued.credentials, {pTypes, pCerts, pPriKeys});
        return deliverCaPubs(issued, pCaPubs);
    });
}

// The four pair strings hold the credentials in force on entry and the renewed ones on success.
// pCaPubs is purely an output, hence its separate null check; the pairs are left to readPairs to
// judge.
int LARK_CMP_CertUpdate(LarkApiContext* ctx, const char* CaIp, unsigned int Port, unsigned char KeyUpdate,
                        const char* IDN, const char* CaCert, LarkBinStr* pSignCert, LarkBinStr* pSignPriKey,
                        LarkBinStr* pKMCert, LarkBinStr* pKMPriKey, LarkBinStr* pCaPubs) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (const int status = checkAuthority(call, {CaIp, Port})) return status;
        if (!pCaPubs) return call.nullPointer("pCaPubs");
        // The pairs are inputs as well, but they are compared here because results will be written
        // to them, and the test must come before the exchange to be of use.
        if (const int status = refuseSharedOutputs(call, {pSignCert, pSignPriKey, pKMCert, pKMPriKey, pCaPubs}))
            return status;
        Credentials inForce;
        Issued issued;
        if (const int status = readPairs(call, {pSignCert, pSignPriKey, pKMCert, pKMPriKey}, inForce)) return status;
        if (const int status = renew(call, {CaIp, Port}, KeyUpdate, {IDN, CaCert}, std::move(inForce),
                                     pairReceivers({pSignCert, pSignPriKey, pKMCert, pKMPriKey}), issued))
            return status;
        const int status = deliverPairs(call, issued.credentials, {pSignCert, pSignPriKey, pKMCert, pKMPriKey});
        return status == LARK_OK ? deliverCaPubs(issued, pCaPubs) : status;
    });
}

int LARK_CMP_CertUpdate2(LarkApiContext* ctx, const char* CaIp, unsigned int Port, unsigned char KeyUpdate,
                         const char* IDN, const char* CaCert, LarkBinStr* pTypes, LarkBinStr* pCerts,
                         LarkBinStr* pPriKeys, LarkBinStr* pCaPubs) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (const int status = checkAuthority(call, {CaIp, Port})) return status;
        // Missing certificates and keys get messages of their own here. pTypes is left to
        // readLists, which refuses a null and a list it cannot parse.
        if (isAbsent(pCerts)) return call.badArgument("갱신할 인증서를 지정해 주세요.");
        if (isAbsent(pPriKeys)) return call.badArgument("갱신할 개인키를 지정해 주세요.");
        if (!pCaPubs) return call.nullPointer("pCaPubs");
        if (const int status = refuseSharedOutputs(call, {pTypes, pCerts, pPriKeys, pCaPubs})) return status;
        Credentials inForce;
        Issued issued;
        // Credential keeps its fields as ByteString, with bytes of its own, so deliverLists can
        // later overwrite the very strings these were read from.
        if (const int status = readLists(call, {pTypes, pCerts, pPriKeys}, inForce)) return status;
        if (const int status = renew(call, {CaIp, Port}, KeyUpdate, {IDN, CaCert}, std::move(inForce),
                                     listReceivers({pTypes, pCerts, pPriKeys}), issued))
            return status;
        deliverLists(issued.credentials, {pTypes, pCerts, pPriKeys});
        return deliverCaPubs(issued, pCaPubs);
    });
}

// Nothing is written back: the strings are const and the status is the whole result. The reason
// code is passed on as it came, and runRevocationExchange refuses one that is out of range.
int LARK_CMP_CertRevoke(LarkApiContext* ctx, const char* CaIp, unsigned int Port, unsigned int ReasonCode,
                        const LarkBinStr* pSignCert, const LarkBinStr* pSignPriKey, const LarkBinStr* pKMCert,
                        const LarkBinStr* pKMPriKey) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (const int status = checkAuthority(call, {CaIp, Port})) return status;
        Credentials revoked;
        if (const int status = readPairs(call, {pSignCert, pSignPriKey, pKMCert, pKMPriKey}, revoked)) return status;
        return runRevocationExchange(call, {CaIp, Port}, ReasonCode, KeyPlace::Software, std::move(revoked));
    });
}

// The list form lets one request revoke several certificates of other kinds, while readLists still
// holds signing and key management to one each.
int LARK_CMP_CertRevoke2(LarkApiContext* ctx, const char* CaIp, unsigned int Port, unsigned int ReasonCode,
                         const LarkBinStr* pTypes, const LarkBinStr* pCerts, const LarkBinStr* pPriKeys) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (const int status = checkAuthority(call, {CaIp, Port})) return status;
        Credentials revoked;
        if (const int status = readLists(call, {pTypes, pCerts, pPriKeys}, revoked)) return status;
        return runRevocationExchange(call, {CaIp, Port}, ReasonCode, KeyPlace::Software, std::move(revoked));
    });
}

// Only the pair for key management is recovered. The signing pair is an input that must be given
// in full, along with the reference number and the authentication code.
int LARK_CMP_CertRecovery(LarkApiContext* ctx, const char* CaIp, unsigned int Port, const char* RefNum,
                          const char* AuthCode, const LarkBinStr* pSignCert, const LarkBinStr* pSignPriKey,
                          LarkBinStr* pKMCert, LarkBinStr* pKMPriKey) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (const int status = checkAuthority(call, {CaIp, Port})) return status;
        if (const int status = checkRegistration(call, {RefNum, AuthCode})) return status;
        if (isAbsent(pSignCert)) return call.badArgument("서명용 인증서를 지정해 주세요.");
        if (isAbsent(pSignPriKey)) return call.badArgument(msg::kNeedSigningKey);
        if (const int status = checkNotNull(call, {{pKMCert, "pKMCert"}, {pKMPriKey, "pKMPriKey"}})) return status;
        if (const int status = refuseSharedOutputs(call, {pKMCert, pKMPriKey})) return status;

        // This call takes a single signing pair, so the credential is put together here and then
        // given the same key check that readLists applies to its lists.
        const Credential signing{ByteString(Credential::kSign), ByteString(view(pSignCert)),
                                 ByteString(view(pSignPriKey))};
        if (const int status = refuseForeignKeys(call, {signing})) return status;
        Credential km;
        if (const int status = runKeyRecoveryExchange(call, {CaIp, Port}, {RefNum, AuthCode}, signing, km))
            return status;
        // Logging comes before the moves, after which km no longer reliably holds its bytes. For
        // the private key only the length is written, so that the key itself stays out of the log.
        logData(call.info(), "(OUT) KmCert", km.cert);
        call.info().length("(OUT) KmPriKey", km.key.size());
        moveInto(*pKMCert, std::move(km.cert));
        return call.deliver(std::move(km.key), pKMPriKey, "pKMPriKey");
    });
}
