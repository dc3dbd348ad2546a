/*
 * Reads the values of one attribute from one directory entry. fetchByLdap() opens a session, has
 * searchLdapAttribute() read the entry, and copies out the values that can be objects. The helpers
 * report through an unprefixed call, and fetchByLdap() then wraps their message once with the
 * address. The session is local, so each call makes a connection of its own.
 */
#include "LarkApi/directory/LdapDirectory.h"

#include <algorithm>

#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/Configuration.h"
#include "Platform/Ldap.h"
#include "Util/Format.h"
#include "Util/Text.h"
#include "Util/UUTF8String.h"

namespace Halyard {
namespace {

using platform::LdapAttribute;
using platform::LdapEntry;
using platform::LdapSession;

int failWithCode(ApiCall call, int status, Message message, int code, Site site = {}) {
    return call.failLdap(status, message, static_cast<u32>(code), LdapSession::errorText(code), site);
}

int openLdap(ApiCall call, const DirectoryUrl& url, LdapSession& session) {
    // Given no host or port 0, a client library would turn to a default server or port of the machine.
    const bool hasHost = url.host.find_first_not_of(' ') != std::string::npos;
    if (!hasHost || url.port == 0 || !session.open(url.host.c_str(), url.port)) return call.fail(LARK_ERR_LDAP_INIT);

    const auto refused = [&](const char* option, int code) {
        return failWithCode(call, LARK_ERR_LDAP_SET_OPTION, formatText("LDAP 함수 ldap_set_option(%s) 실패", option),
                            code);
    };
    // LDAP version 3 carries names in UTF-8, the form in which the search base is sent.
    if (const int code = session.useVersion3()) return refused("LDAP_OPT_PROTOCOL_VERSION", code);
    if (const int code = session.setTimeLimit(getTimeout(call))) return refused("LDAP_OPT_TIMELIMIT", code);
    session.setMaxValueLength(static_cast<size_t>(getMaxAnswer(call)));
    return LARK_OK;
}

/// An attribute description without its options, such as ";binary" (RFC 4512, 2.5).
std::string typeOf(std::string_view description) {
    // "cACertificate;binary" becomes "cacertificate", so that a server's spelling and options do
    // not hide a match.
    return asciiLower(description.substr(0, description.find(';')));
}

/// Where the requested name is absent, the first attribute is the ARL, or the requested one under its usual name.
LdapAttribute& chooseAttribute(LdapEntry& entry, std::string_view requested) {
    const std::string type = typeOf(requested);
    const auto found = std::find_if(entry.begin(), entry.end(),
                                    [&](const LdapAttribute& attribute) { return typeOf(attribute.name) == type; });
    // The entry must not be empty, or front() has nothing to refer to; searchLdapAttribute()
    // checks that first.
    return found != entry.end() ? *found : entry.front();
}

int searchLdapAttribute(ApiCall call, LdapSession& session, const DirectoryUrl& url, const std::string& attribute,
                        std::vector<std::string>& values) {
    std::vector<std::string> wanted{attribute};
    // The ARL has to be requested along with the CRL, or the server would not return it for
    // chooseAttribute() to fall back on.
    if (attribute == ldap_attribute::kCrl) wanted.emplace_back(ldap_attribute::kArl);
    ByteString base(url.baseDn);
    // The path is in CP949 and is converted; if that fails, its bytes are sent as they stand. A
    // base built from a Name is UTF-8 already.
    if (url.baseDn.empty() && UUTF8String::KSCToUTF8(url.path, base) != 0) base = url.path;

    std::optional<LdapEntry> entry;
    if (const int code = session.readEntry(base.c_str(), wanted, entry)) {
        return failWithCode(call, LARK_ERR_LDAP_SEARCH, {}, code);
    }
    // A missing entry, an entry without the attributes and an attribute without values each get a
    // status of their own.
    if (!entry) return call.fail(LARK_ERR_LDAP_NO_ENTRY);
    if (entry->empty()) return call.fail(LARK_ERR_LDAP_NO_DATA);
    values = std::move(chooseAttribute(*entry, attribute).values);
    return values.empty() ? call.fail(LARK_ERR_LDAP_NO_VALUES) : LARK_OK;
}

bool isObject(std::string_view value) {
    return !value.empty() && value != "NULL" && !value.starts_with("-----");
}

}  // namespace

int fetchByLdap(ApiCall call, const DirectoryUrl& url, const std::string& attribute, std::vector<ByteString>& values) {
    values.clear();
    const auto fail = [&](int status, const char* reason) {
        return call.fail(status,
                         formatText("접속 정보 : ldap://%s:%d/%s?%s - %s", foreignText(url.host).c_str(), url.port,
                                    foreignText(url.path).c_str(), foreignText(attribute).c_str(), reason));
    };

    LdapSession session;
    std::vector<std::string> published;
    int status = openLdap(call.unprefixed(), url, session);
    if (status == LARK_OK) status = searchLdapAttribute(call.unprefixed(), session, url, attribute, published);
    // The helper's message is copied into the new text before call.fail() stores that in the
    // context.
    if (status != LARK_OK) return fail(status, call.ctx.pszLastMsg.c_str());

    for (size_t i = 0; i < published.size(); ++i) {
        if (!isObject(published[i])) continue;
        if (const LogLine line = call.info())
            logData(line, formatText("[%zu] %s", i, foreignText(url.path).c_str()), published[i]);
        values.emplace_back(published[i]);
        // Frees the source string at once, so that large lists are not held twice until the loop
        // ends; clear() could keep the memory.
        std::string().swap(published[i]);
    }
    if (values.empty()) return fail(LARK_ERR_LDAP_NO_DATA, "해당 위치에 게시된 데이터가 없습니다.");
    // Skipped values are not counted, only those handed to the caller.
    for (const ByteString& value : values) spendAnswer(call.ctx, value.size());
    return LARK_OK;
}

}  // namespace Halyard
