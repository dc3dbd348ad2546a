/*
 * Exercises the calls that build and read an object set, which is a DER SEQUENCE OF OCTET STRING
 * held in one binary string. The fixture's helpers share one handle and two output strings: add
 * grows `set` in place, while count and get take a set as bytes, so that tests can also feed them
 * hand-made ones. The tests go from growing and reading back, through the empty set and malformed
 * input, to the order in which arguments are checked.
 */
#include <gmock/gmock.h>

#include <functional>

#include "support/Api.h"
#include "support/Bytes.h"
#include "support/Der.h"

namespace Halyard::test {
namespace {

class ObjectSet : public testing::Test {
protected:
    /// The set held in `set`, or a status.
    int add(ByteView item) { return LARK_UTIL_AddObject(handle, In(item), set); }
    int count(ByteView objects, int& number) { return LARK_UTIL_GetObjectCount(handle, In(objects), &number); }
    int get(ByteView objects, int index) { return LARK_UTIL_GetObject(handle, In(objects), index, object); }

    const Handle handle;
    Out set;
    Out object;
};

TEST_F(ObjectSet, KeepsItsObjectsInTheOrderAdded) {
    // The second object is itself the encoding of an empty set, yet must come back as plain
    // octets. The third, at 300 octets (0x012C), needs a length field in DER's long form.
    const ByteString objects[] = {ByteString("a"), hex("3000"), noise(300)};
    for (const ByteString& item : objects) ASSERT_EQ(add(item), LARK_OK) << handle.error();
    EXPECT_EQ(set, tlv(0x30, {tlv(0x04, {objects[0]}), tlv(0x04, {objects[1]}), tlv(0x04, {objects[2]})}));

    int number = -1;
    ASSERT_EQ(count(set, number), LARK_OK);
    EXPECT_EQ(number, 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(get(set, i), LARK_OK);
        EXPECT_EQ(object, objects[i]);
    }
    EXPECT_EQ(get(set, 3), LARK_ERR_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(handle.error(),
              "[LARK_UTIL_GetObject] 객체 집합에는 3개의 객체를 포함하고 있으므로 3번째(0-base) 객체는 획득할 수 "
              "없습니다.");
}

TEST_F(ObjectSet, TheEmptySetCountsNothingAndHandsOutNothing) {
    int number = -1;
    ASSERT_EQ(count(hex("3000"), number), LARK_OK);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(get(hex("3000"), 0), LARK_ERR_INDEX_OUT_OF_RANGE);
    EXPECT_THAT(handle.error(), testing::HasSubstr("0개의 객체를 포함하고 있으므로 0번째(0-base)"));
}

TEST_F(ObjectSet, RefusesWhatIsNoSetAndLeavesTheCallersSetAlone) {
    // A set is one SEQUENCE OF OCTET STRING, read to its end: not two sets, one with an octet after it, or a list of
    // anything else, in part or whole.
    const ByteString notSets[] = {hex("0401 61"),
                                  hex("30"),
                                  hex("3004 0401 61"),
                                  noise(16),
                                  hex("3003 040161 3003 040162"),
                                  hex("3003 040161 00"),
                                  hex("3003 020105"),
                                  hex("3006 0401 61 020105"),
                                  hex("3005 3003 040161")};
    // For instance, 3004 announces four content octets where three follow, and 3006 0401 61 020105
    // is well formed but has an INTEGER as its second element.
    for (const ByteString& bad : notSets) {
        // add takes the existing set from `set`, so the bad octets are put there directly.
        ASSERT_EQ(LARK_BINSTR_SetData(bad.data(), static_cast<int>(bad.length()), set), LARK_OK);
        EXPECT_EQ(add("x"), LARK_ERR_BAD_OBJECT_SET) << bad.toHex().c_str();
        EXPECT_EQ(set, bad);
        int number = -1;
        EXPECT_EQ(count(bad, number), LARK_ERR_BAD_OBJECT_SET) << bad.toHex().c_str();
        EXPECT_EQ(number, -1);
        EXPECT_EQ(get(bad, 0), LARK_ERR_BAD_OBJECT_SET) << bad.toHex().c_str();
        EXPECT_EQ(handle.error(), "[LARK_UTIL_GetObject] 잘못된 객체 집합 형식입니다.");
    }
}

TEST_F(ObjectSet, ArgumentsAreCheckedInOrder) {
    int number = 0;
    // Where a call has several wrong arguments, the message shows which check came first.
    // GetObject with no set, index -1 and no output complains of the set, and with a set given it
    // complains of the output before the index. In("x") is no set either, but the arguments are
    // checked before it is parsed.
    const std::pair<std::function<int()>, const char*> cases[] = {
        {[&] { return LARK_UTIL_AddObject(handle, nullptr, nullptr); }, "추가할 객체를 지정해 주세요."},
        {[&] { return LARK_UTIL_AddObject(handle, In("x"), nullptr); }, "pObjs의 포인터가 NULL입니다."},
        {[&] { return LARK_UTIL_GetObjectCount(handle, In(""), nullptr); }, "객체 집합을 지정해 주세요."},
        {[&] { return LARK_UTIL_GetObjectCount(handle, In("x"), nullptr); }, "pCnt의 포인터가 NULL입니다."},
        {[&] { return LARK_UTIL_GetObject(handle, nullptr, -1, nullptr); }, "객체 집합을 지정해 주세요."},
        {[&] { return LARK_UTIL_GetObject(handle, In("x"), -1, nullptr); }, "pObj의 포인터가 NULL입니다."},
        {[&] { return LARK_UTIL_GetObject(handle, In("x"), -1, object); }, "nIndex가 0보다 작습니다."},
    };
    for (const auto& [call, message] : cases) {
        EXPECT_EQ(call(), LARK_ERR_BAD_ARGUMENT) << message;
        EXPECT_THAT(handle.error(), testing::EndsWith(std::string("] ") + message));
    }
    EXPECT_EQ(count(hex("3000"), number), LARK_OK) << "an empty set is still a set";
}

}  // namespace
}  // namespace Halyard::test
