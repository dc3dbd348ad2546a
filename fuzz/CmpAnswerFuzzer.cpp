/*
 * Decodes the input as a PKI message, reseals it where possible, and hands the same bytes to the
 * processors of each kind of answer in turn. The body type is not checked first, so a processor
 * also meets answers meant for another.
 */
#include "ASN1Pkix/cmp/RPKIMessage.h"
#include "NvProcess/cmp/PGeneralResProcess.h"
#include "NvProcess/cmp/PInitResProcess.h"
#include "NvProcess/cmp/PKeyRecovResProcess.h"
#include "NvProcess/cmp/PPKIProtection.h"
#include "NvProcess/cmp/PRevocationResProcess.h"
#include "support/TestPki.h"

using namespace Halyard;

namespace {

constexpr char kAuthCode[] = "secret";

void process(ByteView der, ByteView ourNonce) {
    PCMPCodeBase store;
    store.m_bsAuthCode = kAuthCode;
    // This is the answer's own recipNonce, passed in by the caller, so the answer echoes the nonce
    // held here.
    store.m_bsSenderNonce = ourNonce;
    store.m_bsAlgName = "RSA";
    store.m_bsCaPubKeyInfo = test::TestPki::bob().publicKey();
    store.m_ucKmKeyGen = false;
    store.setOtherCertCnt(1);
    store.setSignKeyPair(test::TestPki::alice().key, {});

    for (const unsigned body : {RPKIBody::kIp, RPKIBody::kKup}) PInitResProcess(store).processPKIMessage(der, body);
    PKeyRecovResProcess(store).processKRP(der);
    const ByteString& authority = test::TestPki::bob().certificate;
    const auto isAuthority = [&](ByteView cert) { return cert == authority; };
    PRevocationResProcess(store, isAuthority, {authority}).processRP(der);
    PGeneralResProcess general(store);
    if (general.processGENP(der) == 0) general.parseCaEnvInfo();
}

}  // namespace

/// An answer is given the right nonce and MAC, or the authority's signature, where it can take them, so that mutations
/// reach what lies behind both.
extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    RPKIMessage message;
    if (message.fromASN1Object({data, size}, Copy::No) != 0) return 0;
    const test::Identity& authority = test::TestPki::bob();
    // The MAC is tried first, and the signature only if that fails. If both fail, the input is
    // processed as it came.
    const bool resealed = PPKIProtection().genPKIProtection(message, kAuthCode, {}) == 0 ||
                          PPKIProtection().genPKIProtection(message, authority.key, authority.certificate) == 0;
    // The encoding is viewed inside the call because a temporary lives until the full expression
    // ends, which covers process().
    process(resealed ? message.toASN1Object().view() : ByteView(data, size), message.m_header.m_recipNonce.getValue());
    return 0;
}
