// Finding, reading, creating and destroying objects of any kind.

#include <algorithm>
#include <iterator>
#include <set>

#include "LarkApi/PKCS11/NvCryptoki.h"
#include "Util/Format.h"

namespace Halyard {

using namespace ck;

namespace {

/// The handles that one call reads; also the most that a search by label, or a count, reads (the data objects of
/// other applications and the certificates beyond are not looked at).
constexpr CK_ULONG kSearchBatch = 100;
/// The most that a search by key ID reads: enough for a token that ignores the key ID of the template.
constexpr size_t kMaxFound = 1000;

struct KindInfo {
    CK_ULONG objectClass;
    const char* name;
};

KindInfo infoOf(TokenObjectKind kind) {
    static constexpr KindInfo kKinds[] = {{CKO_DATA, "data"},
                                          {CKO_PRIVATE_KEY, "private key"},
                                          {CKO_PUBLIC_KEY, "public key"},
                                          {CKO_CERTIFICATE, "certificate"},
                                          {CKO_DATA, "data"}};
    return kKinds[static_cast<size_t>(kind)];
}

}  // namespace

int NvCryptoki::search(AttributeList pattern, const char* name, size_t limit, std::vector<Handle>& found) {
    found.clear();
    std::vector<Handle> candidates;
    if (const int status = collect(pattern, name, limit, candidates)) return status;
    // A module may ignore an attribute of the template, as some do CKA_ID: each object has to show them all itself.
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(found),
                 [&](Handle object) { return confirms(object, pattern); });
    return LARK_OK;
}

int NvCryptoki::collect(AttributeList& pattern, const char* name, size_t limit, std::vector<Handle>& candidates) {
    if (const int status =
            call(LARK_ERR_TOKEN_FIND_INIT, C_FindObjectsInit, m_hSession, pattern.data(), pattern.size()))
        return status;
    // Every way out ends the search, which would otherwise keep every later one from the session.
    struct Ending {
        NvCryptoki& token;
        ~Ending() { token.invoke(C_FindObjectsFinal, token.m_hSession); }
    } ending{*this};

    std::set<Handle> seen;
    CK_RV result = CKR_OK;
    // A module that keeps answering, or starts over at each call, is cut off at the limit.
    while (seen.size() < limit) {
        const auto room = static_cast<CK_ULONG>(std::min<size_t>(kSearchBatch, limit - seen.size()));
        Handle batch[kSearchBatch] = {};
        CK_ULONG count = 0;
        result = invoke(C_FindObjects, m_hSession, batch, room, &count);
        if (result == CKR_OK && count > room) result = CKR_BUFFER_TOO_SMALL;
        if (result != CKR_OK || count == 0) break;
        const size_t before = seen.size();
        for (const Handle object : std::span(batch, count)) {
            if (seen.insert(object).second) candidates.push_back(object);
        }
        if (seen.size() == before) break;
    }
    return check({LARK_ERR_TOKEN_FIND, "%s 객체를 찾는데 실패하였습니다.", name}, C_FindObjects.name, result);
}

bool NvCryptoki::confirms(Handle object, const AttributeList& pattern) {
    // One byte more than each value asked for, so that a longer value shows as one.
    std::vector<ByteString> buffers;
    std::vector<CK_ATTRIBUTE> records;
    for (const auto& [type, value] : pattern.attributes()) {
        ByteString& buffer = buffers.emplace_back(ByteString::zeros(value.size() + 1));
        records.push_back({type, buffer.data(), lengthOf(buffer)});
    }
    if (invoke(C_GetAttributeValue, m_hSession, object, records.data(), static_cast<CK_ULONG>(records.size())) !=
        CKR_OK)
        return false;
    for (size_t i = 0; i < records.size(); ++i) {
        const ByteView asked = pattern.attributes()[i].value;
        if (records[i].ulValueLen != asked.size() || buffers[i].view().first(asked.size()) != asked) return false;
    }
    return true;
}

