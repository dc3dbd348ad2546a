#pragma once

#include <openssl/x509.h>

#include <memory>

#include "support/Bytes.h"

// Conveniences for calling OpenSSL's library.

namespace Halyard::test {

/// Throws, with OpenSSL's error queue as the message, unless a call succeeded.
void requireLibcrypto(bool succeeded);

template <auto Free>
struct FreeWith {
    void operator()(auto* object) const { Free(object); }
};

template <class T, auto Free>
using Owned = std::unique_ptr<T, FreeWith<Free>>;

/// Takes over a new object, which must not be null: own<BN_free>(BN_new()).
template <auto Free, class T>
Owned<T, Free> own(T* object) {
    requireLibcrypto(object != nullptr);
    return Owned<T, Free>(object);
}

/// fromDer<d2i_X509, X509_free>(der)
template <auto Decode, auto Free>
auto fromDer(ByteView der) {
    const u8* cursor = der.data();
    return own<Free>(Decode(nullptr, &cursor, static_cast<long>(der.size())));
}

/// toDer<i2d_X509>(certificate)
template <auto Encode>
ByteString toDer(auto* object) {
    const int size = Encode(object, nullptr);
    requireLibcrypto(size > 0);
    ByteString der = ByteString::zeros(size);
    u8* cursor = der.data();
    Encode(object, &cursor);
    return der;
}

Owned<X509, X509_free> libcryptoCertificate(ByteView der);
/// From PKCS#8 or an algorithm's own form.
Owned<EVP_PKEY, EVP_PKEY_free> libcryptoPrivateKey(ByteView der);
/// Makes DES, RC2, RC4 and SEED available in this process.
void loadLegacyProvider();

}  // namespace Halyard::test
