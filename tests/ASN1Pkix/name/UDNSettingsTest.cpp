/*
 * Pins down how distinguished names are parsed from text, printed, compared and searched. Small
 * helpers build DER for single values, attributes and RDNs, and nameOf() joins them without
 * checks, so malformed names can be tested as well as good ones. Text lists RDNs in the reverse of
 * their DER order, which matters wherever parsed() and nameOf() meet. In the comparisons 0 is a
 * match, 16 a mismatch, and other codes tell what went wrong and on which side.
 */
#include "ASN1Pkix/name/UDNSettings.h"

#include <gmock/gmock.h>

#include "ASN1Pkix/Oids.h"
#include "support/Der.h"

namespace Halyard::test {
namespace {

using namespace std::string_view_literals;
using Rdns = std::vector<ByteString>;

ByteString utf8(ByteView text) {
    return tlv(0x0C, {text});
}
ByteString printable(ByteView text) {
    return tlv(0x13, {text});
}
ByteString ia5(ByteView text) {
    return tlv(0x16, {text});
}
// Takes hex digits instead of text, so that a value can also end in half a character.
ByteString bmp(const char* digits) {
    return tlv(0x1E, {hex(digits)});
}

ByteString attribute(const char* type, ByteView value) {
    return tlv(0x30, {derOid(type), value});
}
ByteString cn(ByteView value) {
    return attribute("2.5.4.3", value);
}
ByteString org(ByteView value) {
    return attribute("2.5.4.10", value);
}
ByteString country(const char* code) {
    return attribute("2.5.4.6", printable(code));
}
ByteString email(const char* address) {
    return attribute("1.2.840.113549.1.9.1", ia5(address));
}

// An empty `second` adds no bytes and gives an RDN with one attribute. The order is kept as given,
// not sorted.
ByteString rdn(ByteView first, ByteView second = {}) {
    return tlv(0x31, {first, second});
}

RRDNSequence nameOf(const Rdns& rdns) {
    RRDNSequence name;
    for (const ByteString& der : rdns) name.addEncoded(der);
    return name;
}

RRDNSequence parsed(ByteView text) {
    RRDNSequence name;
    EXPECT_EQ(UDNSettings::Str2RDN(text, name), 0) << text.text();
    return name;
}

/// The text, followed by the result when that is a failure.
std::string printed(const RRDNSequence& name) {
    // Starts with old content, so a call that appended to the text or left it alone would show.
    ByteString text("stale");
    const int result = UDNSettings::RDN2Str(name, text);
    return std::string(text.text()) + (result != 0 ? "!" + std::to_string(result) : "");
}

TEST(Str2RDN, BuildsTheNameInReverseWithTheKeywordsStringTypes) {
    const std::pair<ByteView, Rdns> cases[] = {
        {"cn=csr, o=pki, c=KR", {rdn(country("KR")), rdn(org(utf8("pki"))), rdn(cn(utf8("csr")))}},
        {" \tCn\t= a  \tb\t, C = kr ", {rdn(country("kr")), rdn(cn(utf8("a b")))}},
        {"O=b+CN=a,E=x@y.kr", {rdn(email("x@y.kr")), rdn(org(utf8("b")), cn(utf8("a")))}},
        {"O=Foo, Inc.+1, CN=a\\,b+", {rdn(cn(utf8("a\\,b+"))), rdn(org(utf8("Foo, Inc.+1")))}},
        {"CN=,O= +CN=  ", {rdn(org(utf8("")), cn(utf8(""))), rdn(cn(utf8("")))}},
        {"CN=가똠", {rdn(cn(utf8(hex("eab080 eb98a0"))))}},
        {"2.5.4.6=KR", {rdn(attribute("2.5.4.6", utf8("KR")))}},
        {"ST=a,S=b", {rdn(attribute("2.5.4.8", utf8("b"))), rdn(attribute("2.5.4.9", utf8("a")))}},
        {"CN=a\0,O=b"sv, {rdn(cn(utf8("a")))}},
        {"", {}},
    };
    for (const auto& [text, rdns] : cases) {
        EXPECT_EQ(parsed(text).takeASN1Object(), nameOf(rdns).takeASN1Object()) << text.text();
    }
}

TEST(Str2RDN, LeavesTheNameEmptyOnFailure) {
    // "CN=" and 253 letters make 256 octets, which still parse; one more gives 1. A keyword of 50
    // letters is too long (2), and one of 49 is merely unknown (3). "CN=xOU=y" has no separator
    // before its second "=". The last entry is a lone blank, which fails although empty text is
    // accepted.
    const std::pair<std::string, int> cases[] = {
        {"CN=" + std::string(253, 'a'), 0},
        {"CN=" + std::string(254, 'a'), 1},
        {std::string(50, 'K') + "=a", 2},
        {std::string(49, 'K') + "=a", 3},
        {"O=b,UID=a", 3},
        {"=a", 3},
        {"CN=xOU=y", 3},
        {"CN=xO=y,C=KR", 3},
        {"CN=a,E=가", 4},
        {"C=a@", 6},
        {"CN=\xC9\xA1", 10},
        {" ", 15},
    };
    for (const auto& [text, result] : cases) {
        // Two old RDNs to begin with: a count of 1 shows that success replaces them, and 0 that
        // failure clears them.
        RRDNSequence name = parsed("O=old,C=KR");
        EXPECT_EQ(UDNSettings::Str2RDN(text, name), result) << text;
        EXPECT_EQ(name.count(), result == 0 ? 1 : 0) << text;
    }
}

TEST(RDN2Str, PrintsWhatParsesBack) {
    // A type without a keyword is printed as its arcs with blanks between them, and Str2RDN reads
    // that form too.
    for (const char* text : {"cn=홍길동+ou=ㄱあ,o=Foo, Inc.,c=KR", "2 5 4 65=x", "street=a,pc=b", ""}) {
        EXPECT_EQ(printed(parsed(text)), text);
    }
}

TEST(RDN2Str, ConvertsEachStringTypeAndHidesNothingBehindANul) {
    // What cannot be shown becomes "?": one for a BMP character, but one for each octet of the
    // two-octet UTF-8 character. A NUL is shown the same way, so the text behind it stays visible.
    // The 5000 letters show that the length limit of Str2RDN does not hold for printing.
    const std::pair<ByteString, std::string> cases[] = {
        {bmp("0041 ac00 4e00"), "A가?"},
        {utf8(hex("41 c3a9")), "A??"},
        {tlv(0x14, {hex("b0a1")}), "가"},
        {ia5("bank\0.evil"sv), "bank?.evil"},
        {bmp("0061 0000 0062 0000"), "a?b?"},
        {printable("bank\0\0"sv), "bank??"},  // at the end too
        {utf8(std::string(5000, 'x')), std::string(5000, 'x')},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(printed(nameOf({rdn(cn(value))})), "cn=" + text);
}

TEST(RDN2Str, StopsAtWhatItCannotPrint) {
    // Printing starts from the last RDN, so "c=KR" is already written when the bad RDN is reached,
    // and it stays in the text after a failure. An empty SET prints nothing and is no error.
    const std::pair<ByteString, const char*> cases[] = {
        {hex("3100"), "c=KR"},
        {hex("3000"), "c=KR!1"},
        {rdn(tlv(0x30, {derOid("2.5.4.3")})), "c=KR!2"},
        {rdn(hex("3008 060455048003 0c00")), "c=KR!3"},
        {rdn(cn(hex("a0010c"))), "c=KR!5"},
        {rdn(cn(hex("1c04 00000041"))), "c=KR!10"},
        {rdn(cn(bmp("004100"))), "c=KR!17"},
        {rdn(cn(hex("020101"))), "c=KR!21"},
    };
    for (const auto& [der, text] : cases) EXPECT_EQ(printed(nameOf({der, rdn(country("KR"))})), text);
}

TEST(CompareByRDN, MatchesValuesAsRfc5280PreparesThem) {
    const std::string longText(1000, 'x');
    // 14 means that the first value could not be prepared, 15 the second. Identical octets match
    // before any preparation, which is why two equal values with a NUL give 0. Case, string type,
    // outer blanks and the length of inner blanks do not count, but a missing inner blank does.
    // Values that are not strings, such as INTEGER, match by their octets only.
    const struct {
        ByteString first, second;
        int result;
    } cases[] = {
        {printable("Seoul"), printable("SEOUL"), 0},
        {utf8("Seoul"), utf8("SEOUL"), 0},
        {printable("abc"), utf8("abc"), 0},
        {ia5(" Hong \t Gil\t"), ia5("Hong Gil"), 0},
        {ia5("Hong Gil"), ia5("HongGil"), 16},
        {utf8(longText + "  a"), utf8(longText + " a"), 0},
        {utf8(longText + "  a"), utf8(longText + " b"), 16},
        {utf8("bank\0.evil"sv), utf8("bank"), 14},       // a NUL cannot be prepared
        {utf8(hex("c3a9")), utf8(hex("c3bc")), 16},      // both print as "??"
        {utf8(hex("e98791")), utf8(hex("e69d8e")), 16},  // two Hanja
        {bmp("0410"), bmp("0411"), 16},
        {bmp("0020 ac00 0009 0020 0041"), bmp("ac00 0020 0041"), 0},
        {bmp("0041 2020"), bmp("0041"), 14},  // U+2020 is no blank, and cannot be prepared
        {hex("020101"), hex("020102"), 16},
        {hex("1a01 61"), hex("1a02 6120"), 0},
        {utf8("bank.example\0"sv), utf8("bank.example"), 14},
        {utf8("bank.example"), printable("bank.example\0"sv), 15},
        {ia5("\0bank"sv), ia5("\0bank"sv), 0},                  // the same octets
        {utf8("bank.example\x01"sv), utf8("bank.example"), 0},  // other controls are mapped to nothing
        {bmp("004100"), bmp("0041"), 14},
        {bmp("0041"), bmp("004100"), 15},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UDNSettings::CompareByRDN(nameOf({rdn(cn(c.first))}), nameOf({rdn(cn(c.second))})), c.result)
            << testing::PrintToString(c.first);
    }
}

TEST(CompareByRDN, PairsRdnsAndTheirAttributesOneToOneInAnyOrder) {
    // Different numbers of RDNs give 1 at once. A partner can be used only once: in
    // "CN=a,CN=a,O=b" against "CN=a,O=b,O=b" the counts agree, but the second CN=a finds nothing
    // left.
    const struct {
        const char *first, *second;
        int result;
    } cases[] = {
        {"", "", 0},
        {"CN=Kim,O=Acme,C=KR", "C=kr,CN=Kim,O=Acme", 0},
        {"CN=a", "O=a", 16},
        {"CN=a", "CN=a,CN=a", 1},
        {"CN=a,CN=a", "CN=a,O=b", 16},
        {"CN=a,CN=a,O=b", "CN=a,O=b,O=b", 16},
        {"CN=a+C=KR,O=b", "O=b,C=kr+CN=a", 0},
        {"CN=a+CN=a", "CN=a+O=b", 16},
        {"CN=a+O=b", "CN=a", 16},
        {"CN=a+O=b,C=KR", "CN=a,O=b+C=KR", 16},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UDNSettings::CompareByRDN(parsed(c.first), parsed(c.second)), c.result) << c.first;
        EXPECT_EQ(UDNSettings::CompareByRDN(parsed(c.second), parsed(c.first)), c.result) << c.first;
    }
}

TEST(CompareByRDN, AMalformedRdnMatchesItselfAndIsAnErrorOtherwise) {
    const ByteString good = rdn(country("KR"));
    // The code tells which side is malformed. CompareBySubtree takes its base as the first side,
    // so a bad RDN in the name gives the asSecond code.
    const struct {
        ByteString rdn;
        int asFirst, asSecond;
    } cases[] = {
        {hex("3000"), 2, 7},
        {hex("3100"), 3, 8},
        {rdn(hex("0500")), 4, 9},
        {rdn(hex("3004 0600 0c00")), 5, 10},
        {rdn(cn(hex("a0010c"))), 12, 13},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UDNSettings::CompareByRDN(nameOf({c.rdn, good}), nameOf({good, c.rdn})), 0);
        EXPECT_EQ(UDNSettings::CompareByRDN(nameOf({c.rdn}), nameOf({good})), c.asFirst);
        EXPECT_EQ(UDNSettings::CompareByRDN(nameOf({good}), nameOf({c.rdn})), c.asSecond);
        EXPECT_EQ(UDNSettings::CompareBySubtree(nameOf({c.rdn}), nameOf({good})), c.asSecond);
    }
}

