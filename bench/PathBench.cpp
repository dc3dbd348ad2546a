#include "Bench.h"
#include "support/Api.h"
#include "support/CaPubs.h"
#include "support/peers/Libcrypto.h"

namespace Halyard::bench {
namespace {

using test::TestPki;

void freeStack(STACK_OF(X509) * stack) {
    sk_X509_free(stack);
}

// Both sides hold the root ready, and decode the other two certificates every time.
const Suite kSuite("Paths", [](Table& table) {
    const ByteString& user = TestPki::alice().certificate;
    const test::Handle handle;
    require(LARK_CERT_AddTrustedCert(handle, test::In(TestPki::root().certificate)) == LARK_OK);
    require(LARK_CERT_SetVerifyEnv1(handle, LARK_RANGE_FULL, LARK_CHECK_NONE, 0, nullptr) == LARK_OK);
    const ByteString caPubs = test::testCaPubs();
    const auto ours = [&] {
        require(LARK_CERT_SetCaPubs(handle, test::In(caPubs)) == LARK_OK);
        require(LARK_CERT_Verify(handle, test::In(user), LARK_CERT_TYPE_SIGNING, nullptr, 0, nullptr, nullptr) ==
                LARK_OK);
    };

    const auto store = test::own<X509_STORE_free>(X509_STORE_new());
    X509_STORE_add_cert(store.get(), test::libcryptoCertificate(TestPki::root().certificate).get());
    const auto openssl = [&] {
        const auto cert = test::libcryptoCertificate(user);
        const auto ca = test::libcryptoCertificate(TestPki::ca().certificate);
        const auto untrusted = test::own<freeStack>(sk_X509_new_null());
        sk_X509_push(untrusted.get(), ca.get());
        const auto context = test::own<X509_STORE_CTX_free>(X509_STORE_CTX_new());
        require(X509_STORE_CTX_init(context.get(), store.get(), cert.get(), untrusted.get()) == 1);
        require(X509_verify_cert(context.get()) == 1);
    };
    table.compare({.work = "Verify a path of three certificates", .ours = ours, .openssl = openssl, .required = 2});
});

}  // namespace
}  // namespace Halyard::bench
