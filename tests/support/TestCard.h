#pragma once

#include "support/Bytes.h"
#include "support/ForwardingModule.h"

namespace Halyard::test {

/// A card behind a storage module. A free slot reads as empty.
class TestCard : public ForwardingModule {
public:
    static constexpr const char* kPin = "card-pin-4711";

    TestCard();

    /// By storage code.
    std::map<int, ByteString> slots;
};

}  // namespace Halyard::test
