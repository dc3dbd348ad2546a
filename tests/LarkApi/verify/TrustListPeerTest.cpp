/*
 * Signs trust lists with issueTrustList and asks verifyCTL whether they vouch for a root that the
 * handle does not trust by itself. The fixture holds one Verifier with its clock inside the
 * default validity period, so a case usually departs from a good list in a single field and the
 * status names that departure. Later tests add extensions, alter a signed byte and move the clock
 * over both ends of the period.
 */
#include <gmock/gmock.h>

#include "LarkApi/verify/TrustList.h"
#include "LarkApi/verify/TrustLists.h"
#include "LarkApi/verify/Verifier.h"
#include "support/ScopedEnv.h"

namespace Halyard::test {
namespace {

class TrustList : public testing::Test {
protected:
    // Lies between the default thisUpdate and nextUpdate of TrustListOrder, so dates decide
    // nothing until a test sets its own.
    TrustList() { verifier.setTime("20210601000000Z"); }

    // The subject and the trusted root are fixed, so the list and the clock decide the status. The
    // call runs on the verifier's own context, which is why verifier.error() can explain the
    // result afterwards.
    int judge(ByteView list) const {
        const ApiCall call(*static_cast<LarkApiContext*>(verifier), "test");
        return verifyCTL(call, list, foreignRoot().certificate, TestPki::root().certificate);
    }

    const Verifier verifier;
};

TEST_F(TrustList, VouchesOnlyWhenAllIsInOrder) {
    // Kept so that the -nocerts case still names the content type of a trust list; the case with
    // empty options loses it, and openssl then signs the list as plain data.
    const std::string asTrustList = TrustListOrder().options;
    const std::pair<TrustListOrder, int> cases[] = {
        {{}, LARK_OK},
        {{.digest = "sha256", .digestOid = "2.16.840.1.101.3.4.2.1"}, LARK_OK},
        {{.options = asTrustList + " -nocerts"}, LARK_OK},
        {{.subject = TestPki::ca().certificate}, LARK_ERR_UNTRUSTED_ROOT},
        {{.signer = foreignRoot()}, LARK_ERR_CTL_UNTRUSTED},
        {{.signer = TestPki::bob()}, LARK_ERR_CTL_UNTRUSTED},
        {{.digestOid = "1.2.3"}, LARK_ERR_UNSUPPORTED_HASH},
        {{.usage = "1.2.410.200004.8.1.1.2"}, LARK_ERR_BAD_CTL},
        {{.version = 2}, LARK_ERR_BAD_CTL},
        {{.options = ""}, LARK_ERR_BAD_CTL},
    };
    for (const auto& row : cases) {
        // The pointer difference is the index of the failing row.
        EXPECT_EQ(judge(issueTrustList(row.first)), row.second) << &row - cases << verifier.error();
    }
}

// No extension of a list is acted on: a critical one, in any spelling of TRUE, refuses the list.
TEST_F(TrustList, AListWithACriticalExtensionIsRefused) {
    // Empty text omits the BOOLEAN, which then defaults to FALSE. 0101FF is TRUE in DER, and
    // 010101 is TRUE in BER, where a nonzero octet is enough.
    const auto extension = [](const char* critical) {
        return tlv(0x30, {derOid("1.3.6.1.4.1.32473.8"), hex(critical), tlv(0x04, {hex("0500")})});
    };
    const std::pair<ByteString, int> cases[] = {
        {tlv(0x30, {extension("")}), LARK_OK},
        {tlv(0x30, {extension("0101FF")}), LARK_ERR_BAD_CTL},
        {tlv(0x30, {extension("010101")}), LARK_ERR_BAD_CTL},
        {tlv(0x30, {extension(""), extension("0101FF")}), LARK_ERR_BAD_CTL},
        {tlv(0x30, {tlv(0x30, {derOid("2.5.29.19"), hex("0101FF"), tlv(0x04, {hex("3000")})})}), LARK_ERR_BAD_CTL},
    };
    for (const auto& [extensions, status] : cases) {
        EXPECT_EQ(judge(issueTrustList({.extensions = extensions})), status)
            << extensions.toHex().c_str() << verifier.error();
    }
}

TEST_F(TrustList, AChangedListIsRefused) {
    ByteString list = issueTrustList({});
    // Turns the "a" of the first entry into a backquote; no DER length changes, so the list still
    // parses and only its signature can tell.
    list[list.find("another")] ^= 1;
    EXPECT_EQ(judge(list), LARK_ERR_BAD_CTL);
}

TEST_F(TrustList, HoldsFromThisUpdateToNextUpdate) {
    const ByteString list = issueTrustList({});
    // Both ends belong to the period: the second before the first and the second after the last
    // are refused.
    const std::pair<const char*, int> cases[] = {{"20201231235959Z", LARK_ERR_CTL_NOT_YET_VALID},
                                                 {"20210101000000Z", LARK_OK},
                                                 {"20220101000000Z", LARK_OK},
                                                 {"20220101000001Z", LARK_ERR_CTL_EXPIRED}};
    for (const auto& [time, status] : cases) {
        verifier.setTime(time);
        EXPECT_EQ(judge(list), status) << time;
    }

    // The texts tell the dates as written, before 1970 as after.
    const ScopedEnv zone("TZ", "UTC");
    verifier.setTime("20210601000000Z");
    // UTCTime years from 50 on belong to the 1900s, so this list ran from 1950 to 1960.
    EXPECT_EQ(judge(issueTrustList({.thisUpdate = "500101000000Z", .nextUpdate = "600101000000Z"})),
              LARK_ERR_CTL_EXPIRED);
    EXPECT_THAT(verifier.error(), ::testing::HasSubstr("1960-01-01 00:00:00"));
}

}  // namespace
}  // namespace Halyard::test
