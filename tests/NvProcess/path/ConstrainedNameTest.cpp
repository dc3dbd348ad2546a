/*
 * Decides whether a name lies within a constraint's base, and what happens when that cannot be
 * told. placeIn answers Within, Outside or Unknown, and GeneralSubtreeSet turns the answer into
 * verdicts. Unknown counts against the name in both directions: it is not permitted, and it is
 * treated as excluded.
 */
#include <gtest/gtest.h>

#include "ASN1Pkix/x509/RGeneralName.h"
#include "NvProcess/path/GeneralSubtreeSet.h"
#include "support/Bytes.h"
#include "support/Der.h"

namespace Halyard::test {
namespace {

using namespace std::string_literals;
using enum ConstrainedName::Place;

constexpr unsigned kDns = RGeneralName::kDnsName;
constexpr unsigned kMail = RGeneralName::kRfc822Name;
constexpr unsigned kUri = RGeneralName::kUniformResourceIdentifier;
constexpr unsigned kIp = RGeneralName::kIpAddress;

// Addresses are written as hex, where a range is the address followed by its mask; other forms are
// taken as text.
ConstrainedName nameOf(unsigned form, const std::string& text) {
    return {form, form == kIp ? hex(text) : ByteString(text), {}};
}

TEST(ConstrainedName, IsPlacedByItsHostOrAddress) {
    // Letter case and a final dot do not matter, and a DNS base matches at label borders, so
    // notgood.com is outside good.com. For mail and URI names a bare host means that host alone,
    // while a leading dot means the hosts below it. Names that parsers could read differently,
    // such as those with a NUL, a backslash, a percent sign or two @ signs, are Unknown. For
    // addresses, 0A01FE03 masked with FFFF0000 is 0A010000 and so Within; 16 octets against a
    // 4-octet range are Outside even under a zero mask.
    const struct {
        unsigned form;
        std::string name;
        std::string base;
        ConstrainedName::Place place;
    } cases[] = {
        {kDns, "WWW.Good.com.", "good.COM", Within},
        {kDns, "notgood.com", "good.com", Outside},
        {kDns, "good.com.evil.org", "good.com", Outside},
        {kDns, "good.com", ".good.com", Outside},
        {kDns, "anything", "", Within},
        {kDns, ".good.com", "good.com", Unknown},
        {kDns, "evil.org\0.good.com"s, "good.com", Unknown},
        {kMail, "kim@GOOD.com", "good.com", Within},
        {kMail, "kim@mail.good.com", "good.com", Outside},
        {kMail, "kim@mail.good.com", ".good.com", Within},
        {kMail, "kim@GOOD.com", "kim@good.com", Within},
        {kMail, "joakim@good.com", "kim@good.com", Outside},
        {kMail, "\"kim@good.com\"@evil.org", "good.com", Unknown},
        {kMail, "invalid@address@good.com", "good.com", Unknown},
        {kMail, "good.com", "good.com", Unknown},
        {kUri, "https://kim:x@Good.com:8443/a@b", "good.com", Within},
        {kUri, "http://good.com@evil.org/", "good.com", Outside},
        {kUri, "http://evil.org?@good.com", "good.com", Outside},
        {kUri, "http://www.good.com", "good.com", Outside},
        {kUri, "http://evil.org\\@good.com", "good.com", Unknown},
        {kUri, "http://%65vil.org", "evil.org", Unknown},
        {kUri, "urn:x://good.com", "good.com", Unknown},
        {kIp, "0A01FE03", "0A010000 FFFF0000", Within},
        {kIp, "0A02FE03", "0A010000 FFFF0000", Outside},
        {kIp, std::string(32, '0'), "00000000 00000000", Outside},
        {kIp, "0A01", "0A010000 FFFF0000", Unknown},
    };
    for (const auto& [form, name, base, place] : cases) {
        // The name is placed in the base, so swapping the two changes the question.
        EXPECT_EQ(nameOf(form, name).placeIn(nameOf(form, base)), place) << name << " in " << base;
    }
}

TEST(ConstrainedName, OneThatCannotBePlacedIsNeitherPermittedNorSpared) {
    const auto directoryName = [](ByteView rdn) {
        ConstrainedName name{RGeneralName::kDirectoryName, {}, {}};
        // addEncoded takes the octets as they come, which is how a malformed name can get as far
        // as the comparison.
        name.directoryName.addEncoded(rdn);
        return name;
    };
    GeneralSubtreeSet subtrees;
    subtrees.add(directoryName(tlv(0x31, {tlv(0x30, {derOid("2.5.4.6"), tlv(0x13, {"KR"})})})));
    // A NULL stands where the SET should hold a type and value.
    const ConstrainedName malformed = directoryName(tlv(0x31, {hex("0500")}));
    // A non-null result names a subtree that speaks against the name. The same set is asked as
    // permitted and as excluded subtrees, and the malformed name fails both ways.
    EXPECT_NE(subtrees.findUnmet(malformed), nullptr);
    EXPECT_NE(subtrees.findExcluding(malformed), nullptr);

    // A directory subtree does not constrain a DNS name, so neither search finds one.
    EXPECT_EQ(subtrees.findUnmet(nameOf(kDns, "good.com")), nullptr);
    EXPECT_EQ(subtrees.findExcluding(nameOf(kDns, "good.com")), nullptr);
}

}  // namespace
}  // namespace Halyard::test
