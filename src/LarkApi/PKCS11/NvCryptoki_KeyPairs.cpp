// Key pairs that are generated on the token, or moved onto it.

#include "ASN1Pkix/Oids.h"
#include "LarkApi/PKCS11/NvCryptoki.h"
#include "LarkApi/StatusText.h"
#include "LarkApi/media/ModuleKind.h"
#include "NvCrypto/AlgorithmCodes.h"
#include "NvCrypto/NvHash.h"
#include "NvProcess/cert/PCertUtil.h"
#include "NvProcess/cert/PPublicKeyUtil.h"
#include "NvProcess/keys/PPrivateKey.h"
#include "NvProcess/keys/PPrivateKeyUtil.h"
#include "Util/Format.h"

namespace Halyard {

using namespace ck;

namespace {

constexpr size_t kMaxNumberSize = 1000;

/// The sizes of p and q in bits.
struct KcdsaDomain {
    CK_ULONG primeBits;
    CK_ULONG subprimeBits;
};
constexpr KcdsaDomain kKcdsa1024{1024, 160};
constexpr KcdsaDomain kKcdsa2048{2048, 256};
constexpr u8 kPublicExponent[] = {0x01, 0x00, 0x01};
/// The wrapping key is random and serves once, so the IV need not vary.
constexpr char kWrappingIv[] = "01234567";

bool verifies(TokenKeyUsage usage) {
    return usage != TokenKeyUsage::KeyManagement;
}

bool encrypts(TokenKeyUsage usage) {
    return usage != TokenKeyUsage::Signing;
}

void addPublicUsage(TokenKeyUsage usage, AttributeList& attributes) {
    attributes.add({{CKA_WRAP, encrypts(usage)}, {CKA_ENCRYPT, encrypts(usage)}, {CKA_VERIFY, verifies(usage)}});
}

/// Every private key may sign: a key-management key has to prove its possession.
void addPrivateUsage(TokenKeyUsage usage, AttributeList& attributes) {
    attributes.add({{CKA_UNWRAP, encrypts(usage)}, {CKA_SIGN, true}, {CKA_DECRYPT, encrypts(usage)}});
}

AttributeList importedPrivateKey(CK_ULONG keyType) {
    return {{CKA_CLASS, CKO_PRIVATE_KEY}, {CKA_KEY_TYPE, keyType},  {CKA_TOKEN, true},
            {CKA_PRIVATE, true},          {CKA_EXTRACTABLE, false}, {CKA_SENSITIVE, true}};
}

AttributeList wrappingKey() {
    return {{CKA_CLASS, CKO_SECRET_KEY},
            {CKA_KEY_TYPE, CKK_DES3},
            {CKA_TOKEN, false},
            {CKA_SENSITIVE, true},
            {CKA_PRIVATE, false},
            {CKA_ENCRYPT, true},
            {CKA_DECRYPT, true},
            {CKA_SIGN, false},
            {CKA_VERIFY, false},
            {CKA_WRAP, true},
            {CKA_UNWRAP, true},
            {CKA_DERIVE, true},
            {CKA_LABEL, tokenLabel::kTripleDesKey}};
}

}  // namespace

int NvCryptoki::generateRSAKeyPair(TokenKeyUsage usage, u16 bits, ByteString& keyID) {
    AttributeList forPublic{
        {CKA_CLASS, CKO_PUBLIC_KEY}, {CKA_TOKEN, true}, {CKA_PRIVATE, false}, {CKA_KEY_TYPE, CKK_RSA}};
    AttributeList forPrivate{{CKA_CLASS, CKO_PRIVATE_KEY}};
    if (m_nModuleKind == moduleKind::kShortTemplates) {
        forPrivate.add({{CKA_KEY_TYPE, CKK_RSA}, {CKA_TOKEN, true}, {CKA_PRIVATE, true}});
    } else {
        forPrivate.add({{CKA_TOKEN, true}, {CKA_PRIVATE, true}, {CKA_SENSITIVE, true}, {CKA_KEY_TYPE, CKK_RSA}});
        addPrivateUsage(usage, forPrivate);
        addPublicUsage(usage, forPublic);
    }
    forPublic.add({{CKA_MODULUS_BITS, CK_ULONG{bits}}, {CKA_PUBLIC_EXPONENT, ByteView(kPublicExponent)}});
    return generateKeyPair(usage, CKK_RSA, forPublic, forPrivate, keyID);
}

int NvCryptoki::generateKCDSAKeyPair(TokenKeyUsage usage, u16 bits, ByteString& keyID) {
    if (const int status = require()) return status;
    if (usage != TokenKeyUsage::Signing) return fail(LARK_ERR_TOKEN_BAD_KEY_USAGE);
    const KcdsaDomain domain = bits == kKcdsa1024.primeBits ? kKcdsa1024 : kKcdsa2048;
    const AttributeList forPublic{{CKA_CLASS, CKO_PUBLIC_KEY},
                                  {CKA_TOKEN, true},
                                  {CKA_PRIVATE, false},
                                  {CKA_KEY_TYPE, CKK_VENDOR_KCDSA},
                                  {CKA_VERIFY, true},
                                  {CKA_WRAP, false},
                                  {CKA_ENCRYPT, false},
                                  {CKA_PRIME_BITS, domain.primeBits},
                                  {CKA_SUB_PRIME_BITS, domain.subprimeBits},
                                  {CKA_BASE, domain.primeBits}};
    const AttributeList forPrivate{
        {CKA_CLASS, CKO_PRIVATE_KEY},     {CKA_TOKEN, true}, {CKA_PRIVATE, true}, {CKA_SENSITIVE, true},
        {CKA_KEY_TYPE, CKK_VENDOR_KCDSA}, {CKA_SIGN, true},  {CKA_UNWRAP, false}, {CKA_DECRYPT, false}};
    return generateKeyPair(usage, CKK_VENDOR_KCDSA, forPublic, forPrivate, keyID);
}

int NvCryptoki::generateKeyPair(TokenKeyUsage usage, CK_ULONG keyType, AttributeList forPublic,
                                AttributeList forPrivate, ByteString& keyID) {
    if (const int status = require(C_GenerateKeyPair, C_GetAttributeValue, C_SetAttributeValue)) return status;
    // The final labels hold the key ID, which is not known yet.
    forPublic.add({{CKA_LABEL, "PUBKEY"}});
    forPrivate.add({{CKA_LABEL, "PRIKEY"}});
    CK_MECHANISM mechanism{keyType == CKK_RSA ? CKM_RSA_PKCS_KEY_PAIR_GEN : CKM_VENDOR_KCDSA_KEY_PAIR_GEN};
    Handle publicKey = CK_INVALID_HANDLE;
    Handle privateKey = CK_INVALID_HANDLE;
    if (const int status = call(LARK_ERR_GENERATE_KEY_PAIR, C_GenerateKeyPair, m_hSession, &mechanism, forPublic.data(),
                                forPublic.size(), forPrivate.data(), forPrivate.size(), &publicKey, &privateKey))
        return status;
    Provisional pair(*this);
    pair.add(privateKey);
    pair.add(publicKey);

    ByteString der;
    if (const int status = makePublicKeyInfo(keyType, KeyForm::Bare, publicKey, der)) return status;
    const ByteString id = keyIdOf(der);
    if (const int status =
            updateKeys(privateKey, {{CKA_LABEL, labelOf(usage, tokenLabel::kPrivateKey, id)}, {CKA_ID, id}}, publicKey,
                       {{CKA_LABEL, labelOf(usage, tokenLabel::kPublicKey, id)}, {CKA_ID, id}}))
        return status;
    keyID = id;
    pair.keep();
    return LARK_OK;
}

ByteString NvCryptoki::keyIdOf(ByteView publicKey) {
    ByteString id;
    NvHash().DigestData(alg::kSha1, publicKey, id);
    return id;
}

int NvCryptoki::makePublicKeyInfo(CK_ULONG keyType, KeyForm form, Handle key, ByteString& out) {
    PPublicKeyUtil util;
    if (keyType == CKK_RSA) {
        ByteString n, e;
        if (const int status = readAttributes(
                key, "publicKey", {{CKA_MODULUS, kMaxNumberSize, n}, {CKA_PUBLIC_EXPONENT, kMaxNumberSize, e}}))
            return status;
        util.setRSAAlgorithm();
        util.setRSAPubKey(n, e);
    } else if (keyType == CKK_VENDOR_KCDSA) {
        ByteString p, q, g, y;
        if (const int status = readAttributes(key, "publicKey",
                                              {{CKA_PRIME, kMaxNumberSize, p},
                                               {CKA_SUBPRIME, kMaxNumberSize, q},
                                               {CKA_BASE, kMaxNumberSize, g},
                                               {CKA_VALUE, kMaxNumberSize, y}}))
            return status;
        util.setKCDSAAlgorithm(p, q, g);
        util.setKCDSAPubKey(y);
    } else {
        return fail(LARK_ERR_MAKE_PUBLIC_KEY_INFO,
                    formatText("The keyType(%d) does not supported.", static_cast<int>(keyType)));
    }
    if (form == KeyForm::Info)
        return util.makePublicKeyInfo(out) != 0 ? failCore(LARK_ERR_MAKE_PUBLIC_KEY_INFO, util) : LARK_OK;
    out = util.m_pubKey;
    return LARK_OK;
}

int NvCryptoki::readPublicKeyInfo(ByteView keyID, ByteString& publicKeyInfo) {
    if (const int status = require(C_GetAttributeValue)) return status;
    Handle key = CK_INVALID_HANDLE;
    CK_ULONG keyType = 0;
    if (const int status = findPublicKey(keyID, "publicKey", KeySource::Key, key)) return status;
    if (const int status = readKeyType(key, "keyType", keyType)) return status;
    return makePublicKeyInfo(keyType, KeyForm::Info, key, publicKeyInfo);
}

int NvCryptoki::readImportedCert(ByteView cert, PCertUtil& parsed, std::optional<TokenKeyUsage> asked,
                                 TokenKeyUsage& usage, PPublicKeyUtil& publicKey) {
    if (parsed.parseCertificate(cert) != 0) return failCore(LARK_ERR_BAD_CERT, parsed);
    if (asked) {
        if (const int status = needServes(parsed, *asked)) return status;
        usage = *asked;
    } else if (const int status = needUsage(parsed, usage)) {
        return status;
    }
    parsed.getSubjectPublicKeyAlgorithm(&publicKey.m_algOid, &publicKey.m_algParams);
    if (parsed.status() == 0) publicKey.m_pubKey = parsed.getSubjectPublicKeyAlgorithm();
    return parsed.status() == 0 ? LARK_OK : failCore(LARK_ERR_BAD_CERT, parsed);
}

int NvCryptoki::writeCertAndPriKey(ByteView cert, ByteView privateKeyInfo, std::optional<TokenKeyUsage> asked) {
    PCertUtil parsed;
    TokenKeyUsage usage{};
    PPublicKeyUtil publicKey;
    if (const int status = readImportedCert(cert, parsed, asked, usage, publicKey)) return status;
    m_bsKeyID = keyIdOf(publicKey.m_pubKey);
    // Anyone may make a certificate without the PIN: the key ID is taken by one of the same key only.
    std::vector<Handle> existing;
    if (const int status = findObjects(TokenObjectKind::Certificate, m_bsKeyID, existing)) return status;
    ByteString imported;
    if (const int status = certKeyValue(cert, imported)) return status;
    for (const Handle object : existing) {
        ByteString stored;
        if (certValueOf(object, stored) == LARK_OK && stored == imported) return fail(LARK_ERR_TOKEN_KEY_ID_EXISTS);
    }

    ByteString key(privateKeyInfo);
    ByteString random;
    PPrivateKey splitter;
    const int split = splitter.getRandomNumber(key, random, PPrivateKey::Attribute::Remove);
    if (split != 0 && split != PPrivateKey::kNotExist) return failCore(LARK_ERR_BAD_PRIVATE_KEY, splitter);
    const Owner owner{usage, parsed.getSubject()};
    if (parsed.status() != 0) return failCore(LARK_ERR_BAD_PRIVATE_KEY, parsed);

    // A key that took the place of an older copy is not among these: undoing the import must not cost the token a key.
    Provisional added(*this);
    if (const int status = writeCert(owner, cert, &added)) return status;
    if (const int status = writePubKey(owner, publicKey, added)) return status;
    if (writePriKeyByUnwrap(owner, key, added) != LARK_OK) {
        if (const int status = writePriKey(owner, key, added)) return status;
    }
    if (usage != TokenKeyUsage::KeyManagement && !random.empty()) {
        if (const int status = writeRandomForVID(random)) return status;
    }
    added.keep();
    return LARK_OK;
}

int NvCryptoki::keyTypeOf(ByteView algorithm, CK_ULONG& type) {
    if (algorithm != oid::kRsaEncryption && algorithm != oid::kKcdsa1) return fail(LARK_ERR_UNSUPPORTED_KEY_ALGORITHM);
    type = algorithm == oid::kKcdsa1 ? CKK_VENDOR_KCDSA : CKK_RSA;
    return LARK_OK;
}

int NvCryptoki::parsePrivateKey(ByteView privateKeyInfo, PPrivateKeyUtil& key, CK_ULONG& type) {
    if (key.parsePriKeyInfo(privateKeyInfo) != 0) return failCore(LARK_ERR_BAD_PRIVATE_KEY, key);
    return keyTypeOf(key.m_bsAlgorithm, type);
}

void NvCryptoki::addNames(const Owner& owner, const char* object, AttributeList& attributes) const {
    attributes.add(
        {{CKA_ID, m_bsKeyID}, {CKA_LABEL, labelOf(owner.usage, object, m_bsKeyID)}, {CKA_SUBJECT, owner.subject}});
}

int NvCryptoki::writePubKey(const Owner& owner, PPublicKeyUtil& key, Provisional& added) {
    CK_ULONG keyType = 0;
    if (const int status = keyTypeOf(key.m_algOid, keyType)) return status;
    AttributeList attributes{
        {CKA_CLASS, CKO_PUBLIC_KEY}, {CKA_KEY_TYPE, keyType}, {CKA_TOKEN, true}, {CKA_PRIVATE, false}};
    addPublicUsage(owner.usage, attributes);
    if (keyType == CKK_RSA) {
        ByteString n, e;
        if (key.parseRSAPubKey(key.m_pubKey, n, e) != 0) return failCore(LARK_ERR_BAD_PUBLIC_KEY, key);
        attributes.add({{CKA_MODULUS, n}, {CKA_PUBLIC_EXPONENT, e}});
    } else {
        ByteString p, q, g, y;
        if (key.parseKCDSAParam(key.m_algParams, p, q, g) != 0 || key.parseKCDSAPubKey(key.m_pubKey, y) != 0)
            return failCore(LARK_ERR_BAD_PUBLIC_KEY, key);
        attributes.add({{CKA_PRIME, p}, {CKA_SUBPRIME, q}, {CKA_BASE, g}, {CKA_VALUE, y}});
    }
    addNames(owner, tokenLabel::kPublicKey, attributes);
    return storeObject(TokenObjectKind::PublicKey, m_bsKeyID, attributes, &added);
}

int NvCryptoki::writePriKey(const Owner& owner, ByteView privateKeyInfo, Provisional& added) {
    PPrivateKeyUtil key;
    CK_ULONG keyType = 0;
    if (const int status = parsePrivateKey(privateKeyInfo, key, keyType)) return status;
    AttributeList attributes = importedPrivateKey(keyType);
    addPrivateUsage(owner.usage, attributes);
    if (keyType == CKK_RSA) {
        if (key.parseRSAPriKey(key.m_bsPrivateKey) != 0) return failCore(LARK_ERR_BAD_PUBLIC_KEY, key);
        attributes.add({{CKA_MODULUS, key.getModulus()},
                        {CKA_PUBLIC_EXPONENT, key.getPublicExponent()},
                        {CKA_PRIVATE_EXPONENT, key.getPrivateExponent()},
                        {CKA_PRIME_1, key.getPrime1()},
                        {CKA_PRIME_2, key.getPrime2()},
                        {CKA_EXPONENT_1, key.getExponent1()},
                        {CKA_EXPONENT_2, key.getExponent2()},
                        {CKA_COEFFICIENT, key.getCoefficient()}});
    } else {
        ByteString p, q, g, x;
        if (key.parseKCDSAParam(key.m_bsParameters, p, q, g) != 0) return failCore(LARK_ERR_BAD_PRIVATE_KEY, key);
        if (key.parseKCDSAPriKey(key.m_bsPrivateKey, x) != 0)
            return failCore(LARK_ERR_BAD_PRIVATE_KEY, key, statusText(LARK_ERR_BAD_PUBLIC_KEY));
        attributes.add({{CKA_PRIME, p}, {CKA_SUBPRIME, q}, {CKA_BASE, g}, {CKA_VALUE, x}});
    }
    addNames(owner, tokenLabel::kPrivateKey, attributes);
    return storeObject(TokenObjectKind::PrivateKey, m_bsKeyID, attributes, &added);
}

int NvCryptoki::writePriKeyByUnwrap(const Owner& owner, ByteView privateKeyInfo, Provisional& added) {
    if (const int status = require(C_DestroyObject, C_GenerateKey, C_EncryptInit, C_Encrypt, C_UnwrapKey))
        return status;
    PPrivateKeyUtil key;
    CK_ULONG keyType = 0;
    if (const int status = parsePrivateKey(privateKeyInfo, key, keyType)) return status;
    Handle old = CK_INVALID_HANDLE;
    findObject(TokenObjectKind::PrivateKey, m_bsKeyID, old);

    AttributeList forWrapper = wrappingKey();
    CK_MECHANISM generation{CKM_DES3_KEY_GEN};
    Handle wrapper = CK_INVALID_HANDLE;
    if (const int status = call(LARK_ERR_GENERATE_KEY, C_GenerateKey, m_hSession, &generation, forWrapper.data(),
                                forWrapper.size(), &wrapper))
        return status;
    Provisional temporary(*this);
    temporary.add(wrapper);

    const ByteView iv = kWrappingIv;
    CK_MECHANISM wrapping{CKM_DES3_CBC, iv.data(), lengthOf(iv)};
    ByteString wrapped;
    if (const int status =
            run(kBlockEncrypt, wrapping, wrapper, padded(privateKeyInfo, iv.size(), padding::kPkcs5), wrapped))
        return status;

    AttributeList attributes = importedPrivateKey(keyType);
    attributes.add({{CKA_DECRYPT, encrypts(owner.usage)}, {CKA_SIGN, true}, {CKA_UNWRAP, encrypts(owner.usage)}});
    addNames(owner, tokenLabel::kPrivateKey, attributes);
    Handle created = CK_INVALID_HANDLE;
    if (const int status = call(LARK_ERR_TOKEN_UNWRAP_KEY, C_UnwrapKey, m_hSession, &wrapping, wrapper, wrapped.data(),
                                lengthOf(wrapped), attributes.data(), attributes.size(), &created))
        return status;
    return supersede(old, created, "private key", &added);
}

int NvCryptoki::readSignerPublicKeyInfo(ByteView keyID, Handle privateKey, ByteString& publicKeyInfo) {
    if (const int status = require(C_GetAttributeValue)) return status;
    if (privateKey == CK_INVALID_HANDLE) {
        if (const int status = needObject(TokenObjectKind::PrivateKey, keyID, "private key", privateKey)) return status;
    }
    CK_ULONG keyType = 0;
    if (const int status = readKeyType(privateKey, "private key", keyType)) return status;
    ByteString n;
    ByteString e;
    if (keyType == CKK_RSA &&
        readAttributes(privateKey, "private key",
                       {{CKA_MODULUS, kMaxNumberSize, n}, {CKA_PUBLIC_EXPONENT, kMaxNumberSize, e}}) == LARK_OK) {
        PPublicKeyUtil util;
        util.setRSAAlgorithm();
        util.setRSAPubKey(n, e);
        return util.makePublicKeyInfo(publicKeyInfo) != 0 ? failCore(LARK_ERR_MAKE_PUBLIC_KEY_INFO, util) : LARK_OK;
    }
    ByteString own;
    if (const int status = readAttributes(privateKey, "private key", {{CKA_ID, kMaxKeyIdSize, own}})) return status;
    return readPublicKeyInfo(own, publicKeyInfo);
}

}  // namespace Halyard
