/*
 * Checks how ASN1Sequence and ASN1Set divide their content into components and put it together
 * again. A decode first measures the outer element (result 1 on failure), then compares the type
 * (2), then walks the components (3). After that components are asked for by index, compared by
 * tag, iterated or added to. Several tests decode with Copy::No, where the object points into the
 * caller's octets until it is changed.
 */
#include "ASN1/ASN1Sequence.h"

#include <gmock/gmock.h>

#include "ASN1/ASN1Set.h"
#include "support/Der.h"
#include "support/ErrorChain.h"

namespace Halyard::test {
namespace {

using testing::EndsWith;
using testing::HasSubstr;

// The five parts differ in header form, from a plain INTEGER to the long tag 9f20 and an
// indefinite length. Each is returned with its header and, where it has one, its end mark.
TEST(ASN1Sequence, SplitsIntoComponentsAndKnowsTheirTags) {
    const std::vector<ByteString> parts = {hex("020105"), hex("a2 01 00"), hex("9f20 01 00"), hex("3080 020101 0000"),
                                           hex("04 8101 aa")};
    ASN1Sequence sequence;
    ASSERT_EQ(sequence.fromASN1Object(tlv(0x30, {parts[0], parts[1], parts[2], parts[3], parts[4]})), 0);
    ASSERT_EQ(sequence.count(), 5);
    for (int i = 0; i < sequence.count(); ++i) EXPECT_EQ(sequence.getComponent(i), parts[i]);
    EXPECT_TRUE(sequence.componentIs(0, Tag::Integer));
    // 02 is the universal type 2, not the tagged [2] of a2, though the number is the same.
    EXPECT_FALSE(sequence.componentIsTagged(0, 2));
    EXPECT_TRUE(sequence.componentIsTagged(1, 2));
    EXPECT_FALSE(sequence.componentIs(1, Tag::Integer));
    EXPECT_TRUE(sequence.componentIsTagged(2, 32));

    // One index below the range and one just past the end. Reading there gives an empty view and
    // status 2, while the question for a tag is simply answered with false.
    for (const int index : {-1, 5}) {
        EXPECT_TRUE(sequence.getComponent(index).empty());
        EXPECT_EQ(sequence.status(), 2);
        EXPECT_FALSE(sequence.componentIsTagged(index, 0));
    }
    EXPECT_THAT(errorChain(sequence), EndsWith("index(2),Component No(5) <= index(5) Error"));

    ASSERT_EQ(sequence.fromASN1Object(hex("3000")), 0);
    EXPECT_EQ(sequence.count(), 0);
}

// The SEQUENCE itself is well formed, so the failure is found in the walk (3). In 04 03 aabb the
// component claims three octets where two remain, and the third would come from outside the
// SEQUENCE.
TEST(ASN1Sequence, NoComponentMayLeaveTheContent) {
    const std::pair<const char*, const char*> cases[] = {
        {"04 03 aabb", "nValueLen(5)"},
        {"04 84 fffffffa", "nValueLen(5)"},  // in 32 bits, a step back to the same component
        {"04 82 00", "nValueLen(5)"},
        {"0500 04", "nValueLen(5)"},
        {"0e 00", "checkASN1Member(1)"},
        {"9f 81", "GetHighTag(3)"},
        {"a0 80 0500", "findIndefiniteLengEnd(4)"},
        {"30 80 0500 00", "findIndefiniteLengEnd(5)"},
        {"04 80 0000", "nValueLen(5),A primitive element has an indefinite length."},
        {"30 80 0280 0000 0000", "findIndefiniteLengEnd(5)"},
    };
    for (const auto& [content, frame] : cases) {
        ASN1Sequence sequence;
        // The zeros after the SEQUENCE would complete most of these components.
        EXPECT_EQ(sequence.fromASN1Object(ByteString::concat({tlv(0x30, {hex(content)}), hex("00000000")})), 3);
        EXPECT_THAT(errorChain(sequence), HasSubstr(frame)) << content;
    }
}

TEST(ASN1Sequence, FindsEveryComponentOfALongContentInAnyOrder) {
    // More components than one index entry covers, in every form: each is found from the nearest entry.
    const ByteString forms[] = {
        hex("0500"),       hex("020105"), hex("3080 020101 0000"),  hex("9f8148 01 aa"), hex("a2 03 020101"),
        hex("04 8101 aa"), hex("0000"),   hex("bf20 80 0500 0000"), hex("31 00"),        hex("0c 02 6162")};
    std::vector<ByteString> parts;
    ByteString content;
    for (int i = 0; i < 50; ++i) {
        // 7 and 10 share no factor, so the forms come in the order 0, 7, 4, 1, 8, 5, 2, 9, 6, 3,
        // five times over. The 0000 among them is an ordinary component, since the outer length is
        // definite.
        parts.push_back(forms[(i * 7) % std::size(forms)]);
        content += parts.back();
    }
    const ByteString der = tlv(0x30, {content});
    ASN1Sequence sequence;
    ASSERT_EQ(sequence.fromASN1Object(der, Copy::No), 0);
    ASSERT_EQ(sequence.count(), static_cast<int>(parts.size()));
    // Going backwards, no lookup can build on the one before it.
    for (int i = static_cast<int>(parts.size()) - 1; i >= 0; --i) {
        EXPECT_EQ(sequence[i], parts[i]) << i;
        EXPECT_EQ(sequence.componentIs(i, Tag::Integer), parts[i] == hex("020105")) << i;
        EXPECT_EQ(sequence.componentIsTagged(i, 200), parts[i] == hex("9f8148 01 aa")) << i;
        EXPECT_EQ(sequence.componentIsTagged(i, 32), parts[i] == hex("bf20 80 0500 0000")) << i;
    }
    size_t index = 0;
    for (const ByteView component : sequence) EXPECT_EQ(component, parts[index++]);
    EXPECT_EQ(index, parts.size());

    // Once it grows, what was decoded keeps its bounds and tags.
    sequence.addComponent(hex("010100"));
    EXPECT_EQ(sequence.count(), static_cast<int>(parts.size()) + 1);
    for (size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(sequence[static_cast<int>(i)], parts[i]) << i;
    // Component 3 is form 21 % 10 = 1, the INTEGER 020105.
    EXPECT_TRUE(sequence.componentIs(3, Tag::Integer));
    EXPECT_EQ(sequence[static_cast<int>(parts.size())], hex("010100"));
    EXPECT_EQ(sequence.toASN1Object(), tlv(0x30, {content, hex("010100")}));
}

// 30 and 31 are types 16 and 17 with the constructed bit. Both classes split components alike, so
// only this check keeps them apart.
TEST(ASN1Sequence, IsNotASet) {
    ASN1Sequence sequence;
    EXPECT_EQ(sequence.fromASN1Object(hex("31 00")), 2);
    EXPECT_THAT(errorChain(sequence), EndsWith("TagType(17)is not ASN1_TAG_SEQUENCE"));
    ASN1Set set;
    EXPECT_EQ(set.fromASN1Object(hex("30 00")), 2);
    EXPECT_THAT(errorChain(set), EndsWith("TagType(16)is not ASN1_TAG_SET"));
}

TEST(ASN1Sequence, ChangesAfterABorrowingDecodeAreNotLost) {
    const ByteString der = hex("a1 05 3103 020105");
    ASN1Set set;
    ASSERT_EQ(set.fromASN1Object(der, Copy::No), 0);
    set.addComponent(hex("010100"));
    // The argument comes from the set that is about to grow, so it must survive the move to a
    // larger buffer.
    set.addComponent(set[0]);
    EXPECT_EQ(set[1], hex("010100"));
    // Components stay in the order they were added, repeated ones included, and the explicit [1]
    // read before is still written: 9 octets of content, 11 with the inner header.
    EXPECT_EQ(set.toASN1Object(), hex("a1 0b 3109 020105 010100 020105"));

    ASSERT_EQ(set.fromASN1Object(der, Copy::No), 0);
    set.clear();
    // clear drops the tag as well as the components, or this would begin with a1.
    EXPECT_EQ(set.toASN1Object(), hex("3100"));
}

}  // namespace
}  // namespace Halyard::test
