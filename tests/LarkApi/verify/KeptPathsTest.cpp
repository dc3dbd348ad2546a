#include "LarkApi/verify/KeptPaths.h"

#include <gmock/gmock.h>

#include "LarkApi/LarkApiContext.h"
#include "LarkApi/verify/Verifier.h"
#include "LarkApi/verify/VerifyState.h"
#include "support/HttpServer.h"
#include "support/UnknownIssuers.h"

namespace Halyard::test {
namespace {

TEST(KeptPaths, DropsTheOldestFirstAndKeepsWithinItsBound) {
    KeptPaths paths;
    const auto path = [](size_t size) { return ByteString::zeros(size); };
    for (size_t i = 0; i < KeptPaths::kMaxPaths + 10; ++i) paths.keep("k" + std::to_string(i), path(1));
    EXPECT_EQ(paths.size(), KeptPaths::kMaxPaths);
    EXPECT_EQ(paths.find("k9"), nullptr);
    EXPECT_NE(paths.find("k10"), nullptr);

    constexpr size_t kQuarter = KeptPaths::kMaxBytes / 4;
    for (const char* key : {"a", "b", "c"}) paths.keep(key, path(kQuarter));
    paths.keep("a", path(kQuarter));  // the newest again
    paths.keep("d", path(kQuarter));
    EXPECT_EQ(paths.find("b"), nullptr);
    for (const char* key : {"a", "c", "d"}) EXPECT_NE(paths.find(key), nullptr) << key;
    EXPECT_LE(paths.bytes(), KeptPaths::kMaxBytes);

    paths.keep("c", path(KeptPaths::kMaxBytes));  // name and path together are above the bound
    EXPECT_EQ(paths.find("c"), nullptr);
    paths.drop("a");
    EXPECT_EQ(paths.find("a"), nullptr);
    EXPECT_EQ(paths.bytes(), 1 + kQuarter + paths.size() - 1);
}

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
