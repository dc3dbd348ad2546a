#pragma once

#include <set>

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
    /// A write to these codes fails, and so does a delete of those: the slot keeps what it holds.
    std::set<int> refusedWrites, refusedDeletes;
    /// A read of these fails; with a refused write and delete as well, the card has no such slot.
    std::set<int> refusedReads;
    /// A write to these stores what it was given and reports failure all the same.
    std::set<int> failingWrites;
};

}  // namespace Halyard::test
