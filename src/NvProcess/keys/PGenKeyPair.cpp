/*
 * Produces a key pair in three stages: the engine generates both halves in its own encoding, then
 * each half is wrapped, the private one with an algorithm identifier and optional attributes, the
 * public one with the identifier alone. A table turns the caller's kind into the engine code and
 * OID that steer these stages. For KCDSA the engine's encoding is taken apart, so that the domain
 * parameters go into the algorithm identifier and the bare key into the key field; an RSA key goes
 * in whole. The attribute mask fixed at construction is the only setting carried between calls.
 */
#include "NvProcess/keys/PGenKeyPair.h"

#include "ASN1/ASN1Null.h"
#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/keys/RDSAPrivateKey.h"
#include "ASN1Pkix/keys/RDSAPublicKey.h"
#include "ASN1Pkix/keys/RPrivateKeyInfo.h"
#include "ASN1Pkix/x509/RSubjectPublicKeyInfo.h"
#include "NvCrypto/NvRandom.h"
#include "NvCrypto/NvSign.h"
#include "NvProcess/cert/KeyUsage.h"
#include "NvProcess/keys/KeyAttribute.h"
#include "NvProcess/keys/KeyTypes.h"
#include "Util/Format.h"

namespace Halyard {
namespace {

constexpr int kRandomNumberLength = 20;

struct KeyPairKind {
    int kind;
    int engineCode;
    const char* algorithm;
};

// A kind needs a row here to get past mapAlgorithm. One that has a row but that the engine does
// not generate ends in genKeyPair as 9, not as 2.
constexpr KeyPairKind kKinds[] = {
    {keypair::kRsa1024, alg::kRsa1024, oid::kRsaEncryption},
    {keypair::kRsa2048, alg::kRsa2048, oid::kRsaEncryption},
    {keypair::kRsaReserved1, alg::kRsaReserved1, oid::kRsaEncryption},
    {keypair::kRsaReserved2, alg::kRsaReserved2, oid::kRsaEncryption},
    {keypair::kKcdsa1024, alg::kKcdsa1024Sha1, oid::kKcdsa1},
    {keypair::kKcdsa2048, alg::kKcdsa2048Sha1, oid::kKcdsa1},
    {keypair::kKcdsaGivenDomain, alg::kKcdsaGivenDomain, oid::kKcdsa1},
};

const KeyPairKind* mapAlgorithm(int kind) {
    for (const KeyPairKind& row : kKinds) {
        if (row.kind == kind) return &row;
    }
    return nullptr;
}

}  // namespace

// The outputs are filled one after the other: when this returns 11, `privateKeyInfo` already holds
// the new key while `publicKeyInfo` was not written. Use the two only after a return of 0.
int PGenKeyPair::genKeyPair(int kind, ByteView pqg, ByteString& privateKeyInfo, ByteString& publicKeyInfo) {
    enter();
    if (kind == keypair::kKcdsaGivenDomain && pqg.empty()) return fail(1, "this", "This algorithm need a PQG value.");
    const KeyPairKind* row = mapAlgorithm(kind);
    if (!row) return fail(2, "this", formatText("nAlgo(%d) is unknown algorithm.", kind));

    ByteString privateKey, publicKey;
    if (GenKeyPair(row->engineCode, pqg, privateKey, publicKey) != 0) return fail(9, "this", *this);
    if (PrivateKeyInfo(row->algorithm, privateKey, privateKeyInfo) != 0) return fail(10, "this", *this);
    if (PublicKeyInfo(row->algorithm, publicKey, publicKeyInfo) != 0) return fail(11, "this", *this);
    return 0;
}

// The returned reference is to m_bsResult, which the next call overwrites, so copy the value if it
// has to last longer.
const ByteString& PGenKeyPair::makeKCDSAKeyData(ByteView p, ByteView q, ByteView g) {
    enterGetter();
    ASN1Sequence pqg;
    for (const ByteView magnitude : {p, q, g}) {
        ASN1Integer number;
        // A DER INTEGER is signed, so a magnitude whose top bit is set needs a leading zero octet:
        // 0x80 is written as 00 80, since 80 alone would read as -128.
        number.setUnsignedValue(magnitude);
        pqg.addComponent(number.toASN1Object());
    }
    return m_bsResult = pqg.takeASN1Object();
}

int PGenKeyPair::GenKeyPair(int code, ByteView pqg, ByteString& privateKey, ByteString& publicKey) {
    const MethodScope scope(*this);
    NvSign sign;
    if (sign.GenerateKeyPair(code, privateKey, publicKey, pqg) != 0) return fail(1, "NvSign::GenerateKeyPair", sign);
    return 0;
}

int PGenKeyPair::PrivateKeyInfo(ByteView algorithm, ByteView privateKey, ByteString& der) {
    const MethodScope scope(*this);
    RPrivateKeyInfo info;
    info.setVersion(0);
    info.m_privateKeyAlgorithm.setAlgorithm(algorithm);
    if (isKcdsaKey(algorithm)) {
        RDSAPrivateKey kcdsa;
        if (kcdsa.fromASN1Object(privateKey, Copy::No) != 0) return fail(25, "dsaPrivateKey", kcdsa);
        // getParam and getKey split what the engine returned as one structure.
        // PPrivateKey::mapKcdsaKey does the reverse when the key is used.
        info.m_privateKeyAlgorithm.setParameters(kcdsa.getParam());
        info.setPrivateKey(kcdsa.getKey());
    } else {
        // RSA has no domain parameters, and its algorithm identifier carries an explicit NULL in
        // their place rather than leaving them out.
        info.m_privateKeyAlgorithm.setParameters(ASN1Null().toASN1Object());
        info.setPrivateKey(privateKey);
    }

    if (makeAttributes(info.m_attributes) != 0) return fail(31, "this", *this);
    // The attributes are an optional field, announced by this bit, so a key without attributes is
    // written without the field instead of with an empty set.
    if (info.m_attributes.count() > 0) info.m_ucBitMask |= RPrivateKeyInfo::kHasAttributes;
    der = info.takeASN1Object();
    return 0;
}

int PGenKeyPair::PublicKeyInfo(ByteView algorithm, ByteView publicKey, ByteString& der) {
    const MethodScope scope(*this);
    RSubjectPublicKeyInfo info;
    info.m_algorithm.setAlgorithm(algorithm);
    if (isKcdsaKey(algorithm)) {
        RDSAPublicKey kcdsa;
        if (kcdsa.fromASN1Object(publicKey) != 0) return fail(25, "kcdsaPublicKey", kcdsa);
        info.m_algorithm.setParameters(kcdsa.getParam());
        info.setSubjectPublicKey(kcdsa.getKey());
    } else {
        info.m_algorithm.setParameters(ASN1Null().toASN1Object());
        info.setSubjectPublicKey(publicKey);
    }
    der = info.takeASN1Object();
    return 0;
}

int PGenKeyPair::makeAttributes(RPKCS12Attributes& attributes) {
    const MethodScope scope(*this);
    // A mask of 0x03 gives digitalSignature alone, 0x02 gives keyEncipherment, and 0x05 gives
    // digitalSignature and a random number.
    if (m_ucAttrMask & (kDigitalSignature | kKeyEncipherment)) {
        const u8 usage[] = {keyUsage::firstOctet(m_ucAttrMask & kDigitalSignature ? keyUsage::kDigitalSignature
                                                                                  : keyUsage::kKeyEncipherment)};
        attributes.add(bitStringAttribute(oid::kKeyUsage, usage));
    }
    if (m_ucAttrMask & kRandomNumber) {
        NvRandom generator;
        ByteString random;
        if (generator.GenerateRandom(alg::kRandom, kRandomNumberLength, random) != 0) {
            return fail(6, "randomNum", generator);
        }
        attributes.add(bitStringAttribute(oid::kRandomNum, random));
    }
    return 0;
}

}  // namespace Halyard
