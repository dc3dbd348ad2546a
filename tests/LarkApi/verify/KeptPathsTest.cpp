/*
 * Fills one KeptPaths past its limit on entries and then past its limit on bytes, checking after
 * the changes which keys are still found.
 */
#include "LarkApi/verify/KeptPaths.h"

#include <gmock/gmock.h>

namespace Halyard::test {
namespace {

TEST(KeptPaths, DropsTheOldestFirstAndKeepsWithinItsBound) {
    KeptPaths paths;
    const auto path = [](size_t size) { return ByteString::zeros(size); };
    for (size_t i = 0; i < KeptPaths::kMaxPaths + 10; ++i) paths.keep("k" + std::to_string(i), path(1));
    EXPECT_EQ(paths.size(), KeptPaths::kMaxPaths);
    EXPECT_EQ(paths.find("k9"), nullptr);
    EXPECT_NE(paths.find("k10"), nullptr);

    // Names count as well: four entries of 1 + kQuarter bytes exceed kMaxBytes, so keeping "d"
    // pushes out the oldest.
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
    // Only "d" is left, so size() is 1 and the sum is its one-byte name plus kQuarter.
    EXPECT_EQ(paths.bytes(), 1 + kQuarter + paths.size() - 1);
}

}  // namespace
}  // namespace Halyard::test
