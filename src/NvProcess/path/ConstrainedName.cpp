#include "NvProcess/path/ConstrainedName.h"

#include <algorithm>
#include <optional>

#include "ASN1Pkix/name/UDNSettings.h"
#include "ASN1Pkix/x509/RGeneralName.h"
#include "Util/Text.h"

namespace Halyard {
namespace {

using Place = ConstrainedName::Place;
using std::string_view;

constexpr size_t kIpv4Length = 4;
constexpr size_t kIpv6Length = 16;

Place withinIf(bool isWithin) {
    return isWithin ? Place::Within : Place::Outside;
}

/// Without a final dot: "Example.COM." is the host "example.com".
string_view withoutRoot(string_view host) {
    if (host.ends_with('.')) host.remove_suffix(1);
    return host;
}

bool equalsIgnoringCase(string_view a, string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

bool endsWithIgnoringCase(string_view text, string_view end) {
    return text.size() >= end.size() && equalsIgnoringCase(text.substr(text.size() - end.size()), end);
}

enum class Subdomains : bool { AfterDotOnly, Always };

/// A base that starts with a dot stands for the hosts below it; an empty one for all. A host name never starts with a
/// dot (RFC 1034, 3.5), or ".example.com" would lie below "example.com". Nothing is copied: a name is held against
/// many bases.
Place placeHost(string_view hostText, string_view baseText, Subdomains subdomains) {
    const string_view host = withoutRoot(hostText);
    const string_view base = withoutRoot(baseText);
    if (host.empty() || host.starts_with('.')) return Place::Unknown;
    if (base.empty() || base.starts_with('.')) return withinIf(endsWithIgnoringCase(host, base));
    if (equalsIgnoringCase(host, base)) return Place::Within;
    return withinIf(subdomains == Subdomains::Always && host.size() > base.size() &&
                    host[host.size() - base.size() - 1] == '.' && endsWithIgnoringCase(host, base));
}

/// A mailbox whose local part and host, around its one '@', were found once: the base alone is read here.
Place placeMailbox(string_view local, string_view host, string_view base) {
    const size_t baseAt = base.rfind('@');
    if (baseAt != string_view::npos) {
        if (baseAt > 0 && local != base.substr(0, baseAt)) return Place::Outside;
        base.remove_prefix(baseAt + 1);
    }
    return placeHost(host, base, Subdomains::AfterDotOnly);
}

/// The host of a URI, scheme://[userinfo@]host[:port][/path][?query][#fragment] (RFC 3986, 3); none when clients
/// could read another.
std::optional<string_view> hostOfUri(string_view uri) {
    const size_t colon = uri.find(':');
    if (colon == string_view::npos || !uri.substr(colon).starts_with("://")) return std::nullopt;
    string_view authority = uri.substr(colon + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // Clients differ on where a backslash ends the authority.
    if (authority.find('\\') != string_view::npos) return std::nullopt;

    const size_t at = authority.rfind('@');
    string_view host = at == string_view::npos ? authority : authority.substr(at + 1);
    host = host.substr(0, host.find(':'));
    if (host.find_first_of("%[") != string_view::npos) return std::nullopt;
    return host;
}

/// The base is an address followed by its mask.
Place placeAddress(ByteView address, ByteView base) {
    if (address.size() != kIpv4Length && address.size() != kIpv6Length) return Place::Unknown;
    if (base.size() != 2 * address.size()) return Place::Outside;
    const ByteView mask = base.from(address.size());
    for (size_t index = 0; index < address.size(); ++index) {
        if (((address[index] ^ base[index]) & mask[index]) != 0) return Place::Outside;
    }
    return Place::Within;
}

Place placeDirectoryName(const PreparedName& name, const PreparedName& base, ConstrainedName::Order order) {
    const int result = order == ConstrainedName::Order::Any ? name.holds(base) : name.startsWith(base);
    if (result == UDNSettings::kCountMismatch || result == UDNSettings::kRdnMismatch) return Place::Outside;
    return result == 0 ? Place::Within : Place::Unknown;
}

}  // namespace

size_t ConstrainedName::size() const {
    return form == RGeneralName::kDirectoryName ? directoryName.elements().getValue().size() : value.size();
}

const PreparedName& ConstrainedName::prepared() const {
    if (!preparedName) preparedName.emplace(directoryName);
    return *preparedName;
}

const NameParts& ConstrainedName::parts() const {
    if (foundParts) return *foundParts;
    NameParts& parts = foundParts.emplace();
    const string_view name = value.text();
    // A C program would read a text with a NUL as another name than the one placed here.
    if (std::any_of(name.begin(), name.end(), isAsciiControl)) return parts;
    string_view host = name;
    if (form == RGeneralName::kRfc822Name) {
        // A mailbox is a local part and a host around one '@' (RFC 5280, 4.2.1.6): of "a@b@example.com" one reader
        // would take the host for "example.com" and another for "b@example.com".
        const size_t at = name.find('@');
        if (at == 0 || at == string_view::npos || at + 1 == name.size() ||
            name.find('@', at + 1) != string_view::npos) {
            return parts;
        }
        parts.localLength = at;
        host = name.substr(at + 1);
    } else if (form == RGeneralName::kUniformResourceIdentifier) {
        const std::optional<string_view> found = hostOfUri(name);
        if (!found) return parts;
        host = *found;
    }
    parts.hostStart = static_cast<size_t>(host.data() - name.data());
    parts.hostLength = host.size();
    parts.isPlaceable = true;
    return parts;
}

ConstrainedName::Place ConstrainedName::placeIn(const ConstrainedName& subtree, Order order) const {
    if (form == RGeneralName::kDirectoryName) return placeDirectoryName(prepared(), subtree.prepared(), order);
    if (form == RGeneralName::kIpAddress) return placeAddress(value, subtree.value);

    const NameParts& found = parts();
    if (!found.isPlaceable) return Place::Unknown;
    const string_view name = value.text();
    const string_view host = name.substr(found.hostStart, found.hostLength);
    const string_view base = subtree.value.text();
    if (form == RGeneralName::kRfc822Name) return placeMailbox(name.substr(0, found.localLength), host, base);
    return placeHost(host, base,
                     form == RGeneralName::kUniformResourceIdentifier ? Subdomains::AfterDotOnly : Subdomains::Always);
}

bool ConstrainedName::isAddressRange() const {
    return value.size() == 2 * kIpv4Length || value.size() == 2 * kIpv6Length;
}

ByteString ConstrainedName::text() const {
    if (form == RGeneralName::kDirectoryName) return textOf(directoryName);
    return form == RGeneralName::kIpAddress ? value.toHex() : ByteString(value.c_str());
}

ByteString textOf(const RRDNSequence& name) {
    ByteString text;
    UDNSettings::RDN2Str(name, text);
    return text;
}

}  // namespace Halyard
