// The certificates on a token, and the identity randoms beside them.

#include <algorithm>

#include "ASN1Pkix/Oids.h"
#include "LarkApi/PKCS11/NvCryptoki.h"
#include "NvProcess/cert/KeyUsage.h"
#include "NvProcess/cert/PCertUtil.h"
#include "Util/Format.h"

namespace Halyard {

using namespace ck;

namespace {

/// The room that a value is first read into; a longer one is read in a buffer of its own length, up to kMaxValueSize.
constexpr size_t kValueBuffer = 10000;
constexpr size_t kMaxValueSize = 1 << 20;
constexpr size_t kCountedCerts = 100;

/// Whether `der` is one DER element and nothing more (X.690, 8.1): a token that overstates the length of a value gives
/// the certificate with bytes after it.
bool isOneElement(ByteView der) {
    if (der.size() < 2) return false;
    size_t header = 2;
    size_t length = der[1];
    if (length & 0x80) {
        const size_t octets = length & 0x7F;
        if (octets == 0 || octets > 4 || der.size() < 2 + octets) return false;
        length = 0;
        for (size_t i = 0; i < octets; ++i) length = length << 8 | der[2 + i];
        header += octets;
    }
    return length == der.size() - header;
}

/// Empty for an empty key ID, so that it too matches nothing.
ByteString randomLabel(ByteView keyID) {
    return keyID.empty() ? ByteString() : ByteString::concat({"R4VID=", toHex(keyID)});
}

}  // namespace

int NvCryptoki::getCertCount(u32& count) {
    if (const int status = require(C_FindObjectsInit, C_FindObjects, C_FindObjectsFinal, C_GetAttributeValue))
        return status;
    const int status = search({{CKA_CLASS, CKO_CERTIFICATE}, {CKA_CERTIFICATE_TYPE, CKC_X_509}}, "certificate",
                              kCountedCerts, m_hCertObjects);
    count = static_cast<u32>(m_hCertObjects.size());
    return status;
}

int NvCryptoki::getCertInfo(int index, CertInfo& info) {
    if (const int status = require(C_GetAttributeValue)) return status;
    auto count = static_cast<u32>(m_hCertObjects.size());
    if (count == 0) {
        if (const int status = getCertCount(count)) return status;
        if (count == 0) return fail(LARK_ERR_TOKEN_FIND, "No stored certificate object on token.");
    }
    if (static_cast<u32>(index) >= count) {
        return fail(LARK_ERR_INDEX_OUT_OF_RANGE,
                    formatText("The index(%d) is large or equal than certificate count(%u).", index, count));
    }

    ByteString der;
    if (const int status =
            readAttributes(m_hCertObjects[index], "certificate & keyID",
                           {{CKA_VALUE, kValueBuffer, der, kMaxValueSize}, {CKA_ID, kMaxKeyIdSize, info.keyID}}))
        return status;
    PCertUtil cert;
    if (cert.parseCertificate(der) != 0) return failCore(LARK_ERR_BAD_CERT, cert);
    std::optional<TokenKeyUsage> usage;
    if (const int status = readUsage(cert, usage)) return status;
    info.forKeyManagement = usage == TokenKeyUsage::KeyManagement;
    info.subjectDN = cert.getSubjectDN();
    return cert.status() != 0 ? failCore(LARK_ERR_BAD_CERT, cert) : LARK_OK;
}

int NvCryptoki::readUsage(PCertUtil& cert, std::optional<TokenKeyUsage>& usage) {
    const std::optional<KeyUsage> read = cert.getKeyUsage();
    if (!read) return failCore(LARK_ERR_BAD_CERT, cert);
    if (!read->isPresent()) {
        usage = TokenKeyUsage::Both;
    } else if (read->hasAny(keyUsage::kDigitalSignature | keyUsage::kNonRepudiation)) {
        usage = TokenKeyUsage::Signing;
    } else if (read->hasAny(keyUsage::kKeyEncipherment)) {
        usage = TokenKeyUsage::KeyManagement;
    }
    return LARK_OK;
}

bool NvCryptoki::serves(PCertUtil& cert, TokenKeyUsage usage) {
    // One of two instances would be checked here and the other by whoever validates it (RFC 5280, 4.2).
    const auto isKeyUsage = [](const PCertUtil::Extension& extension) {
        return extension.oid.text() == std::string_view(oid::kKeyUsage);
    };
    if (std::ranges::count_if(cert.extensions(), isKeyUsage) > 1) return false;
    const std::optional<KeyUsage> read = cert.getKeyUsage();
    if (!read) return false;
    if (!read->isPresent()) return true;
    const bool signs = read->hasAny(keyUsage::kDigitalSignature | keyUsage::kNonRepudiation);
    const bool enciphers = read->hasAny(keyUsage::kKeyEncipherment);
    switch (usage) {
        case TokenKeyUsage::Signing: return signs;
        case TokenKeyUsage::KeyManagement: return enciphers;
        case TokenKeyUsage::Both: return signs && enciphers;
    }
    return false;
}

int NvCryptoki::needServes(PCertUtil& cert, TokenKeyUsage usage) {
    if (serves(cert, usage)) return LARK_OK;
    return fail(LARK_ERR_BAD_CERT, usage == TokenKeyUsage::KeyManagement
                                       ? "This certificate is not for the encryption of keys."
                                       : "This certificate is not for the signing.");
}

int NvCryptoki::probeRoom(ByteView cert, ByteView random) {
    if (const int status = require(C_DestroyObject, C_CreateObject)) return status;
    constexpr char kProbeLabel[] = "ROOM_PROBE";
    PCertUtil parsed;
    if (parsed.parseCertificate(cert) != 0) return failCore(LARK_ERR_BAD_CERT, parsed);
    const ByteString subject = parsed.getSubject();
    if (parsed.status() != 0) return failCore(LARK_ERR_BAD_CERT, parsed);
    AttributeList certificate{
        {CKA_CLASS, CKO_CERTIFICATE}, {CKA_CERTIFICATE_TYPE, CKC_X_509}, {CKA_TOKEN, true}, {CKA_VALUE, cert},
        {CKA_SUBJECT, subject},       {CKA_LABEL, kProbeLabel}};
    AttributeList data{{CKA_CLASS, CKO_DATA},           {CKA_TOKEN, true},   {CKA_PRIVATE, true},
                       {CKA_APPLICATION, kApplication}, {CKA_VALUE, random}, {CKA_LABEL, kProbeLabel}};
    // Both at once, as a write holds the new object beside the one that it replaces.
    std::vector<Handle> probes;
    int status = LARK_OK;
    for (AttributeList* attributes : {&certificate, &data}) {
        if (attributes == &data && random.empty()) break;
        Handle created = CK_INVALID_HANDLE;
        status = createObject(*attributes, attributes == &data ? "random" : "certificate", created);
        if (status != LARK_OK) break;
        probes.push_back(created);
    }
    for (const Handle probe : probes) {
        const int destroyed = destroy(probe, "probe");
        if (status == LARK_OK) status = destroyed;
    }
    return status;
}

int NvCryptoki::needUsage(PCertUtil& cert, TokenKeyUsage& usage) {
    std::optional<TokenKeyUsage> found;
    if (const int status = readUsage(cert, found)) return status;
    if (!found) return fail(LARK_ERR_BAD_CERT, "This certificate is not for the signing or the encryption.");
    usage = *found;
    return LARK_OK;
}

int NvCryptoki::readValue(TokenObjectKind kind, ByteView value, const char* name, ByteString& out) {
    if (const int status = require(C_GetAttributeValue)) return status;
    Handle object = CK_INVALID_HANDLE;
    if (const int status = needObject(kind, value, name, object)) return status;
    return readAttributes(object, name, {{CKA_VALUE, kValueBuffer, out, kMaxValueSize}});
}

int NvCryptoki::readCert(ByteView keyID, ByteString& cert) {
    ByteString der;
    if (const int status = readValue(TokenObjectKind::Certificate, keyID, "certificate", der)) return status;
    if (!isOneElement(der))
        return fail(LARK_ERR_TOKEN_GET_ATTRIBUTE, "certificate 객체 값을 획득하는데 실패하였습니다.");
    // Anyone may create, and delete, a certificate without the PIN: where the session sees the key ID's private key,
    // a certificate of another key is not the key ID's. That key is the private key's own numbers (RSA), or those of
    // the public key that the token proves to be its pair (KCDSA). Without the login no private key shows, and the
    // certificate is given as the token holds it.
    std::vector<Handle> privateKeys;
    if (const int status = findObjects(TokenObjectKind::PrivateKey, keyID, privateKeys)) return status;
    if (privateKeys.size() > 1)
        return fail(LARK_ERR_TOKEN_FIND, "같은 식별자의 private key 객체가 토큰에 둘 이상 있습니다.");
    if (!privateKeys.empty()) {
        ByteString own;
        ByteString certified;
        Handle publicKey = CK_INVALID_HANDLE;
        if (keyValueOf(privateKeys.front(), own) != LARK_OK &&
            (findPublicKey(keyID, "certificate", KeySource::Key, publicKey) != LARK_OK ||
             keyValueOf(publicKey, own) != LARK_OK))
            return failMissing("certificate");
        if (certKeyValue(der, certified) != LARK_OK || certified != own) return failMissing("certificate");
    }
    cert = std::move(der);
    return LARK_OK;
}

int NvCryptoki::readRandomForVID(ByteView keyID, ByteString& random) {
    // The random is stored as a private object, which no one makes without the PIN: a public one is not it.
    return readValue(TokenObjectKind::PrivateData, randomLabel(keyID), "random", random);
}

int NvCryptoki::writeCert(const Owner& owner, ByteView cert, Provisional* added) {
    if (const int status = require(C_DestroyObject, C_CreateObject)) return status;
    AttributeList attributes{{CKA_CLASS, CKO_CERTIFICATE},
                             {CKA_CERTIFICATE_TYPE, CKC_X_509},
                             {CKA_TOKEN, true},
                             {CKA_VALUE, cert},
                             {CKA_ID, m_bsKeyID},
                             {CKA_SUBJECT, owner.subject},
                             {CKA_LABEL, labelOf(owner.usage, tokenLabel::kCert, m_bsKeyID)}};
    m_hCertObjects.clear();
    return storeObject(TokenObjectKind::Certificate, m_bsKeyID, attributes, added);
}

int NvCryptoki::writeCertForKeyPair(ByteView keyID, TokenKeyUsage usage, ByteView cert) {
    PCertUtil parsed;
    if (parsed.parseCertificate(cert) != 0) return failCore(LARK_ERR_BAD_CERT, parsed);
    const ByteString subject = parsed.getSubject();
    if (parsed.status() != 0) return failCore(LARK_ERR_BAD_CERT, parsed);
    m_bsKeyID = keyID;
    if (const int status = require(C_SetAttributeValue)) return status;
    if (const int status = needServes(parsed, usage)) return status;

    Handle privateKey = CK_INVALID_HANDLE;
    Handle publicKey = CK_INVALID_HANDLE;
    if (const int status = needObject(TokenObjectKind::PrivateKey, m_bsKeyID, "privateKey", privateKey)) return status;
    if (const int status = findPublicKey(m_bsKeyID, "publicKey", KeySource::Key, publicKey)) return status;
    const AttributeList forPrivate{{CKA_SUBJECT, subject}, {CKA_SIGN, true}, {CKA_DECRYPT, true}, {CKA_UNWRAP, true}};
    const AttributeList forPublic{{CKA_SUBJECT, subject}, {CKA_VERIFY, true}, {CKA_ENCRYPT, true}, {CKA_WRAP, true}};
    if (const int status = updateKeys(privateKey, forPrivate, publicKey, forPublic)) return status;
    return writeCert({usage, subject}, cert, nullptr);
}

int NvCryptoki::writeRandomForVID(ByteView random) {
    if (const int status = require(C_DestroyObject, C_CreateObject)) return status;
    if (m_bsKeyID.empty()) return fail(LARK_ERR_VID_RANDOM_WRITE, "set CKA_ID.");
    const ByteString label = randomLabel(m_bsKeyID);
    AttributeList attributes{
        {CKA_CLASS, CKO_DATA},           {CKA_TOKEN, true},   {CKA_PRIVATE, true}, {CKA_MODIFIABLE, false},
        {CKA_APPLICATION, kApplication}, {CKA_VALUE, random}, {CKA_LABEL, label}};
    // The random that it takes the place of is the private one: a public object of that label that anyone may have
    // made is no random of the holder's, and would leave the old one beside the new.
    return storeObject(TokenObjectKind::PrivateData, label, attributes, nullptr);
}

int NvCryptoki::deleteRandomForVID(ByteView keyID) {
    const int status = destroyObject(TokenObjectKind::Data, randomLabel(keyID));
    return status == LARK_ERR_TOKEN_NO_OBJECT ? LARK_OK : status;
}

int NvCryptoki::deleteCertAndKeys(ByteView keyID) {
    using enum TokenObjectKind;
    const ByteString label = randomLabel(keyID);
    for (const TokenObjectKind kind : {PrivateKey, PublicKey, Certificate, Data}) {
        const int status = destroyObject(kind, kind == Data ? label.view() : keyID);
        if (status != LARK_OK && status != LARK_ERR_TOKEN_NO_OBJECT) return status;
    }
    m_hCertObjects.clear();
    return LARK_OK;
}

}  // namespace Halyard
