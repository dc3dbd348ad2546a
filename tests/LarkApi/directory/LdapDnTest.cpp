#include "LarkApi/directory/LdapDn.h"

#include <gtest/gtest.h>

#include "support/Der.h"

namespace Halyard::test {
namespace {

ByteString attribute(const char* oid, u8 stringTag, ByteView value) {
    return tlv(0x30, {derOid(oid), tlv(stringTag, {value})});
}

ByteString rdn(std::initializer_list<ByteView> attributes) {
    return tlv(0x31, attributes);
}

constexpr u8 kUtf8 = 0x0C;
constexpr u8 kPrintable = 0x13;
constexpr u8 kBmp = 0x1E;

ByteString named(ByteView commonName, u8 tag = kUtf8) {
    return tlv(0x30, {rdn({attribute("2.5.4.6", kPrintable, "KR")}), rdn({attribute("2.5.4.3", tag, commonName)})});
}

TEST(LdapDn, NoValueChangesTheShapeOfTheName) {
    const std::pair<ByteString, std::string> cases[] = {
        {named("Plain CA"), "CN=Plain CA,C=KR"},
        {named("a,o=Injected"), "CN=a\\,o\\=Injected,C=KR"},
        {named("a+ou=X"), "CN=a\\+ou\\=X,C=KR"},
        {named("back\\slash"), "CN=back\\\\slash,C=KR"},
        {named(" leading and trailing "), "CN=\\ leading and trailing\\ ,C=KR"},
        {named("#1"), "CN=\\#1,C=KR"},
        {named("\"CA,ou=Other\""), "CN=\\\"CA\\,ou\\=Other\\\",C=KR"},
        {named("semi;less<more>"), "CN=semi\\;less\\<more\\>,C=KR"},
        {named(ByteString::concat({"bank", hex("00"), ".evil"})), "CN=bank\\00.evil,C=KR"},
        {named("Bank, Inc."), "CN=Bank\\, Inc.,C=KR"},
        {named(hex("D55C AE00"), kBmp), "CN=\xED\x95\x9C\xEA\xB8\x80,C=KR"},
        {tlv(0x30, {rdn({attribute("2.5.4.3", kUtf8, "Kim"), attribute("2.5.4.11", kUtf8, "Sales")})}),
         "CN=Kim+OU=Sales"},
        {tlv(0x30, {rdn({attribute("2.5.4.8", kUtf8, "Seoul"), attribute("1.2.3.4", kUtf8, "x")})}),
         "ST=Seoul+1.2.3.4=#0C0178"},
        {tlv(0x30, {rdn({tlv(0x30, {derOid("2.5.4.3"), derInteger(5)})})}), "CN=#020105"},
        {tlv(0x30), ""},
    };
    for (const auto& [name, dn] : cases) {
        std::string built = "old";
        EXPECT_TRUE(ldapDnOf(name, built)) << dn;
        EXPECT_EQ(built, dn);
    }
    std::string built;
    for (const ByteString& malformed : {ByteString("junk"), tlv(0x30, {tlv(0x31)}), tlv(0x30, {tlv(0x31, {"x"})})}) {
        EXPECT_FALSE(ldapDnOf(malformed, built)) << toHex(malformed).c_str();
    }
}

}  // namespace
}  // namespace Halyard::test
