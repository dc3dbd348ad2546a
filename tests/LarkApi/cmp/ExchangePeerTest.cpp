// The authority's key against keys that a forger made to fit its signature (tests/LarkApi/cmp/forge_kcdsa.py), which
// needs Python and OpenSSL: Linux only.

#include "LarkApi/cmp/Exchange.h"

#include <gtest/gtest.h>

#include "NvCrypto/AlgorithmCodes.h"
#include "lark/verify.h"
#include "support/Api.h"
#include "support/Der.h"
#include "support/HttpServer.h"
#include "support/TestPki.h"
#include "support/peers/OpenSsl.h"

namespace Halyard::test {
namespace {

// A KCDSA signature binds its signer's y only through the end of y, and the domain is the key's own: from the
// authority's signature on the holder's certificate anyone picks y' and solves for g', and the signature verifies
// under (p, q, g', y') too. A KCDSA authority's key is the one that the caller's own certificates give, by its values:
// with none, no certificate speaks for it, its own neither.
TEST(Exchange, AKcdsaKeyThatVerifiesTheHoldersCertificateIsNotTheAuthoritysForThat) {
    const OpenSsl peer;
    runCommand("/usr/bin/python3 " + shellQuote(testsPath("LarkApi/cmp/forge_kcdsa.py")) + " .", peer.path());
    const ByteString ca = peer.get("ca.der");
    const ByteString holder = peer.get("holder.der");
    const ByteString forged = peer.get("forged.der");
    EXPECT_TRUE(certifies(forged, holder)) << "the signature verifies under the forged key";
    EXPECT_TRUE(certifies(ca, holder));
    const struct {
        const char* what;
        ByteString trustedRoot;
        ByteString caPubs;
        bool isCaTrusted;
    } cases[] = {
        {"nothing", {}, {}, false},
        {"the authority's certificate in caPubs", {}, tlv(0x30, {ca}), true},
        {"the authority's certificate trusted", ca, {}, true},
        // Two keys that each verify it: neither is told for the authority's.
        {"the forged certificate in caPubs beside the authority's", {}, tlv(0x30, {forged, ca}), false},
    };
    for (const auto& [what, trustedRoot, caPubs, isCaTrusted] : cases) {
        SCOPED_TRACE(what);
        const Handle handle;
        if (!trustedRoot.empty()) {
            ASSERT_EQ(LARK_CERT_AddTrustedCert(handle, In(trustedRoot)), LARK_OK);
        }
        if (!caPubs.empty()) {
            ASSERT_EQ(LARK_CERT_SetCaPubs(handle, In(caPubs)), LARK_OK);
        }
        ApiCall call(*handle, "LARK_CMP_CertUpdate");
        Exchange exchange(call, {"127.0.0.1", 1});
        exchange.requireIssuerOf(holder);
        EXPECT_EQ(exchange.trusts(ca), isCaTrusted);
        EXPECT_FALSE(exchange.trusts(forged));
    }
}

// The same key under the authority's name in a certificate of another CA under the trusted root, which the directory
// hands out at the address that the holder's certificate names: the holder's path through it is valid, and still its
// key is no authority's. The authority's certificate in the caller's caPubs gives its key.
TEST(Exchange, AKcdsaKeyThatAPeerCertifiesThroughTheDirectoryIsNotTheAuthoritys) {
    const OpenSsl peer;
    const HttpServer directory(
        [&](const HttpRequest& request) { return httpResponse(peer.get(request.path.substr(1))); });
    runCommand("/usr/bin/python3 " + shellQuote(testsPath("LarkApi/cmp/forge_kcdsa.py")) + " . " +
                   shellQuote(directory.url("/")),
               peer.path());
    const ByteString holder = peer.get("holder.der");
    for (const bool givesCa : {false, true}) {
        SCOPED_TRACE(givesCa ? "with the authority's certificate in caPubs" : "through the directory");
        const Handle handle;
        ASSERT_EQ(LARK_CERT_AddTrustedCert(handle, In(peer.get("root.der"))), LARK_OK);
        ASSERT_EQ(LARK_CERT_SetVerifyEnv1(handle, LARK_RANGE_FULL, 0, 0, nullptr), LARK_OK);
        if (givesCa) {
            const ByteString known = ByteString::concat({peer.get("root.der"), peer.get("ca.der")});
            ASSERT_EQ(LARK_CERT_SetCaPubs(handle, In(tlv(0x30, {known}))), LARK_OK);
        } else {
            EXPECT_EQ(LARK_CERT_Verify(handle, In(holder), LARK_CERT_TYPE_ANY, nullptr, 0, nullptr, nullptr), LARK_OK)
                << handle.error();
        }
        ApiCall call(*handle, "LARK_CMP_CertUpdate");
        Exchange exchange(call, {"127.0.0.1", 1});
        exchange.requireIssuerOf(holder);
        EXPECT_EQ(exchange.trusts(peer.get("ca.der")), givesCa);
        EXPECT_FALSE(exchange.trusts(peer.get("namesake.der")));
        EXPECT_FALSE(exchange.trusts(peer.get("forged.der")));
    }
}

}  // namespace
}  // namespace Halyard::test
