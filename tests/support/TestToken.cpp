#include "support/TestToken.h"

#include <algorithm>
#include <stdexcept>

#include "NvCrypto/NvEncrypt.h"
#include "NvProcess/cert/PPublicKeyUtil.h"
#include "NvProcess/keys/PGenKeyPair.h"
#include "NvProcess/keys/PPrivateKey.h"
#include "NvProcess/keys/PPrivateKeyUtil.h"
#include "NvProcess/keys/PPublicKey.h"

namespace Halyard::test {

using namespace ck;
using Object = TestToken::Object;

namespace {

constexpr CK_RV CKR_SLOT_ID_INVALID = 0x03;
constexpr CK_RV CKR_ATTRIBUTE_TYPE_INVALID = 0x12;
constexpr CK_RV CKR_DATA_INVALID = 0x20;
constexpr CK_RV CKR_OBJECT_HANDLE_INVALID = 0x82;
constexpr CK_RV CKR_OPERATION_ACTIVE = 0x90;
constexpr CK_RV CKR_OPERATION_NOT_INITIALIZED = 0x91;
constexpr CK_RV CKR_SESSION_HANDLE_INVALID = 0xB3;
constexpr CK_RV CKR_SIGNATURE_INVALID = 0xC0;
constexpr CK_RV CKR_USER_NOT_LOGGED_IN = 0x101;
constexpr CK_RV CKR_WRAPPED_KEY_INVALID = 0x110;

ByteView bytesAt(const void* data, CK_ULONG length) {
    return {static_cast<const u8*>(data), length};
}

Object objectOf(const CK_ATTRIBUTE* attributes, CK_ULONG count, Object object = {}) {
    for (CK_ULONG i = 0; i < count; ++i) {
        const CK_ULONG type = attributes[i].type;
        object.attributes[type] = bytesAt(attributes[i].pValue, attributes[i].ulValueLen);
    }
    return object;
}

/// The attributes that hold the numbers of a SubjectPublicKeyInfo.
void setPublicNumbers(Object& key, ByteView publicKeyInfo) {
    PPublicKeyUtil util;
    util.parsePubKeyInfo(publicKeyInfo);
    auto& to = key.attributes;
    if (isKcdsaKey(util.m_algOid)) {
        util.parseKCDSAParam(util.m_algParams, to[CKA_PRIME], to[CKA_SUBPRIME], to[CKA_BASE]);
        util.parseKCDSAPubKey(util.m_pubKey, to[CKA_VALUE]);
    } else {
        util.parseRSAPubKey(util.m_pubKey, to[CKA_MODULUS], to[CKA_PUBLIC_EXPONENT]);
    }
}

/// The key of TestPki that has the object's private number.
ByteString knownPrivateKey(const Object& object) {
    for (const auto identity : {TestPki::alice, TestPki::aliceKm, TestPki::bob, TestPki::rsa1024, TestPki::hangul,
                                TestPki::kcdsa2048, TestPki::kcdsa1024}) {
        const ByteView secret = object.bytes(object.number(CKA_KEY_TYPE) == CKK_RSA ? CKA_PRIVATE_EXPONENT : CKA_VALUE);
        if (!secret.empty() && identity().key.find(secret) >= 0) return identity().key;
    }
    return {};
}

SignatureScheme schemeOf(CK_ULONG kcdsaMechanism) {
    return {kcdsaMechanism == CKM_VENDOR_KCDSA_SHA1 ? alg::kSha1 : alg::kSha256};
}

}  // namespace

ByteView Object::bytes(Number type) const {
    return attributes.contains(type) ? attributes.at(type).view() : ByteView();
}

std::optional<CK_ULONG> Object::number(Number type) const {
    Number value = 0;
    if (bytes(type).size() != sizeof value) return std::nullopt;
    std::memcpy(&value, bytes(type).data(), sizeof value);
    return value;
}

std::optional<bool> Object::flag(Number type) const {
    return bytes(type).size() == 1 ? std::optional(bytes(type)[0] != 0) : std::nullopt;
}

void Object::set(Number type, Number value) {
    attributes[type] = bytesAt(&value, sizeof value);
}

TestToken::TestToken() : ForwardingModule(LARK_TOKEN_MODULE) {
    answerSlots();
    answerSessions();
    answerObjects();
    answerSearches();
    answerKeys();
    answerOperations();
}

CK_ULONG TestToken::add(Object object) {
    objects[m_nextHandle] = std::move(object);
    return m_nextHandle++;
}

Object& TestToken::labelled(std::string_view prefix) {
    for (auto& [handle, object] : objects) {
        if (object.bytes(CKA_LABEL).text().starts_with(prefix)) return object;
    }
    throw std::runtime_error("no object " + std::string(prefix));
}

std::vector<std::string> TestToken::labels() const {
    std::vector<std::string> all;
    for (const auto& [handle, object] : objects) {
        const std::string_view text = object.bytes(CKA_LABEL).text();
        all.emplace_back(text.substr(0, text.find('=')));
    }
    std::sort(all.begin(), all.end());
    return all;
}

CK_RV TestToken::checkSession(Number session) const {
    if (!initialized) return CKR_CRYPTOKI_NOT_INITIALIZED;
    return sessions.contains(session) ? CKR_OK : CKR_SESSION_HANDLE_INVALID;
}

void TestToken::endSessions() {
    sessions.clear();
    user.reset();
    m_search.reset();
    m_operations.clear();
    std::erase_if(objects, [](const auto& entry) { return entry.second.flag(CKA_TOKEN) == false; });
}

void TestToken::answerSlots() {
    on(C_Initialize, [this](CK_C_INITIALIZE_ARGS* arguments) {
        initArgument = arguments ? arguments->pReserved : nullptr;
        return std::exchange(initialized, true) ? CKR_CRYPTOKI_ALREADY_INITIALIZED : CKR_OK;
    });
    on(C_Finalize, [this](void*) {
        endSessions();
        return std::exchange(initialized, false) ? CKR_OK : CKR_CRYPTOKI_NOT_INITIALIZED;
    });
    on(C_GetSlotList, [this](u8, Number* list, Number* count) {
        if (!initialized) return CKR_CRYPTOKI_NOT_INITIALIZED;
        const Number room = std::exchange(*count, static_cast<Number>(slots.size()));
        if (list && room < slots.size()) return CKR_BUFFER_TOO_SMALL;
        if (list) std::copy(slots.begin(), slots.end(), list);
        return CKR_OK;
    });
    on(C_GetTokenInfo, [this](Number slot, CK_TOKEN_INFO* info) {
        if (std::count(slots.begin(), slots.end(), slot) == 0) return CKR_SLOT_ID_INVALID;
        *info = {.ulTotalPublicMemory = 4000,
                 .ulFreePublicMemory = 3000,
                 .ulTotalPrivateMemory = 2000,
                 .ulFreePrivateMemory = ~Number{0}};
        std::copy_n(label.begin(), sizeof info->label, info->label);
        std::copy_n("Test model      ", sizeof info->model, info->model);
        return CKR_OK;
    });
    on(C_InitToken, [this](Number, const u8*, Number, const u8* text) {
        if (!initialized) return CKR_CRYPTOKI_NOT_INITIALIZED;
        label = bytesAt(text, sizeof CK_TOKEN_INFO::label).text();
        objects.clear();
        return CKR_OK;
    });
}

void TestToken::answerSessions() {
    on(C_OpenSession, [this](Number slot, Number, const void*, void (*)(), Number* session) {
        if (!initialized) return CKR_CRYPTOKI_NOT_INITIALIZED;
        if (std::count(slots.begin(), slots.end(), slot) == 0) return CKR_SLOT_ID_INVALID;
        sessions.insert(*session = m_nextHandle++);
        return CKR_OK;
    });
    on(C_CloseSession, [this](Number session) {
        if (const CK_RV result = checkSession(session)) return result;
        sessions.erase(session);
        if (sessions.empty()) endSessions();
        return CKR_OK;
    });
    inSession(C_Login, [this](Number who, const u8* text, Number length) {
        if (user) return CKR_USER_ALREADY_LOGGED_IN;
        if (who == CKU_USER && bytesAt(text, length) != pin) return CKR_PIN_INCORRECT;
        user = who;
        return CKR_OK;
    });
    inSession(C_Logout, [this] { return std::exchange(user, std::nullopt) ? CKR_OK : CKR_USER_NOT_LOGGED_IN; });
    inSession(C_InitPIN, [this](const u8* text, Number length) {
        if (user != CKU_SO) return CKR_USER_NOT_LOGGED_IN;
        pin = bytesAt(text, length).text();
        return CKR_OK;
    });
    inSession(C_SetPIN, [this](const u8* old, Number oldLength, const u8* text, Number length) {
        if (bytesAt(old, oldLength) != pin) return CKR_PIN_INCORRECT;
        pin = bytesAt(text, length).text();
        return CKR_OK;
    });
}

void TestToken::answerObjects() {
    inSession(C_CreateObject, [this](CK_ATTRIBUTE* attributes, Number count, Number* handle) {
        Object object = objectOf(attributes, count);
        if (object.flag(CKA_PRIVATE) == true && user != CKU_USER) return CKR_USER_NOT_LOGGED_IN;
        if (object.number(CKA_CLASS) == CKO_PRIVATE_KEY) object.privateKeyInfo = knownPrivateKey(object);
        *handle = add(object);
        return CKR_OK;
    });
    inSession(C_DestroyObject,
              [this](Number handle) { return objects.erase(handle) ? CKR_OK : CKR_OBJECT_HANDLE_INVALID; });
    inSession(C_SetAttributeValue, [this](Number handle, CK_ATTRIBUTE* attributes, Number count) {
        if (!objects.contains(handle)) return CKR_OBJECT_HANDLE_INVALID;
        objects[handle] = objectOf(attributes, count, objects[handle]);
        return CKR_OK;
    });
    inSession(C_GetAttributeValue, [this](Number handle, CK_ATTRIBUTE* attributes, Number count) {
        if (!objects.contains(handle)) return CKR_OBJECT_HANDLE_INVALID;
        for (CK_ATTRIBUTE* wanted = attributes; wanted != attributes + count; ++wanted) {
            const Number type = wanted->type;
            if (!objects[handle].attributes.contains(type)) return CKR_ATTRIBUTE_TYPE_INVALID;
            const ByteView value = objects[handle].bytes(type);
            if (!wanted->pValue) {
                wanted->ulValueLen = static_cast<Number>(value.size());
                continue;
            }
            if (value.size() > wanted->ulValueLen) return CKR_BUFFER_TOO_SMALL;
            std::copy(value.begin(), value.end(), static_cast<u8*>(wanted->pValue));
            wanted->ulValueLen = static_cast<Number>(value.size());
        }
        return CKR_OK;
    });
}

void TestToken::answerSearches() {
    inSession(C_FindObjectsInit, [this](CK_ATTRIBUTE* attributes, Number count) {
        if (m_search) return CKR_OPERATION_ACTIVE;
        const auto pattern = objectOf(attributes, count).attributes;
        m_search.emplace();
        for (const auto& [handle, object] : objects) {
            const auto matches = [&of = object](const auto& wanted) { return of.bytes(wanted.first) == wanted.second; };
            const bool visible = user == CKU_USER || object.flag(CKA_PRIVATE) != true;
            if (visible && std::all_of(pattern.begin(), pattern.end(), matches)) m_search->push_back(handle);
        }
        return CKR_OK;
    });
    inSession(C_FindObjects, [this](Number* handles, Number room, Number* count) {
        if (!m_search) return CKR_OPERATION_NOT_INITIALIZED;
        *count = std::min(room, static_cast<Number>(m_search->size()));
        std::copy_n(m_search->begin(), *count, handles);
        m_search->erase(m_search->begin(), m_search->begin() + static_cast<int>(*count));
        return CKR_OK;
    });
    inSession(C_FindObjectsFinal,
              [this] { return std::exchange(m_search, std::nullopt) ? CKR_OK : CKR_OPERATION_NOT_INITIALIZED; });
}

void TestToken::answerKeys() {
    inSession(C_GenerateKey, [this](CK_MECHANISM*, CK_ATTRIBUTE* attributes, Number count, Number* handle) {
        Object key = objectOf(attributes, count);
        key.attributes[CKA_VALUE] = noise(NvEncrypt::keyLength(alg::kTripleDes));
        *handle = add(key);
        return CKR_OK;
    });
    inSession(C_GenerateKeyPair, [this](CK_MECHANISM* mechanism, CK_ATTRIBUTE* forPublic, Number publicCount,
                                        CK_ATTRIBUTE* forPrivate, Number privateCount, Number* first, Number* second) {
        if (user != CKU_USER) return CKR_USER_NOT_LOGGED_IN;
        Object publicKey = objectOf(forPublic, publicCount);
        Object privateKey = objectOf(forPrivate, privateCount);
        int kind = publicKey.number(CKA_MODULUS_BITS) == 1024u ? keypair::kRsa1024 : keypair::kRsa2048;
        PPublicKeyUtil domain;
        if (mechanism->mechanism == CKM_VENDOR_KCDSA_KEY_PAIR_GEN) {
            kind = keypair::kKcdsaGivenDomain;
            const bool small = publicKey.number(CKA_PRIME_BITS) == 1024u;
            domain.parsePubKeyInfo((small ? TestPki::kcdsa1024() : TestPki::kcdsa2048()).publicKey());
        }
        ByteString info;
        if (PGenKeyPair().genKeyPair(kind, domain.m_algParams, privateKey.privateKeyInfo, info) != 0)
            return CKR_GENERAL_ERROR;
        setPublicNumbers(publicKey, info);
        // An RSA private key shows its public numbers, as PKCS #11 has it.
        if (kind != keypair::kKcdsaGivenDomain) {
            for (const Number type : {CKA_MODULUS, CKA_PUBLIC_EXPONENT})
                privateKey.attributes[type] = publicKey.attributes[type];
        }
        *first = add(publicKey);
        *second = add(privateKey);
        return CKR_OK;
    });
    inSession(C_UnwrapKey, [this](CK_MECHANISM* mechanism, Number wrapper, const u8* wrapped, Number length,
                                  CK_ATTRIBUTE* attributes, Number count, Number* handle) {
        if (user != CKU_USER) return CKR_USER_NOT_LOGGED_IN;
        Object key = objectOf(attributes, count);
        if (NvEncrypt().DecryptData({alg::kTripleDes}, objects.at(wrapper).bytes(CKA_VALUE),
                                    bytesAt(mechanism->pParameter, mechanism->ulParameterLen), bytesAt(wrapped, length),
                                    key.privateKeyInfo) != 0 ||
            PPrivateKeyUtil().parsePriKeyInfo(key.privateKeyInfo) != 0)
            return CKR_WRAPPED_KEY_INVALID;
        // An RSA private key shows its public numbers, as PKCS #11 has it, however it came.
        PPrivateKeyUtil unwrapped;
        if (key.number(CKA_KEY_TYPE) == CKK_RSA && unwrapped.parsePriKeyInfo(key.privateKeyInfo) == 0 &&
            unwrapped.parseRSAPriKey(unwrapped.m_bsPrivateKey) == 0) {
            key.attributes[CKA_MODULUS] = ByteString(unwrapped.getModulus());
            key.attributes[CKA_PUBLIC_EXPONENT] = ByteString(unwrapped.getPublicExponent());
        }
        *handle = add(key);
        return CKR_OK;
    });
}

CK_RV TestToken::start(const char* function, const CK_MECHANISM& mechanism, Number key) {
    if (m_operations.contains(function)) return CKR_OPERATION_ACTIVE;
    if (!objects.contains(key)) return CKR_OBJECT_HANDLE_INVALID;
    m_operations[function] = {mechanism.mechanism, ByteString(bytesAt(mechanism.pParameter, mechanism.ulParameterLen)),
                              objects[key]};
    return CKR_OK;
}

void TestToken::answerOperations() {
    inSession(C_EncryptInit, [this](CK_MECHANISM* how, Number key) { return start(C_Encrypt.name, *how, key); });
    inSession(C_DecryptInit, [this](CK_MECHANISM* how, Number key) { return start(C_Decrypt.name, *how, key); });
    inSession(C_VerifyInit, [this](CK_MECHANISM* how, Number key) { return start(C_Verify.name, *how, key); });
    inSession(Function<Number, CK_MECHANISM*, Word>{C_SignInit.name}, [this](CK_MECHANISM* how, Word key) {
        if (how->ulParameterLen == 0) return start(C_Sign.name, *how, argument<Number>(key));
        m_operations.erase(C_Sign.name);
        splitParameter = bytesAt(how->pParameter, how->ulParameterLen);
        return start(C_Sign.name, *how, *argument<Number*>(key) = keyWithId(CKO_PRIVATE_KEY, chosenKeyId));
    });

    for (const OnePartFunction function : {C_Encrypt, C_Decrypt, C_Sign}) {
        inSession(function, [this, name = std::string(function.name)](const u8* in, Number size, u8* out,
                                                                      Number* room) {
            auto operation = m_operations.extract(name);
            if (!operation) return CKR_OPERATION_NOT_INITIALIZED;
            ByteString result;
            if (!(name == C_Sign.name ? sign(operation.mapped(), bytesAt(in, size), result)
                                      : crypt(name == C_Encrypt.name, operation.mapped(), bytesAt(in, size), result)))
                return name == C_Decrypt.name ? CKR_ENCRYPTED_DATA_INVALID : CKR_DATA_INVALID;
            if (std::exchange(*room, static_cast<Number>(result.size())) < result.size()) {
                m_operations.insert(std::move(operation));
                return CKR_BUFFER_TOO_SMALL;
            }
            std::copy(result.begin(), result.end(), out);
            return CKR_OK;
        });
    }
    inSession(C_Verify, [this](const u8* data, Number size, const u8* signature, Number length) {
        const auto operation = m_operations.extract(C_Verify.name);
        if (!operation) return CKR_OPERATION_NOT_INITIALIZED;
        return verify(operation.mapped(), bytesAt(data, size), bytesAt(signature, length)) ? CKR_OK
                                                                                           : CKR_SIGNATURE_INVALID;
    });
}

CK_ULONG TestToken::keyWithId(Number objectClass, ByteView id) const {
    for (const auto& [handle, object] : objects) {
        if (object.number(CKA_CLASS) == objectClass && object.bytes(CKA_ID) == id) return handle;
    }
    return CK_INVALID_HANDLE;
}

ByteString TestToken::publicKeyInfo(ByteView id) const {
    const Number handle = keyWithId(CKO_PUBLIC_KEY, id);
    if (handle == CK_INVALID_HANDLE) return {};
    const Object& key = objects.at(handle);
    PPublicKeyUtil util;
    if (key.number(CKA_KEY_TYPE) == CKK_RSA) {
        util.setRSAAlgorithm();
        util.setRSAPubKey(key.bytes(CKA_MODULUS), key.bytes(CKA_PUBLIC_EXPONENT));
    } else {
        util.setKCDSAAlgorithm(key.bytes(CKA_PRIME), key.bytes(CKA_SUBPRIME), key.bytes(CKA_BASE));
        util.setKCDSAPubKey(key.bytes(CKA_VALUE));
    }
    ByteString info;
    util.makePublicKeyInfo(info);
    return info;
}

bool TestToken::sign(const Operation& operation, ByteView input, ByteString& output) const {
    const Object& key = operation.key;
    if (user != CKU_USER) return false;
    if (operation.mechanism == CKM_RSA_PKCS) return PPrivateKey().encrypt(key.privateKeyInfo, input, output) == 0;
    return PPrivateKey().genSignature(key.privateKeyInfo, schemeOf(operation.mechanism), input, output,
                                      PublicKeySource::publicKeyInfo(publicKeyInfo(key.bytes(CKA_ID)))) == 0;
}

bool TestToken::verify(const Operation& operation, ByteView input, ByteView signature) const {
    const ByteString key = publicKeyInfo(operation.key.bytes(CKA_ID));
    if (operation.mechanism != CKM_RSA_PKCS)
        return PPublicKey().verifySignature(key, input, signature, schemeOf(operation.mechanism)) == 0;
    ByteString block;
    return PPublicKey().decrypt(key, signature, block) == 0 && block == input;
}

bool TestToken::crypt(bool encrypt, const Operation& operation, ByteView input, ByteString& output) const {
    const Object& key = operation.key;
    if (operation.mechanism == CKM_RSA_PKCS) {
        return (encrypt ? PPublicKey().encrypt(publicKeyInfo(key.bytes(CKA_ID)), input, output)
                        : PPrivateKey().decrypt(key.privateKeyInfo, input, output)) == 0;
    }
    const std::map<std::pair<Number, Number>, int> ciphers{{{CKM_DES3_CBC, CKK_DES3}, alg::kTripleDes},
                                                           {{CKM_VENDOR_SEED_CBC, CKK_VENDOR_SEED}, alg::kSeed},
                                                           {{CKM_ARIA_CBC, CKK_ARIA}, alg::kAria128}};
    const CipherCodes codes{ciphers.at({operation.mechanism, key.number(CKA_KEY_TYPE).value()}), mode::kCbc,
                            padding::kNone};
    const auto way = encrypt ? &NvEncrypt::EncryptData : &NvEncrypt::DecryptData;
    return (NvEncrypt().*way)(codes, key.bytes(CKA_VALUE), operation.parameter, input, output) == 0;
}

}  // namespace Halyard::test
