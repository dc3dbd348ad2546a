#pragma once

#include <set>
#include <string>
#include <vector>

#include "support/peers/Process.h"

namespace Halyard::test {

/// An empty OpenLDAP directory on a free loopback port:
///
///     Slapd directory;
///     directory.publish("cn=Issuing CA,o=Larkspur,c=KR", "certificateRevocationList", {TestPki::caCrl()});
///
/// It knows the attributes of RFC 4523 and signCertificate, whose values have to be well formed, and
/// certificateTrustList, which takes any bytes.
class Slapd {
public:
    Slapd();

    int port() const { return m_port; }
    /// url("cn=CA,c=KR?cACertificate")
    std::string url(std::string_view rest = "") const;

    /// Replaces the values of an attribute, or with none removes it. The entry and its parents are made when they are
    /// missing. The DN is in UTF-8, and no value in it has a comma.
    void publish(const std::string& dn, const std::string& attribute, const std::vector<ByteString>& values);
    /// Applies LDIF change records (RFC 2849); one without a change type adds an entry.
    void change(const std::string& ldif);

    /// How many searches it has been asked for.
    int searches() const;
    /// The base of each search, as the server logged it.
    std::vector<std::string> searchBases() const;
    void stop() { m_process.stop(); }

private:
    std::string configure() const;
    std::string missingEntries(const std::string& dn);

    TempDir m_folder;
    int m_port;
    std::set<std::string> m_entries;
    BackgroundProcess m_process;
};

}  // namespace Halyard::test
