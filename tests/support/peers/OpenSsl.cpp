/*
 * Runs the openssl command under a configuration of its own and writes PEM files for it. The
 * constructor puts the configuration into the object's folder, and command() points each run at
 * that file. run(), bytes() and tryRun() all go through command().
 */
#include "support/peers/OpenSsl.h"

#include <openssl/pem.h>

#include "support/peers/Libcrypto.h"

namespace Halyard::test {
namespace {

// The default provider is named too, because activating any provider here stops OpenSSL from
// loading it by itself.
constexpr const char* kConfiguration = R"(
openssl_conf = init
[init]
providers = providers
[providers]
default = active
legacy = active
[active]
activate = 1
[req]
distinguished_name = no_fields
string_mask = utf8only
[no_fields]
)";

}  // namespace

OpenSsl::OpenSsl() {
    put(".openssl.cnf", kConfiguration);
}

std::string OpenSsl::command(const std::string& arguments) const {
    return "env OPENSSL_CONF=" + shellQuote(path(".openssl.cnf")) + " openssl " + arguments;
}

void OpenSsl::putIdentity(const std::string& name, const Identity& identity) const {
    put(name + ".pem", toPem("CERTIFICATE", identity.certificate));
    put(name + ".key", toPem("PRIVATE KEY", identity.key));
}

std::string toPem(const std::string& label, ByteView der) {
    const auto memory = own<BIO_free>(BIO_new(BIO_s_mem()));
    PEM_write_bio(memory.get(), label.c_str(), "", der.data(), static_cast<long>(der.size()));
    char* text = nullptr;
    const size_t size = BIO_get_mem_data(memory.get(), &text);
    // The text belongs to the BIO and has no closing zero, so it is copied by size before the BIO
    // is freed.
    return {text, size};
}

}  // namespace Halyard::test
