#pragma once

#include "support/TestPki.h"
#include "support/peers/Process.h"

namespace Halyard::test {

/// The openssl command, with the legacy provider, working in a folder of its own:
///
///     OpenSsl openssl;
///     openssl.put("in", message);
///     const ByteString digest = openssl.bytes("dgst -sha256 -binary in");
class OpenSsl : public TempDir {
public:
    OpenSsl();

    /// The standard output of a run that has to succeed. The arguments pass through the shell.
    std::string run(const std::string& arguments) const { return runCommand(command(arguments), path()); }
    /// The same as bytes.
    ByteString bytes(const std::string& arguments) const { return ByteString(run(arguments)); }
    /// For a run that may fail.
    CommandResult tryRun(const std::string& arguments) const { return tryCommand(command(arguments), path()); }
    /// The whole command, for a BackgroundProcess.
    std::string command(const std::string& arguments) const;

    /// Writes `name`.pem and `name`.key, both PEM.
    void putIdentity(const std::string& name, const Identity& identity) const;
};

/// A PEM block as OpenSSL writes it: toPem("CERTIFICATE", der).
std::string toPem(const std::string& label, ByteView der);

}  // namespace Halyard::test