TEST(CompareBySubtree, TheBaseHasToLeadTheName) {
    // Leading is meant in DER order, so in text the base is the end of the name:
    // "CN=Kim,O=Acme,C=KR" starts with C=KR, then O=Acme. Unlike in CompareByRDN the order of RDNs
    // counts, and a name shorter than its base gives 1.
    const struct {
        const char *name, *base;
        int result;
    } cases[] = {
        {"CN=Kim,O=Acme,C=KR", "O=Acme,C=kr", 0},  {"CN=Kim", "", 0},
        {"O=Acme,C=KR", "O=Acme,C=KR", 0},         {"C=KR", "O=Acme,C=KR", 1},
        {"CN=Kim,O=Acme,C=KR", "C=KR,O=Acme", 16}, {"O=Acme,C=KR,O=Evil,C=US", "O=Acme,C=KR", 16},
        {"CN=a+OU=b,O=Acme", "O=Acme", 0},  // a multi-valued RDN is no way out of an excluded subtree
        {"CN=x,O=Acme+C=KR", "C=KR+O=Acme", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UDNSettings::CompareBySubtree(parsed(c.name), parsed(c.base)), c.result) << c.name;
    }
    // The INTEGER matches by its octets and the country by its prepared text, in either order
    // within the RDN.
    const ByteString number = org(hex("020101"));
    EXPECT_EQ(UDNSettings::CompareBySubtree(nameOf({rdn(number, country("KR"))}), nameOf({rdn(country("kr"), number)})),
              0);
}

