/*
 * Turns a failed OpenSSL call into an exception, and decodes certificates and private keys into
 * objects that free themselves.
 */
#include "support/peers/Libcrypto.h"

#include <openssl/err.h>
#include <openssl/provider.h>

#include <stdexcept>
#include <string>

namespace Halyard::test {

void requireLibcrypto(bool succeeded) {
    if (succeeded) return;
    std::string message = "libcrypto failed";
    const char* detail = nullptr;
    // Each round takes the oldest entry off this thread's queue, so nothing is left over to turn
    // up in the message of a later failure.
    while (const auto code = ERR_get_error_all(nullptr, nullptr, nullptr, &detail, nullptr)) {
        message += std::string("\n") + ERR_error_string(code, nullptr) + ' ' + detail;
    }
    throw std::runtime_error(message);
}

Owned<X509, X509_free> libcryptoCertificate(ByteView der) {
    return fromDer<d2i_X509, X509_free>(der);
}

Owned<EVP_PKEY, EVP_PKEY_free> libcryptoPrivateKey(ByteView der) {
    return fromDer<d2i_AutoPrivateKey, EVP_PKEY_free>(der);
}

void loadLegacyProvider() {
    constexpr int kKeepDefaultProvider = 1;
    // Loads once per process and holds the provider until exit. Without the flag, loading one
    // provider by hand would keep OpenSSL from falling back to its default one.
    static const auto legacy =
        own<OSSL_PROVIDER_unload>(OSSL_PROVIDER_try_load(nullptr, "legacy", kKeepDefaultProvider));
}

}  // namespace Halyard::test
