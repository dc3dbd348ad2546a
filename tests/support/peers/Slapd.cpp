/*
 * Runs an OpenLDAP server for one test, fills it through ldapmodify and reads back from its log
 * what was searched. The constructor writes the configuration, starts the server and waits for its
 * port. publish() builds LDIF that first adds the entries still missing and then sets the
 * attribute, and change() applies it. The search functions parse the output captured so far, so
 * they depend on the log level given at the start.
 */
#include "support/peers/Slapd.h"

#include "Util/Base64.h"
#include "Util/Text.h"
#include "support/TcpServer.h"

namespace Halyard::test {
namespace {

// The OIDs are those of the enterprise number kept for examples (RFC 5612).
constexpr const char* kConfiguration = R"(
include /etc/ldap/schema/core.schema
attributetype ( 1.3.6.1.4.1.32473.2.1 NAME 'certificateTrustList' SYNTAX 1.3.6.1.4.1.1466.115.121.1.40 )
attributetype ( 1.3.6.1.4.1.32473.2.3 NAME 'signCertificate' SYNTAX 1.3.6.1.4.1.1466.115.121.1.8 )
objectclass ( 1.3.6.1.4.1.32473.2.2 NAME 'testEntry' SUP top STRUCTURAL )
modulepath /usr/lib/ldap
moduleload back_mdb
sockbuf_max_incoming_auth 268435456
database mdb
suffix ""
rootdn cn=admin
rootpw secret
directory .
maxsize 268435456
dbnosync
)";

// The double colon marks a base64 value, which lets UTF-8 names and binary data into LDIF: "dn"
// with cn=a gives "dn:: Y249YQ==".
std::string ldifLine(const std::string& name, ByteView value) {
    return name + ":: " + base64Encode(value).c_str() + '\n';
}

}  // namespace

// configure() uses the folder and the port, so both have to be declared before m_process in the
// class. The server runs in that folder because the configuration names its database directory as
// ".".
Slapd::Slapd() : m_port(unusedPort()), m_process(configure(), m_folder.path()) {
    m_process.waitForPort(m_port);
}

/// Gives the command that starts the server, in the foreground and logging every operation.
std::string Slapd::configure() const {
    return "/usr/sbin/slapd -d stats -f " + shellQuote(m_folder.put("slapd.conf", kConfiguration)) + " -h " + url();
}

std::string Slapd::url(std::string_view rest) const {
    return std::string("ldap://") + TcpServer::kHost + ':' + std::to_string(m_port) + '/' + std::string(rest);
}

void Slapd::publish(const std::string& dn, const std::string& attribute, const std::vector<ByteString>& values) {
    // Certificates and CRLs are transferred with the binary option, as in "cACertificate;binary".
    // The trust list is declared above as a plain octet string and goes without it.
    const std::string name = asciiLower(attribute) == "certificatetrustlist" ? attribute : attribute + ";binary";
    std::string ldif = missingEntries(dn) + ldifLine("dn", dn) + "changetype: modify\nreplace: " + name + '\n';
    for (const ByteString& value : values) ldif += ldifLine(name, value);
    change(ldif);
}

std::string Slapd::missingEntries(const std::string& dn) {
    // Inserting both tests and records the name, so an entry is added once; the server would
    // refuse a second add. Lower case makes O=Larkspur and o=larkspur the same entry.
    if (!m_entries.insert(asciiLower(dn)).second) return {};
    const size_t comma = dn.find(',');
    // Parents come first, as the server takes no entry without its parent: cn=A,o=B,c=KR gives
    // records for c=KR, then o=B,c=KR, then the whole name.
    const std::string parents = comma == std::string::npos ? "" : missingEntries(dn.substr(comma + 1));
    return parents + ldifLine("dn", dn) + "objectClass: testEntry\nobjectClass: extensibleObject\n\n";
}

void Slapd::change(const std::string& ldif) {
    // With -a a record without a change type is an add, while the modify record of publish() keeps
    // its own type.
    runCommand("ldapmodify -a -x -D cn=admin -w secret -H " + url() + " -f " + shellQuote(m_folder.put("ldif", ldif)));
}

std::vector<std::string> Slapd::searchBases() const {
    const std::string log = m_process.output();
    constexpr std::string_view kBase = " SRCH base=\"";
    std::vector<std::string> bases;
    for (size_t at = 0; (at = log.find(kBase, at)) != std::string::npos;) {
        at += kBase.size();
        const size_t end = log.find("\" scope=", at);
        // The server may still be writing the last line; a base without its end is left out.
        if (end == std::string::npos) break;
        bases.push_back(log.substr(at, end - at));
    }
    return bases;
}

int Slapd::searches() const {
    const std::string log = m_process.output();
    int count = 0;
    // The attributes of a search are logged on a line of their own, "SRCH attr=", so matching
    // "base=" counts a search once.
    for (size_t at = 0; (at = log.find(" SRCH base=", at)) != std::string::npos; ++at) ++count;
    return count;
}

}  // namespace Halyard::test