TEST(CompareBySubtree, HoldsAValueInEveryStringTypeCaseAndSpacing) {
    const RRDNSequence base = nameOf({rdn(country("KR")), rdn(org(utf8("Bad")))});
    // The tested value is in the name, the second side, so one that cannot be prepared gives 15.
    // An INTEGER is no string and simply differs.
    const struct {
        ByteString value;
        int result;
    } cases[] = {
        {utf8("BAD"), 0},
        {printable("bAd"), 0},
        {bmp("0042 0061 0064"), 0},
        {tlv(0x1C, {hex("00000042 00000041 00000044")}), 0},  // UniversalString
        {tlv(0x14, {"BAD"}), 0},                              // T61String
        {ia5("bad"), 0},
        {tlv(0x1A, {"BAD"}), 0},  // VisibleString
        {tlv(0x1B, {"BAD"}), 0},  // GeneralString
        {utf8(" \t bad \r\n"), 0},
        {bmp("3000 0062 0061 0064 00a0"), 0},          // ideographic and no-break spaces
        {utf8(hex("ef bc a2 ef bd 81 ef bd 84")), 0},  // fullwidth
        {utf8(hex("42 c2 ad 61 e2 80 8b 64")), 0},     // soft hyphen, zero width space
        {utf8(hex("42 61 64 00")), 15},                // a NUL cannot be prepared
        {utf8("B ad"), 16},
        {utf8("Good"), 16},
        {hex("020101"), 16},
        {utf8(hex("42 ff 64")), 15},
        {utf8(hex("42 c1 81 64")), 15},  // an overlong 'A'
        {utf8(hex("ed a0 80")), 15},     // a surrogate
        {bmp("0042 0061 00"), 15},
        {bmp("d800 dc00"), 15},
        {utf8(hex("e2 84 ac 61 64")), 15},  // a script capital B, which NFKC would make a B
        {tlv(0x2C, {utf8("Bad")}), 15},     // constructed
        {printable(hex("42 8c 63")), 15},   // not ASCII
    };
    for (const auto& c : cases) {
        const RRDNSequence name = nameOf({rdn(country("KR")), rdn(org(c.value)), rdn(cn(utf8("Kim")))});
        EXPECT_EQ(UDNSettings::CompareBySubtree(name, base), c.result) << testing::PrintToString(c.value);
    }
}

