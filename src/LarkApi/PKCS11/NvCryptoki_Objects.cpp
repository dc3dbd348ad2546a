// Finding, reading, creating and destroying objects of any kind.

#include <algorithm>

#include "LarkApi/PKCS11/NvCryptoki.h"
#include "Util/Format.h"

namespace Halyard {

using namespace ck;

namespace {

constexpr CK_ULONG kSearchBatch = 100;
constexpr size_t kMaxLabelSize = 1000;

struct KindInfo {
    CK_ULONG objectClass;
    const char* name;
};

KindInfo infoOf(TokenObjectKind kind) {
    static constexpr KindInfo kKinds[] = {{CKO_DATA, "data"},
                                          {CKO_PRIVATE_KEY, "private key"},
                                          {CKO_PUBLIC_KEY, "public key"},
                                          {CKO_CERTIFICATE, "certificate"}};
    return kKinds[static_cast<size_t>(kind)];
}

}  // namespace

int NvCryptoki::search(AttributeList pattern, const char* name, Extent extent, std::vector<Handle>& found) {
    found.clear();
    if (const int status =
            call(LARK_ERR_TOKEN_FIND_INIT, C_FindObjectsInit, m_hSession, pattern.data(), pattern.size()))
        return status;

    CK_RV result = CKR_OK;
    do {
        Handle batch[kSearchBatch] = {};
        CK_ULONG count = 0;
        result = invoke(C_FindObjects, m_hSession, batch, kSearchBatch, &count);
        if (result == CKR_OK && count > kSearchBatch) result = CKR_BUFFER_TOO_SMALL;
        // A module that starts over at each call would never come to an end.
        if (result != CKR_OK || count == 0 || (!found.empty() && found.front() == batch[0])) break;
        found.insert(found.end(), batch, batch + count);
    } while (extent == Extent::All);

    invoke(C_FindObjectsFinal, m_hSession);
    return check({LARK_ERR_TOKEN_FIND, "%s 객체를 찾는데 실패하였습니다.", name}, C_FindObjects.name, result);
}

int NvCryptoki::findObject(TokenObjectKind kind, ByteView value, Handle& handle) {
    if (const int status = require(C_FindObjectsInit, C_FindObjects, C_GetAttributeValue, C_FindObjectsFinal))
        return status;
    if (kind > TokenObjectKind::Certificate) return fail(LARK_ERR_TOKEN_FIND, "unknown object type.");
    // An empty CKA_ID would match the objects of other applications.
    if (value.empty()) return LARK_OK;

    const auto [objectClass, name] = infoOf(kind);
    const bool byLabel = kind == TokenObjectKind::Data;
    AttributeList pattern{{CKA_CLASS, objectClass}};
    if (!byLabel) pattern.add({{CKA_ID, value}});
    std::vector<Handle> found;
    if (const int status = search(pattern, name, byLabel ? Extent::All : Extent::FirstBatch, found)) return status;

    for (const Handle object : found) {
        ByteString label;
        if (byLabel && (readAttributes(object, name, {{CKA_LABEL, kMaxLabelSize, label}}) != LARK_OK || label != value))
            continue;
        handle = object;
        break;
    }
    return LARK_OK;
}

int NvCryptoki::needObject(TokenObjectKind kind, ByteView value, const char* name, Handle& handle) {
    handle = CK_INVALID_HANDLE;
    if (const int status = findObject(kind, value, handle)) return status;
    return handle != CK_INVALID_HANDLE ? LARK_OK : failMissing(name);
}

int NvCryptoki::failMissing(const char* name) {
    return fail(LARK_ERR_TOKEN_NO_OBJECT, formatText("획득하고자 하는 %s 객체가 토큰에 없습니다.", name));
}

int NvCryptoki::destroyObject(TokenObjectKind kind, ByteView value) {
    if (const int status = require(C_DestroyObject)) return status;
    Handle object = CK_INVALID_HANDLE;
    if (const int status = findObject(kind, value, object)) return status;
    if (object == CK_INVALID_HANDLE) return failMissing(infoOf(kind).name);
    if (kind == TokenObjectKind::Certificate) m_hCertObjects.clear();
    return destroy(object, infoOf(kind).name);
}

int NvCryptoki::destroy(Handle object, const char* name) {
    if (invoke(C_DestroyObject, m_hSession, object) == CKR_OK) return LARK_OK;
    return fail(LARK_ERR_TOKEN_DELETE_OBJECT, formatText("%s 객체를 삭제하는데 실패하였습니다.", name));
}

int NvCryptoki::createObject(AttributeList& attributes, const char* name, Handle& object) {
    return call({LARK_ERR_TOKEN_CREATE_OBJECT, "%s를(을) 저장하는데 실패하였습니다.", name}, C_CreateObject, m_hSession,
                attributes.data(), attributes.size(), &object);
}

int NvCryptoki::storeObject(TokenObjectKind kind, ByteView value, AttributeList& attributes, Provisional* added) {
    const char* name = kind == TokenObjectKind::Data ? "random" : infoOf(kind).name;
    Handle old = CK_INVALID_HANDLE;
    Handle created = CK_INVALID_HANDLE;
    findObject(kind, value, old);  // a failed search does not keep the new object out
    if (const int status = createObject(attributes, name, created)) return status;
    return supersede(old, created, name, added);
}

int NvCryptoki::supersede(Handle old, Handle created, const char* name, Provisional* added) {
    // A module may have written the new object over the old one.
    if (old == created) return LARK_OK;
    if (old == CK_INVALID_HANDLE) {
        if (added) added->add(created);
        return LARK_OK;
    }
    const int status = destroy(old, name);
    if (status != LARK_OK) invoke(C_DestroyObject, m_hSession, created);
    return status;
}

int NvCryptoki::readAttributes(Handle object, const char* name, std::initializer_list<Wanted> wanted) {
    std::vector<ByteString> buffers;
    std::vector<CK_ATTRIBUTE> records;
    for (const Wanted& attribute : wanted) {
        ByteString& buffer = buffers.emplace_back(ByteString::zeros(attribute.capacity));
        records.push_back({attribute.type, buffer.data(), lengthOf(buffer)});
    }
    CK_RV result =
        invoke(C_GetAttributeValue, m_hSession, object, records.data(), static_cast<CK_ULONG>(records.size()));
    for (size_t i = 0; i < records.size(); ++i) {
        if (result == CKR_OK && records[i].ulValueLen > buffers[i].size()) result = CKR_BUFFER_TOO_SMALL;
    }
    if (result != CKR_OK) {
        return setCkrError({LARK_ERR_TOKEN_GET_ATTRIBUTE, "%s 객체 값을 획득하는데 실패하였습니다.", name},
                           C_GetAttributeValue.name, result);
    }
    for (size_t i = 0; i < records.size(); ++i)
        wanted.begin()[i].value = buffers[i].view().first(records[i].ulValueLen);
    return LARK_OK;
}

int NvCryptoki::readKeyType(Handle object, const char* name, CK_ULONG& type) {
    ByteString value;
    if (const int status = readAttributes(object, name, {{CKA_KEY_TYPE, sizeof type, value}})) return status;
    type = 0;
    std::copy(value.begin(), value.end(), reinterpret_cast<u8*>(&type));
    return LARK_OK;
}

int NvCryptoki::updateKeys(Handle privateKey, AttributeList forPrivate, Handle publicKey, AttributeList forPublic) {
    const auto update = [&](Handle key, AttributeList& attributes, const char* name) {
        return call({LARK_ERR_TOKEN_SET_ATTRIBUTE, "%s 객체 값을 변경하는데 실패하였습니다.", name},
                    C_SetAttributeValue, m_hSession, key, attributes.data(), attributes.size());
    };
    if (const int status = update(privateKey, forPrivate, "private key Label")) return status;
    return update(publicKey, forPublic, "public key Label");
}

std::string NvCryptoki::labelOf(TokenKeyUsage usage, const char* object, ByteView keyID) {
    return formatText("%s_%s=%s", usage == TokenKeyUsage::KeyManagement ? "KM" : "SIGN", object, toHex(keyID).c_str());
}

}  // namespace Halyard
