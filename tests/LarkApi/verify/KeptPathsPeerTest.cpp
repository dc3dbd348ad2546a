#include <gmock/gmock.h>

#include "LarkApi/LarkApiContext.h"
#include "LarkApi/verify/Verifier.h"
#include "LarkApi/verify/VerifyState.h"
#include "support/HttpServer.h"
#include "support/peers/UnknownIssuers.h"

namespace Halyard::test {
namespace {

// Each call meets another issuer, whose certificate a hostile server makes large; the path ends in a root nobody
// trusts. Nothing of it stays in the handle.
TEST(KeptPaths, APathThatFailedIsNotKept) {
    const UnknownIssuers* issuers = nullptr;
    const HttpServer hostile(
        [&](const HttpRequest& request) { return httpResponse(issuers->issuer(std::stoi(request.path.substr(1)))); });
    const UnknownIssuers shape(hostile.url("/"), 1 << 20);
    issuers = &shape;
    const Verifier verifier;
    for (int n = 0; n < 12; ++n) {
        EXPECT_EQ(verifier.verify(shape.leaf(n)), LARK_ERR_UNTRUSTED_ROOT) << verifier.error();
    }
    EXPECT_EQ(hostile.requests().size(), 12);
    EXPECT_TRUE(static_cast<LarkApiContext*>(verifier)->pVerify->fetchedObjects.empty());
}

}  // namespace
}  // namespace Halyard::test
