/*
 * Holds the state of a CMP exchange: the current, old and other key pairs, their certificates, and
 * the names, serial numbers and public keys read from them. Private keys are kept encrypted in
 * their slots; setters and generators go through wrap(), getters through unwrap(), both using the
 * key and IV drawn in the constructor. A slot can therefore be read only with that same key and
 * IV. The parse methods refresh the fields derived from a certificate, and setOtherCertCnt() has
 * to come before any call that takes an index.
 */
#include "NvProcess/cmp/PCMPCodeBase.h"

#include "ASN1Pkix/cmp/RPKIBody.h"
#include "NvCrypto/NvEncrypt.h"
#include "NvCrypto/NvRandom.h"
#include "NvProcess/cert/PCertUtil2.h"
#include "NvProcess/keys/PGenKeyPair.h"
#include "Util/Format.h"

namespace Halyard {

namespace {

constexpr CipherCodes kWrapCipher{alg::kSeed};
constexpr char kBadIndex[] = "The index exceed the OtherCertCount.";

}  // namespace

// Pairs a PCertUtil2 getter with the member that receives its result, so that each parse method is
// just a list for parse() to run through.
struct PCMPCodeBase::CertField {
    const ByteString& (PCertUtil2::*get)();
    ByteString& target;
};

PCMPCodeBase::PCMPCodeBase() : ProcessBase("PCMPCodeBase") {
    // A failed draw leaves the key empty, and the cipher then refuses every private key.
    NvRandom random;
    // Both lengths are asked of the cipher, so they have to name the same algorithm as
    // kWrapCipher.
    random.GenerateRandom(alg::kRandom, static_cast<int>(NvEncrypt::keyLength(alg::kSeed)), m_bsWrapKey);
    random.GenerateRandom(alg::kRandom, static_cast<int>(NvEncrypt::blockLength(alg::kSeed)), m_bsWrapIV);
}

int PCMPCodeBase::setSignKeyCert(ByteView privateKeyInfo, ByteView cert) {
    if (const int step = wrap(privateKeyInfo, m_bsSignPriKey, 1)) return step;
    // The current key also becomes the old one. A later setSignKeyPair() or generateSignKeyPair()
    // replaces only the current slot, so this key stays available as the old key during a renewal.
    // Copying the wrapped bytes is enough, as all slots share one wrapping key.
    m_bsOldSignPriKey = m_bsSignPriKey;
    m_bsSignCert = cert;
    // Any parse failure is folded into 2, while 1 means the key could not be wrapped. By then the
    // new key and certificate are already stored.
    return parseSignCert() == 0 ? 0 : fail(2, "this", *this);
}

int PCMPCodeBase::setKmKeyCert(ByteView privateKeyInfo, ByteView cert) {
    if (const int step = wrap(privateKeyInfo, m_bsKmPriKey, 1)) return step;
    m_bsOldKmPriKey = m_bsKmPriKey;
    m_bsKmCert = cert;
    return parseKmCert() == 0 ? 0 : fail(2, "this", *this);
}

// Call this after setSignKeyCert(), which overwrites the old key slot. Parsing the old certificate
// also replaces m_bsSubjectDN and m_bsIssuerDN, so these come from whichever signing certificate
// was parsed last.
int PCMPCodeBase::setOldSignKeyCert(ByteView privateKeyInfo, ByteView cert) {
    if (const int step = wrap(privateKeyInfo, m_bsOldSignPriKey, 1)) return step;
    m_bsOldSignCert = cert;
    return parseOldSignCert() == 0 ? 0 : fail(2, "this", *this);
}

int PCMPCodeBase::setOldKmKeyCert(ByteView privateKeyInfo, ByteView cert) {
    if (const int step = wrap(privateKeyInfo, m_bsOldKmPriKey, 1)) return step;
    m_bsOldKmCert = cert;
    return parseOldKmCert() == 0 ? 0 : fail(2, "this", *this);
}

int PCMPCodeBase::setOldOtherKeyCert(int index, ByteView privateKeyInfo, ByteView cert) {
    enter();
    // The index has to be checked before m_others is subscripted, since operator[] of a vector
    // does no bounds check.
    if (!hasOtherCert(index)) return fail(1, "m_nOtherCertCnt", kBadIndex);
    if (const int step = wrap(privateKeyInfo, m_others[index].wrappedOldKey, 2, "m_nOtherCertCnt")) return step;
    m_others[index].oldCert = cert;
    return 0;
}

int PCMPCodeBase::setSignKeyPair(ByteView privateKeyInfo, ByteView publicKeyInfo) {
    if (const int step = wrap(privateKeyInfo, m_bsSignPriKey, 1)) return step;
    m_bsSignPubKeyInfo = publicKeyInfo;
    return 0;
}

int PCMPCodeBase::setKmKeyPair(ByteView privateKeyInfo, ByteView publicKeyInfo) {
    if (const int step = wrap(privateKeyInfo, m_bsKmPriKey, 2)) return step;
    m_bsKmPubKeyInfo = publicKeyInfo;
    return 0;
}

int PCMPCodeBase::setOtherKeyPair(int index, ByteView privateKeyInfo, ByteView publicKeyInfo) {
    enter();
    if (!hasOtherCert(index)) return fail(1, "m_pOtherPubKeyInfo", kBadIndex);
    if (const int step = wrap(privateKeyInfo, m_others[index].wrappedKey, 2)) return step;
    m_others[index].pubKeyInfo = publicKeyInfo;
    return 0;
}

// Replaces the private key alone; m_bsKmPubKeyInfo and the old KM key stay as they are.
int PCMPCodeBase::setKmKey(ByteView privateKeyInfo) {
    return wrap(privateKeyInfo, m_bsKmPriKey, 1);
}

// m_bsPQG matters only for kKcdsaGivenDomain, and setPQG() has to run before a pair of that kind
// is generated.
int PCMPCodeBase::generateSignKeyPair(int kind) {
    return generate(kind, m_bsPQG, m_bsSignPriKey, m_bsSignPubKeyInfo, 1);
}

// No domain parameters are passed here, so those given to setPQG() do not reach KM keys.
int PCMPCodeBase::generateKmKeyPair(int kind) {
    return generate(kind, {}, m_bsKmPriKey, m_bsKmPubKeyInfo, 1);
}

// Fails with 1 for a bad index, 2 when generation fails and 3 when the new key cannot be wrapped.
int PCMPCodeBase::generateOtherKeyPair(int index, int kind) {
    enter();
    if (!hasOtherCert(index)) return fail(1, "m_pOtherPubKeyInfo", kBadIndex);
    return generate(kind, m_bsPQG, m_others[index].wrappedKey, m_others[index].pubKeyInfo, 2);
}

void PCMPCodeBase::setPQG(ByteView p, ByteView q, ByteView g) {
    m_bsPQG = PGenKeyPair().makeKCDSAKeyData(p, q, g);
}

// The order of the list fixes the step numbers: 1 is a certificate that cannot be read, 2 the
// public key, 3 the serial number, 4 the subject and 5 the issuer. Reordering it changes what
// callers see.
int PCMPCodeBase::parseSignCert() {
    return parse(m_bsSignCert, {{&PCertUtil2::getSubjectPublicKeyInfo, m_bsSignPubKeyInfo},
                                {&PCertUtil2::getRawSerialNo, m_bsSignSerialNo},
                                {&PCertUtil2::getSubjectDN, m_bsSubjectDN},
                                {&PCertUtil2::getIssuerDN, m_bsIssuerDN}});
}

// Subject and issuer names are not taken from the KM certificate, so those of the signing
// certificate remain.
int PCMPCodeBase::parseKmCert() {
    return parse(m_bsKmCert, {{&PCertUtil2::getSubjectPublicKeyInfo, m_bsKmPubKeyInfo},
                              {&PCertUtil2::getRawSerialNo, m_bsKmSerialNo}});
}

int PCMPCodeBase::parseOldSignCert() {
    return parse(m_bsOldSignCert, {{&PCertUtil2::getRawSerialNo, m_bsOldSignSerialNo},
                                   {&PCertUtil2::getSubjectDN, m_bsSubjectDN},
                                   {&PCertUtil2::getIssuerDN, m_bsIssuerDN}});
}

int PCMPCodeBase::parseOldKmCert() {
    enter();
    PCertUtil2 certUtil;
    m_bsOldKmSerialNo = certUtil.getRawSerialNo(m_bsOldKmCert);
    return certUtil.status() == 0 ? 0 : fail(1, "certUtil", certUtil);
}

int PCMPCodeBase::parseCaCert() {
    enter();
    PCertUtil2 certUtil;
    m_bsCaPubKeyInfo = certUtil.getSubjectPublicKeyInfo(m_bsCaCert);
    return certUtil.status() == 0 ? 0 : fail(1, "certUtil", certUtil);
}

int PCMPCodeBase::getSignPrivateKeyInfo(ByteString& privateKeyInfo) {
    return unwrap(m_bsSignPriKey, privateKeyInfo, 1);
}

int PCMPCodeBase::getKmPrivateKeyInfo(ByteString& privateKeyInfo) {
    return unwrap(m_bsKmPriKey, privateKeyInfo, 1);
}

int PCMPCodeBase::getOldSignPrivateKeyInfo(ByteString& privateKeyInfo) {
    return unwrap(m_bsOldSignPriKey, privateKeyInfo, 1);
}

int PCMPCodeBase::getOldKmPrivateKeyInfo(ByteString& privateKeyInfo) {
    return unwrap(m_bsOldKmPriKey, privateKeyInfo, 1);
}

int PCMPCodeBase::getOtherPrivateKeyInfo(int index, ByteString& privateKeyInfo) {
    enter();
    // A bad index is 3 here, since 1 reports a missing or undecryptable key;
    // getOldOtherPriKeyInfo() uses 1 and 2 instead.
    if (!hasOtherCert(index)) return fail(3, "m_pOtherPubKeyInfo", "The index is exceed the OtherCertCount.");
    return unwrap(m_others[index].wrappedKey, privateKeyInfo, 1);
}

int PCMPCodeBase::getOldOtherPriKeyInfo(int index, ByteString& privateKeyInfo) {
    enter();
    if (!hasOtherCert(index)) return fail(1, "m_nOtherCertCnt", kBadIndex);
    return unwrap(m_others[index].wrappedOldKey, privateKeyInfo, 2);
}

int PCMPCodeBase::setOtherCertCnt(int count) {
    enter();
    if (count < 0 || count > kMaxOtherCerts) {
        return fail(1, "nCount", formatText("The OtherCertCount(%d) is out of range.", count));
    }
    // A fresh vector drops every other key and certificate held so far, even when the count is
    // unchanged. A refused count leaves them alone, and 0 is accepted.
    m_others = std::vector<OtherCert>(count);
    return 0;
}

bool PCMPCodeBase::keepsKeys(unsigned bodyType) const {
    // True only for a key update request or response while m_ucKeyUpdate is 0; a nonzero flag or
    // any other body type gives false.
    return !m_ucKeyUpdate && (bodyType == RPKIBody::kKur || bodyType == RPKIBody::kKup);
}

int PCMPCodeBase::wrap(ByteView privateKeyInfo, ByteString& slot, int step, const char* what, Site site) {
    enter(site.function);
    NvEncrypt encrypt;
    // Encrypting into a local first means that a failure leaves the slot's previous key intact.
    ByteString wrapped;
    if (encrypt.EncryptData(kWrapCipher, m_bsWrapKey, m_bsWrapIV, privateKeyInfo, wrapped) != 0) {
        return fail(step, what, encrypt, site);
    }
    slot = std::move(wrapped);
    return 0;
}

int PCMPCodeBase::unwrap(ByteView slot, ByteString& privateKeyInfo, int step, Site site) {
    enter(site.function);
    // Cleared before anything can fail, so that a caller that ignores the result, as
    // protectWithKey() does, goes on with no key when the slot is empty and not with a leftover
    // one.
    privateKeyInfo.clear();
    if (slot.empty()) return fail(step, "decrypt", "The private key does not exist.", site);
    NvEncrypt decrypt;
    const int result = decrypt.DecryptData(kWrapCipher, m_bsWrapKey, m_bsWrapIV, slot, privateKeyInfo);
    return result == 0 ? 0 : fail(step, "decrypt", decrypt, site);
}

int PCMPCodeBase::generate(int kind, ByteView pqg, ByteString& slot, ByteString& publicKeyInfo, int step, Site site) {
    enter(site.function);
    PGenKeyPair generator;
    ByteString privateKey, publicKey;
    if (generator.genKeyPair(kind, kind == keypair::kKcdsaGivenDomain ? pqg : ByteView(), privateKey, publicKey) != 0) {
        return fail(step, "genKeyPair", generator, site);
    }
    // The public key is stored only after the private key has been wrapped, so a failure at either
    // step leaves the earlier pair whole.
    if (const int failed = wrap(privateKey, slot, step + 1, "encrypt", site)) return failed;
    publicKeyInfo = std::move(publicKey);
    return 0;
}

int PCMPCodeBase::parse(ByteView cert, std::initializer_list<CertField> fields, Site site) {
    enter(site.function);
    PCertUtil2 certUtil;
    int step = 1;
    if (certUtil.setCertificate(cert) != 0) return fail(step, "certUtil", certUtil, site);
    for (const CertField& field : fields) {
        // Counts up before each field, so the first field fails with 2. Fields read before a
        // failure keep their new values; the later ones keep their old.
        ++step;
        field.target = (certUtil.*field.get)();
        if (certUtil.status() != 0) return fail(step, "certUtil", certUtil, site);
    }
    return 0;
}

}  // namespace Halyard
