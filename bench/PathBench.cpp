#include "Bench.h"
#include "LarkApi/verify/KeptPaths.h"
#include "support/Api.h"
#include "support/CaPubs.h"
#include "support/HttpServer.h"
#include "support/peers/Libcrypto.h"
#include "support/peers/UnknownIssuers.h"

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

    // A thousand calls on one handle, each under an issuer of its own whose certificate a hostile server pads to
    // 256 KiB: each fails, and the handle keeps no more than the bound of what it keeps between calls.
    constexpr int kCalls = 1000;
    const test::UnknownIssuers* issuers = nullptr;
    const test::HttpServer hostile([&](const test::HttpRequest& request) {
        return test::httpResponse(issuers->issuer(std::stoi(request.path.substr(1))));
    });
    const test::UnknownIssuers shape(hostile.url("/"), 256 * kKiB);
    issuers = &shape;
    const test::Handle unknowing;
    require(LARK_CERT_AddTrustedCert(unknowing, test::In(TestPki::root().certificate)) == LARK_OK);
    require(LARK_CERT_SetVerifyEnv1(unknowing, LARK_RANGE_FULL, LARK_CHECK_NONE, 0, nullptr) == LARK_OK);
    const auto unknownIssuers = [&](int first, int count) {
        for (int n = first; n < first + count; ++n) {
            require(LARK_CERT_Verify(unknowing, test::In(shape.leaf(n)), LARK_CERT_TYPE_SIGNING, nullptr, 0, nullptr,
                                     nullptr) == LARK_ERR_UNTRUSTED_ROOT);
        }
    };
    // The first calls bring the memory that one call works in (the answer, its decoding, the server's making of
    // it) into the resident set, so that the row shows what the handle keeps.
    constexpr int kFirstCalls = 10;
    unknownIssuers(0, kFirstCalls);
    table.peakMemory({.work = "1000 verifications under unknown issuers of 256 KiB, one handle, peak memory against "
                              "the 4 MiB it may keep",
                      .ours = [&] { unknownIssuers(kFirstCalls, kCalls); },
                      .contentBytes = KeptPaths::kMaxBytes,
                      .limit = 2});
});

}  // namespace
}  // namespace Halyard::bench
