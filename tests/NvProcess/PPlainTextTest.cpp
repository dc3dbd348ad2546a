#include "NvProcess/PPlainText.h"

#include <gtest/gtest.h>

#include "support/Bytes.h"

namespace Halyard::test {
namespace {

TEST(PPlainText, TravelsAsASequenceOfOctetStrings) {
    PPlainText list;
    EXPECT_TRUE(list.get(0).empty());
    EXPECT_EQ(list.status(), 1);
    EXPECT_EQ(list.toASN1Object(), hex("30 00"));

    list.add(hex("01"));
    list.add("42");
    list.add("");
    EXPECT_EQ(list.toASN1Object(), hex("30 09 04 01 01 04 02 34 32 04 00"));

    ASSERT_EQ(list.fromASN1Object(hex("30 80 04 01 41 04 01 42 00 00")), 0);
    EXPECT_EQ(list.getCount(), 2);
    EXPECT_EQ(list.get(0), "A");
    // A component that is no OCTET STRING makes no list, nor does anything after the list.
    EXPECT_EQ(list.fromASN1Object(hex("30 80 04 01 41 02 01 05 00 00")), 2);
    EXPECT_NE(list.errorText().find("PPlainText::fromASN1Object-m_pText(2),"), -1);
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_EQ(list.fromASN1Object(hex("30 03 04 01 41 00")), 2);
    EXPECT_EQ(list.fromASN1Object(hex("31 00")), 2);
}

}  // namespace
}  // namespace Halyard::test