TEST(CompareBySubtree, FoldsEachScriptAndComposesHangul) {
    // Folding can change the length, as ß matches SS, and single jamo are composed into syllables
    // before the comparison. The dotless ı is not folded to i. Some compatibility characters are
    // mapped, such as ㈜ to (주), while others are refused: the digraph in the name gives 15, the
    // sign in the base 14.
    const struct {
        std::u8string_view name, base;
        int result;
    } cases[] = {
        {u8"ΣΟΦΊΑ ΟΔΟΣ", u8"σοφία οδος", 0},
        {u8"ϐ", u8"Β", 0},
        {u8"МОСКВА ЁЖ", u8"москва ёж", 0},
        {u8"ԱՐՄԱՆ", u8"արման", 0},
        {u8"STRASSE", u8"Straße", 0},
        {u8"ÀÉÎÕÜ Ÿ Ǆ", u8"àéîõü ÿ dž", 15},  // a compatibility digraph
        {u8"ÀÉÎÕÜ ŸŽ ẞ Ạ", u8"àéîõü ÿž ss ạ", 0},
        {u8"İSTANBUL", u8"i̇stanbul", 0},
        {u8"ISTANBUL", u8"ıstanbul", 16},
        {u8"ㄱㅏㄴㅏ", u8"가나", 0},
        {u8"\u1100\u1161\u11A8", u8"각", 0},
        {u8"가\u11A8", u8"각", 0},
        {u8"㈜한국", u8"(주)한국", 0},
        {u8"㉠㉮", u8"ㄱ가", 0},
        {u8"한 국", u8"한국", 16},
        {u8"漢字", u8"漢字", 0},
        {u8"a", u8"™", 14},
    };
    for (const auto& c : cases) {
        const auto named = [](std::u8string_view text) { return nameOf({rdn(org(utf8(utf8Bytes(text))))}); };
        EXPECT_EQ(UDNSettings::CompareBySubtree(named(c.name), named(c.base)), c.result) << utf8Bytes(c.name);
    }
}

