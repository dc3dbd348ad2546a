#pragma once

#include <gmock/gmock.h>

#include <initializer_list>

#include "support/Der.h"

namespace Halyard::test {

/// A record decoded in its constructor, which fails the test when that does not work.
template <class Record>
struct Decoded : Record {
    explicit Decoded(ByteView der) { EXPECT_EQ(this->fromASN1Object(der), 0) << this->errorText().c_str(); }
};

/// An input, the step at which a decoder refuses it, and a piece of the error chain.
struct Refusal {
    ByteString der;
    int step;
    const char* complaint = "";
};

template <class Record>
void expectRefusals(std::initializer_list<Refusal> refusals) {
    for (const Refusal& refusal : refusals) {
        Record record;
        EXPECT_EQ(record.fromASN1Object(refusal.der), refusal.step) << toHex(refusal.der).c_str();
        EXPECT_THAT(record.errorText().c_str(), testing::HasSubstr(refusal.complaint));
    }
}

/// Puts a NULL in place of each component of `der` in turn, and expects these steps.
template <class Record>
void expectWrongTypeSteps(ByteView der, std::initializer_list<int> steps) {
    size_t index = 0;
    for (const int step : steps) expectRefusals<Record>({{derReplace(der, {index++}, hex("0500")), step}});
}

}  // namespace Halyard::test