int NvCryptoki::findObjects(TokenObjectKind kind, ByteView value, std::vector<Handle>& found) {
    found.clear();
    if (const int status = require(C_FindObjectsInit, C_FindObjects, C_GetAttributeValue, C_FindObjectsFinal))
        return status;
    if (kind > TokenObjectKind::PrivateData) return fail(LARK_ERR_TOKEN_FIND, "unknown object type.");
    // An empty CKA_ID would match the objects of other applications.
    if (value.empty()) return LARK_OK;

    const auto [objectClass, name] = infoOf(kind);
    const bool byLabel = kind == TokenObjectKind::Data || kind == TokenObjectKind::PrivateData;
    AttributeList pattern{{CKA_CLASS, objectClass}};
    pattern.add({{byLabel ? CKA_LABEL : CKA_ID, value}});
    // Only a private object is one that nobody made without the PIN (PKCS #11, CKA_PRIVATE): a private key that
    // anyone may read is not the holder's.
    if (kind == TokenObjectKind::PrivateData || kind == TokenObjectKind::PrivateKey) pattern.add({{CKA_PRIVATE, true}});
    return search(pattern, name, byLabel ? kSearchBatch : kMaxFound, found);
}

int NvCryptoki::findObject(TokenObjectKind kind, ByteView value, Handle& handle) {
    std::vector<Handle> found;
    if (const int status = findObjects(kind, value, found)) return status;
    if (!found.empty()) handle = found.front();
    return LARK_OK;
}

int NvCryptoki::needObject(TokenObjectKind kind, ByteView value, const char* name, Handle& handle) {
    handle = CK_INVALID_HANDLE;
    std::vector<Handle> found;
    if (const int status = findObjects(kind, value, found)) return status;
    if (found.empty()) return failMissing(name);
    // Which of two the caller meant, nothing tells.
    if (found.size() > 1)
        return fail(LARK_ERR_TOKEN_FIND, formatText("같은 식별자의 %s 객체가 토큰에 둘 이상 있습니다.", name));
    handle = found.front();
    return LARK_OK;
}

int NvCryptoki::failMissing(const char* name) {
    return fail(LARK_ERR_TOKEN_NO_OBJECT, formatText("획득하고자 하는 %s 객체가 토큰에 없습니다.", name));
}

int NvCryptoki::destroyObject(TokenObjectKind kind, ByteView value) {
    if (const int status = require(C_DestroyObject)) return status;
    std::vector<Handle> found;
    if (const int status = findObjects(kind, value, found)) return status;
    if (found.empty()) return failMissing(infoOf(kind).name);
    if (kind == TokenObjectKind::Certificate) m_hCertObjects.clear();
    for (const Handle object : found) {
        if (const int status = destroy(object, infoOf(kind).name)) return status;
    }
    return LARK_OK;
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
    const char* name =
        kind == TokenObjectKind::Data || kind == TokenObjectKind::PrivateData ? "random" : infoOf(kind).name;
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
    const auto read = [&] {
        CK_RV result =
            invoke(C_GetAttributeValue, m_hSession, object, records.data(), static_cast<CK_ULONG>(records.size()));
        for (size_t i = 0; i < records.size(); ++i) {
            if (result == CKR_OK && records[i].ulValueLen > buffers[i].size()) result = CKR_BUFFER_TOO_SMALL;
        }
        return result;
    };
    CK_RV result = read();
    const bool grows = std::any_of(wanted.begin(), wanted.end(), [](const Wanted& each) { return each.limit > 0; });
    if (result == CKR_BUFFER_TOO_SMALL && grows) {
        // The token tells the length of each value when asked without a buffer (PKCS #11, C_GetAttributeValue).
        for (CK_ATTRIBUTE& record : records) record = {record.type, nullptr, 0};
        result = invoke(C_GetAttributeValue, m_hSession, object, records.data(), static_cast<CK_ULONG>(records.size()));
        for (size_t i = 0; i < records.size() && result == CKR_OK; ++i) {
            const Wanted& attribute = wanted.begin()[i];
            const CK_ULONG length = records[i].ulValueLen;
            if (length > std::max(attribute.capacity, attribute.limit)) {
                result = CKR_BUFFER_TOO_SMALL;
                break;
            }
            buffers[i] = ByteString::zeros(std::max<size_t>(attribute.capacity, length));
            records[i] = {attribute.type, buffers[i].data(), lengthOf(buffers[i])};
        }
        if (result == CKR_OK) result = read();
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