TEST(CompareBySubtree, KeepsTheOrderAndTheSetsOfRdns) {
    const struct {
        const char *name, *base;
        int result;
    } cases[] = {
        {"CN=Kim,O=ACME,C=kr", "O=acme,C=KR", 0},
        {"CN=Kim", "", 0},
        {"C=KR", "O=Acme,C=KR", 1},
        {"CN=Kim,O=Acme,C=KR", "C=KR,O=Acme", 16},
        {"CN=a+OU=b,O=Acme", "O=ACME", 0},
        {"CN=x,O=ACME+C=KR", "C=kr+O=Acme", 0},
        {"CN=x,O=ACME+C=KR", "O=Acme", 16},
        {"CN=Acme", "O=Acme", 16},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UDNSettings::CompareBySubtree(parsed(c.name), parsed(c.base)), c.result) << c.name;
    }
    // Only a value whose type the other RDN holds is prepared.
    const ByteString unpreparable = cn(utf8(hex("ff")));
    // The types differ, so the broken UTF-8 is never looked at. With CN on both sides it has to be
    // prepared and fails, unless the octets are identical.
    EXPECT_EQ(UDNSettings::CompareBySubtree(nameOf({rdn(unpreparable)}), parsed("O=Acme")), 16);
    EXPECT_EQ(UDNSettings::CompareBySubtree(nameOf({rdn(unpreparable)}), parsed("CN=Acme")), 15);
    EXPECT_EQ(UDNSettings::CompareBySubtree(nameOf({rdn(unpreparable)}), nameOf({rdn(unpreparable)})), 0);
    EXPECT_EQ(UDNSettings::CompareBySubtree(nameOf({hex("3100")}), parsed("CN=Acme")), 8);
    // A PrintableString that is not ASCII cannot be prepared: no answer here may say "outside".
    const auto printableOrg = [](const char* digits) { return nameOf({rdn(org(printable(hex(digits))))}); };
    // Neither value can be prepared; 14 is the code for the base.
    EXPECT_EQ(UDNSettings::CompareBySubtree(printableOrg("8c43"), printableOrg("8c63")), 14);
}

TEST(CompareByName, PairsNormalisedComponentsOneToOne) {
    std::string many;
    // More than 9000 octets, so CompareByName cannot share the limit of 256 that Str2RDN has. Each
    // part ends in a comma, which is cut off where `many` comes last.
    for (int i = 0; i < 30; ++i) many += "OU=" + std::string(300, 'a') + std::to_string(i) + ",";
    // Works on text, and 1 means no match. Components pair up in any order, without regard to case
    // or runs of blanks, and keyword aliases such as ST and STREET are equal. Identical texts do
    // not always match: an unknown keyword gives 3, and empty text, text without "=" or "CN=a+O=b"
    // gives 1. A dotted OID is not taken for its keyword and gives 4.
    const struct {
        std::string first, second;
        int result;
    } cases[] = {
        {"CN=Kim Gil-dong, O=Acme, C=KR", "c=kr,o=ACME,\tcn=kim   gil-dong ", 0},
        {"CN=Kim&Lee", "CN=KIM&LEE", 1},
        {"CN=\x8C\x63", "CN=\x8C\x43", 1},  // trail bytes that look like the letters c and C
        {"ST=Main Road,PC=1", "STREET=Main Road,POSTALCODE=1", 0},
        {"S=Seoul", "ST=Seoul", 1},
        {"CN=Kim, Gil, O=Acme", "O=Acme, CN=Kim, Gil", 0},
        {"CN=a,CN=b", "CN=a,CN=a", 1},
        {"CN=a", "CN=a,O=b", 1},
        {"CN=aO=b", "CN=xO=b", 1},
        {"CN=a+O=b", "cn=a+o=b", 1},
        {"one", "two", 1},
        {"", "", 1},
        {many + "C=KR", "C=KR," + many.substr(0, many.size() - 1), 0},
        {many + "C=KR", many + "C=US", 1},
        {"UID=x", "UID=x", 3},
        {"CN=a+O=b", "CN=a+O=b", 1},
        {"garbage", "garbage", 1},
        {"zz=1", "zz=1", 3},
        {"CN=a", std::string(50, 'K') + "=a", 2},
        {"UID=x", "uid=x", 3},
        {"CN=x", "2.5.4.3=x", 4},
    };
    for (const auto& c : cases) EXPECT_EQ(UDNSettings::CompareByName(c.first, c.second), c.result) << c.first;
}

TEST(IncludeAttributes, GivesEveryValueOfTheType) {
    const RRDNSequence name = parsed("CN=x+E=c@z,E=b@z,E=a@z,C=KR");
    std::vector<ByteView> values;
    EXPECT_EQ(UDNSettings::IncludeAttributes(oid::kCommonName, parsed("C=KR"), values), 0);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(UDNSettings::IncludeAttributes(oid::kEmailAddress, name, values), 0);
    // Values come in DER order, the reverse of the text, each with its tag and length. `name` is
    // still alive here, while the calls below pass temporaries and check only the result.
    EXPECT_THAT(values, testing::ElementsAre(ia5("a@z"), ia5("b@z"), ia5("c@z")));
    // A malformed RDN is an error even though a value of the type was found before it.
    EXPECT_EQ(UDNSettings::IncludeAttributes(oid::kEmailAddress, nameOf({rdn(email("a@z")), rdn(hex("0500"))}), values),
              3);
    EXPECT_EQ(UDNSettings::IncludeAttributes(oid::kEmailAddress, nameOf({rdn(email("a@z")), hex("3100")}), values), 2);
}

}  // namespace
}  // namespace Halyard::test
