/*
 * Holds PCertListProcess to the PKITS suite, to lists that the test PKI issues to order, and to
 * lists taken apart and put together again with the DER helpers. Most tests walk a table whose
 * rows name an input and the exact code expected, since a refusal with the wrong code counts as a
 * failure too. A list has to be parsed with code 0 before a serial is looked up or an entry is
 * read from it, and verdictOf folds those two steps into one number. The entry tests call
 * checkEntry directly, to compare its two ways of reading the same octets.
 */
#include <gmock/gmock.h>

#include "NvProcess/cert/PCertUtil2.h"
#include "NvProcess/revocation/PCertListProcess.h"
#include "support/Bytes.h"
#include "support/Der.h"
#include "support/peers/Issuer.h"
#include "support/peers/Pkits.h"

namespace Halyard::test {
namespace {

// Beside the codes of parseCertList.
constexpr int kGood = 0;
// Negative, so that it cannot be confused with a code of parseCertList, which verdictOf hands on
// unchanged and which the tables give as positive numbers such as 17 or 52.
constexpr int kRevoked = -1;
// Code 6 of isRevoked, negated by verdictOf: the list parsed, but the lookup gave no plain yes or
// no.
constexpr int kOnlySomeReasons = -6;

// Three sources share the one result: a parse code comes back as it is, a lookup code comes back
// negated, and a clean lookup becomes kGood or kRevoked. A 43 therefore means that parsing refused
// the list, and a -6 that the lookup returned 6.
int verdictOf(ByteView crl, ByteView signer, ByteView cert, bool strict = false) {
    PCertListProcess list;
    // Set before parsing, because parseCertList itself applies the strict rules: codes 49 and 50
    // of the strict table come out of it.
    list.m_bMandatory = strict;
    if (const int code = list.parseCertList(crl, signer, cert)) return code;
    bool revoked = false;
    // The serial is taken from the same certificate that parsing was given, so the scope of the
    // list and the lookup concern one certificate.
    if (const int code = list.isRevoked(PCertUtil2().getSerialNo(cert), revoked)) return -code;
    return revoked ? kRevoked : kGood;
}

// Each row pairs an end-entity certificate with one list and the certificate that is to verify it.
// A test may appear twice with different lists: InvalidonlySomeReasonsTest15 is revoked by one of
// its lists, while the other answers for only some reasons and gives -6.
TEST(CertList, PkitsNeverFindsARevokedCertificateGood) {
    const struct {
        const char* test;
        std::string signer;
        int verdict;
        // Built from the signer unless a row gives a fourth value: "GoodCA" reads GoodCACRL, while
        // TwoCRLsCA names TwoCRLsCAGoodCRL itself. The default works because members are
        // initialised in order of declaration, so signer has to stay above crl.
        std::string crl = signer + "CRL";
    } cases[] = {
        {"ValidSignaturesTest1", "GoodCA", kGood},
        {"InvalidRevokedEETest3", "GoodCA", kRevoked},
        {"InvalidBadCRLSignatureTest4", "BadCRLSignatureCA", 21},
        {"InvalidBadCRLIssuerNameTest5", "BadCRLIssuerNameCA", 17},
        {"InvalidWrongCRLTest6", "WrongCRLCA", 17},
        {"ValidTwoCRLsTest7", "TwoCRLsCA", kGood, "TwoCRLsCAGoodCRL"},
        {"InvalidUnknownCRLEntryExtensionTest8", "UnknownCRLEntryExtensionCA", 52},
        {"InvalidUnknownCRLExtensionTest9", "UnknownCRLExtensionCA", 47},
        {"InvalidUnknownCRLExtensionTest10", "UnknownCRLExtensionCA", 47},
        {"ValidGeneralizedTimeCRLnextUpdateTest13", "GeneralizedTimeCRLnextUpdateCA", kGood},
        {"ValidNegativeSerialNumberTest14", "NegativeSerialNumberCA", kRevoked},  // 255 and -1 differ in sign alone
        {"InvalidNegativeSerialNumberTest15", "NegativeSerialNumberCA", kRevoked},
        {"ValidLongSerialNumberTest16", "LongSerialNumberCA", kGood},
        {"ValidLongSerialNumberTest17", "LongSerialNumberCA", kGood},
        {"InvalidLongSerialNumberTest18", "LongSerialNumberCA", kRevoked},
        {"ValidSeparateCertificateandCRLKeysTest19", "SeparateCertificateandCRLKeysCRLSigning", kGood,
         "SeparateCertificateandCRLKeysCRL"},
        {"InvalidSeparateCertificateandCRLKeysTest20", "SeparateCertificateandCRLKeysCRLSigning", kRevoked,
         "SeparateCertificateandCRLKeysCRL"},
        {"InvalidkeyUsageCriticalcRLSignFalseTest4", "keyUsageCriticalcRLSignFalseCA", 25},

        {"ValiddistributionPointTest1", "distributionPoint1CA", kGood},
        {"InvaliddistributionPointTest2", "distributionPoint1CA", kRevoked},
        {"InvaliddistributionPointTest3", "distributionPoint1CA", 43},
        {"ValiddistributionPointTest4", "distributionPoint1CA", 43},  // a relative name
        {"InvaliddistributionPointTest6", "distributionPoint2CA", 43},
        {"InvaliddistributionPointTest8", "distributionPoint2CA", 43},
        {"InvaliddistributionPointTest9", "distributionPoint2CA", 43},
        {"ValidNoissuingDistributionPointTest10", "NoissuingDistributionPointCA", kGood},
        {"InvalidonlyContainsUserCertsCRLTest11", "onlyContainsUserCertsCA", 44},
        {"InvalidonlyContainsCACertsCRLTest12", "onlyContainsCACertsCA", 45},
        {"ValidonlyContainsCACertsCRLTest13", "onlyContainsCACertsCA", kGood},
        {"InvalidonlyContainsAttributeCertsTest14", "onlyContainsAttributeCertsCA", 46},
        {"InvalidonlySomeReasonsTest15", "onlySomeReasonsCA1", kRevoked, "onlySomeReasonsCA1compromiseCRL"},
        {"InvalidonlySomeReasonsTest15", "onlySomeReasonsCA1", kOnlySomeReasons, "onlySomeReasonsCA1otherreasonsCRL"},
        {"InvalidonlySomeReasonsTest17", "onlySomeReasonsCA2", kOnlySomeReasons, "onlySomeReasonsCA2CRL1"},
        {"ValidIDPwithindirectCRLTest22", "indirectCRLCA1", kGood},
        {"InvalidIDPwithindirectCRLTest23", "indirectCRLCA1", kRevoked},
        {"ValidIDPwithindirectCRLTest24", "indirectCRLCA1", kGood},
        {"ValidIDPwithindirectCRLTest25", "indirectCRLCA1", kGood},  // its serial is listed for another issuer
        {"InvalidIDPwithindirectCRLTest26", "indirectCRLCA1", 14},
        {"InvalidcRLIssuerTest27", "GoodCA", 38},
        {"ValidcRLIssuerTest28", "indirectCRLCA3cRLIssuer", kGood},
        {"InvalidcRLIssuerTest31", "indirectCRLCA5", kRevoked},
        {"InvalidcRLIssuerTest32", "indirectCRLCA5", kRevoked},  // the issuer is carried over from the entry before
        {"ValidcRLIssuerTest33", "indirectCRLCA5", kGood},
        {"InvalidcRLIssuerTest34", "indirectCRLCA5", kRevoked},
        {"InvalidcRLIssuerTest35", "indirectCRLCA5", 14},

        {"InvaliddeltaCRLIndicatorNoBaseTest1", "deltaCRLIndicatorNoBaseCA", 47},
        {"ValiddeltaCRLTest2", "deltaCRLCA1", kGood},
        {"InvaliddeltaCRLTest3", "deltaCRLCA1", kRevoked},
        {"InvaliddeltaCRLTest3", "deltaCRLCA1", 47, "deltaCRLCA1deltaCRL"},
        {"InvaliddeltaCRLTest4", "deltaCRLCA1", 47, "deltaCRLCA1deltaCRL"},
    };
    for (const auto& [test, signer, verdict, crl] : cases) {
        // The signer's certificate is found by adding "Cert" to its name. With the separate keys
        // this is the certificate of the CRL signing key, not the one that signed the end entity.
        EXPECT_EQ(verdictOf(pkits::crl(crl), pkits::certificate(signer + "Cert"), pkits::testCase(test).endEntity),
                  verdict)
            << test << " against " << crl;
    }
}

// Every list is judged twice, with m_bMandatory off and on. Rows with equal numbers are refusals,
// or a pass, that strictness does not alter; where the numbers differ, the lenient run passes and
// only the strict one refuses, such as 0 against 50 for a list without a number.
TEST(CertList, TheStrictRulesAskForMore) {
    const struct {
        // A row names just the fields that it changes; the others keep the defaults of CrlOrder,
        // so the first row is the unchanged list that both runs must accept.
        CrlOrder order;
        int lenient;
        int strict;
    } cases[] = {
        {{}, kGood, kGood},
        {{.nextUpdate = ""}, 28, 28},
        {{.number = std::nullopt}, kGood, 50},
        {{.extensions = ""}, kGood, 49},
        {{.extensions = "1.2.3.4 = DER:0500\n"}, kGood, 49},
        {{.extensions = "2.5.29.27 = DER:020101\n"}, 47, 47},  // a delta CRL that does not say "critical"
        {{.extensions = "2.5.29.35 = DER:300380010A\n"}, 35, 35},
        {{.extensions = "issuerAltName = critical,DNS:other.kr\n"}, 36, 36},
    };
    for (const auto& [order, lenient, strict] : cases) {
        SCOPED_TRACE(order.extensions);
        const ByteString crl = issueCrl(order);
        // Bob's serial is not in these lists, so kGood here means that the list was accepted and
        // the lookup found nothing.
        EXPECT_EQ(verdictOf(crl, TestPki::ca().certificate, TestPki::bob().certificate), lenient);
        EXPECT_EQ(verdictOf(crl, TestPki::ca().certificate, TestPki::bob().certificate, true), strict);
    }
}

// RFC 5280, 5.3: whichever entry carries it, a critical entry extension that is not understood bars the whole CRL.
// Only reasonCode and certificateIssuer are acted on in an entry: any other marked critical, invalidityDate and
// holdInstructionCode among them, refuses the list.
TEST(CertList, AnEntryExtensionThatIsNotActedOnMustNotBeCritical) {
    // The third value is the OID as the error text spells it, its arcs parted by spaces. It is
    // empty where the list is accepted, as no text is compared then.
    const std::tuple<std::string, int, const char*> cases[] = {
        {"1.2.3.4 = DER:0500", kGood, ""},
        {"1.2.3.4 = critical,DER:0500", 52, "1 2 3 4"},
        {"2.5.29.24 = DER:180F32303230313233313030303030305A", kGood, ""},  // invalidityDate
        {"2.5.29.24 = critical,DER:180F32303230313233313030303030305A", 52, "2 5 29 24"},
        {"2.5.29.23 = critical,DER:06072A8648CE380202", 52, "2 5 29 23"},  // holdInstructionCode
        {"2.5.29.21 = critical,DER:0A0101", kGood, ""},                    // reasonCode
    };
    for (const auto& [extension, verdict, oid] : cases) {
        SCOPED_TRACE(extension);
        // The extension under test sits in the middle entry, between two plain ones, and belongs
        // to a serial that nobody looks up. A check confined to the first entry, the last, or the
        // one that matches would miss it.
        const ByteString crl =
            issueCrl({.revoked = {{"01", 1}, {"02", std::nullopt, "20210101000000Z", extension}, {"03", 1}}});
        // The rule does not depend on strictness: both settings have to give the same code.
        for (const bool strict : {false, true}) {
            PCertListProcess list;
            list.m_bMandatory = strict;
            // No lookup follows: the refusal has to come from parsing, before a caller can ask
            // about any serial.
            EXPECT_EQ(list.parseCertList(crl, TestPki::ca().certificate, TestPki::bob().certificate), verdict);
            if (verdict != kGood) {
                EXPECT_THAT(list.errorText().c_str(),
                            testing::HasSubstr(std::string("parseCertList-extension(52),CRL Entry Extension(") + oid +
                                               ", critical) is UNKNOWN"));
            }
        }
    }
}

// RFC 5280, 5.3: an extension twice in an entry, or a critical one that is not acted on, bars the whole list, whichever
// entry carries it, before or after the one looked up, the entry or the list in the definite or the indefinite form.
TEST(CertList, AnEntryThatBarsTheListBarsItWhereverItStands) {
    // Position in the tbsCertList of a version 2 list with a nextUpdate: version 0, signature 1,
    // issuer 2, thisUpdate 3, nextUpdate 4, revokedCertificates 5. Without a nextUpdate the
    // entries would move to 4.
    constexpr size_t kRevokedList = 5;
    // Serial 80, at index 2, is the one looked up. The faults go into indexes 1 and 3, so one
    // stands before the match and one after it, where a search that stops at the match would not
    // arrive.
    const ByteString crl = issueCrl({.revoked = {{"01", 1},
                                                 {"02", 1, "20210101000000Z", "1.2.3.4 = DER:0500"},
                                                 {"80", 1},
                                                 {"03", 1, "20210101000000Z", "1.2.3.4 = DER:0500"}}});
    const ByteString tbs = derAt(crl, {0});
    const std::vector<ByteString> entries = derChildren(derAt(tbs, {kRevokedList}));
    // Entries 1 and 3 hold a reasonCode and then 1.2.3.4.
    const auto joined = [](const std::vector<ByteString>& elements) {
        // The DER helpers return children as separate elements; joining them gives the contents
        // octets that a new outer header is put around.
        ByteString content;
        for (const ByteString& element : elements) content = ByteString::concat({content, element});
        return content;
    };
    // Keeps the serial and the date of the entry and replaces only its third field. The indefinite
    // form is applied to the entry alone; the extension list inside it stays definite.
    const auto withExtensions = [&](size_t at, const std::vector<ByteString>& extensions, bool isIndefinite) {
        const std::vector<ByteString> fields = derChildren(entries[at]);
        const ByteString list = tlv(0x30, {joined(extensions)});
        return isIndefinite ? indefiniteTlv(0x30, {fields[0], fields[1], list})
                            : tlv(0x30, {fields[0], fields[1], list});
    };
    // Works from the inside out: the changed entry goes into the list, the list into the
    // tbsCertList, and that into the CRL, so that derReplace can fit the lengths around each. The
    // signature stays as issued, which is why the result is parsed below without a signer.
    const auto listWith = [&](size_t at, ByteView entry, bool isIndefinite) {
        std::vector<ByteString> changed = entries;
        changed[at] = entry;
        const ByteString list = isIndefinite ? indefiniteTlv(0x30, {joined(changed)}) : tlv(0x30, {joined(changed)});
        return derReplace(crl, {0}, derReplace(tbs, {kRevokedList}, list));
    };
    const ByteString reason = derChildren(derAt(entries[1], {2}))[0];
    const ByteString demand = tlv(0x30, {derOid("1.2.3.4"), hex("0101FF"), tlv(0x04, {hex("0500")})});
    const ByteString note = derChildren(derAt(entries[1], {2}))[1];
    // The first row is the control: the same extensions put back by the same steps must still give
    // a revoked verdict. Without it a refusal could be due to the rebuilding instead of the fault.
    const struct {
        const char* fault;
        std::vector<ByteString> extensions;
        int verdict;
    } faults[] = {
        {"none", {reason, note}, kRevoked},
        {"an extension twice", {reason, reason}, 4110},
        {"an extension twice, apart", {note, reason, note}, 4110},
        {"a critical extension not acted on", {reason, demand}, 52},
    };
    for (const auto& [fault, extensions, verdict] : faults) {
        for (const size_t at : {size_t{1}, size_t{3}}) {
            // Either the entry or the list around it takes the indefinite form, or neither; the
            // two are not combined. With 4 faults and 2 places this makes 24 lists.
            for (const auto& [entryIndefinite, listIndefinite] :
                 {std::pair{false, false}, {true, false}, {false, true}}) {
                SCOPED_TRACE(testing::Message() << fault << ", entry " << at << (entryIndefinite ? ", indefinite" : "")
                                                << (listIndefinite ? ", in an indefinite list" : ""));
                const ByteString tampered =
                    listWith(at, withExtensions(at, extensions, entryIndefinite), listIndefinite);
                PCertListProcess list;
                // No signer and no certificate: the octets under the signature have changed, so
                // the structure is all that can be judged here.
                const int code = list.parseCertList(tampered, std::nullopt, std::nullopt);
                // A refused list must give the code of its row. For the control that is -1, which
                // no parse code equals, so refusing it fails as well.
                if (code != 0) {
                    EXPECT_EQ(code, verdict);
                    if (verdict == 52) {
                        EXPECT_THAT(list.errorText().c_str(), testing::HasSubstr("(1 2 3 4, critical)"));
                    }
                    // A list that did not parse is not asked about a serial.
                    continue;
                }
                bool revoked = false;
                EXPECT_EQ(list.isRevoked(hex("80"), revoked), 0);
                // Reached only if the list was accepted. A faulty list that slips through yields
                // -1 here against an expected 52 or 4110, so the row still fails.
                EXPECT_EQ(revoked ? kRevoked : kGood, verdict);
            }
        }
    }
}

/// The offsets of the identifier and first length octets of every element in `der`, those inside constructed ones
/// included: the octets that the shape of an entry rests on.
void collectHeaders(ByteView der, size_t offset, std::vector<size_t>& headers) {
    // Walks the siblings in `der`; `offset` is where the current one starts in the outermost
    // buffer, so the positions collected can be used on the whole entry.
    while (!der.empty()) {
        const ByteString content = derContents(der);
        // A first length octet below 0x80 is the length itself, giving a header of 2. Otherwise
        // its low seven bits count the length octets that follow: 30 81 13 has 0x81, one more
        // octet, and a header of 3.
        const size_t header = der[1] < 0x80 ? 2 : 2 + (der[1] & 0x7F);
        // Only the identifier and the first length octet are taken. Further octets of a long
        // length, like the 13 in 30 81 13, are not collected.
        headers.insert(headers.end(), {offset, offset + 1});
        // Bit 0x20 of the identifier marks the constructed form, whose contents are elements
        // again. The header is added to the offset because `content` starts behind it.
        if ((der[0] & 0x20) != 0) collectHeaders(content, offset + header, headers);
        const size_t whole = header + content.size();
        offset += whole;
        der = der.from(whole);
    }
}

// The pass over the entries of a long list leaves plain entries undecoded: whatever the octets that it looks at,
// it must decide as the full decode does.
TEST(CertList, AnEntryPassedOverIsOneThatTheFullDecodeWouldLetThrough) {
    const ByteString serial = tlv(0x02, {hex("2002")});
    const ByteString date = tlv(0x17, {"210101000000Z"});
    // `middle` holds whatever stands between the OID and the value: nothing, a proper critical
    // flag, or a deliberately odd one.
    const auto extension = [](std::string_view oid, std::initializer_list<ByteView> middle, ByteView value) {
        ByteString fields = derOid(oid);
        for (const ByteView part : middle) fields = ByteString::concat({fields, part});
        return tlv(0x30, {fields, tlv(0x04, {value})});
    };
    const ByteString reason = extension("2.5.29.21", {}, hex("0A0101"));
    const ByteString note = extension("1.2.3.4", {}, hex("0500"));
    const ByteString demand = extension("1.2.3.4", {hex("0101FF")}, hex("0500"));
    // A BOOLEAN with the constructed bit set, 21, wrapped around a proper BOOLEAN TRUE. A reader
    // that looks only for the octet 01 after the OID would take this extension for one without a
    // flag.
    const ByteString demandInConstructedForm = extension("1.2.3.4", {hex("2103 0101FF")}, hex("0500"));
    // The harmless extension comes first, so a look at the first one alone would let the pair
    // through.
    const ByteString pair = tlv(0x30, {reason, demand});
    ByteString many;
    for (int arc = 0; arc < 16; ++arc)
        many = ByteString::concat({many, extension("1.2.5." + std::to_string(arc), {}, hex("0500"))});
    const ByteString seventeen = tlv(0x30, {many, demand});
    // Accepted rows use verdict 0, also for forms a quick pass may not recognise as plain. The
    // long-form row is one: its 0x13 is 19, the 4 octets of the serial and the 15 of the date.
    const struct {
        const char* name;
        ByteString entry;
        int verdict;  ///< of the full decode; -1 for any failure
    } cases[] = {
        {"plain", tlv(0x30, {serial, date}), 0},
        {"plain, GeneralizedTime", tlv(0x30, {serial, tlv(0x18, {"20210101000000Z"})}), 0},
        {"plain, with extensions", tlv(0x30, {serial, date, tlv(0x30, {reason, note})}), 0},
        {"a critical flag of FALSE",
         tlv(0x30, {serial, date, tlv(0x30, {extension("1.2.3.4", {hex("010100")}, hex("0500"))})}), 0},
        {"a critical known extension",
         tlv(0x30, {serial, date, tlv(0x30, {extension("2.5.29.21", {hex("0101FF")}, hex("0A0101"))})}), 0},
        {"a long-form length", ByteString::concat({hex("3081 13"), serial, date}), 0},
        {"a critical unknown extension", tlv(0x30, {serial, date, pair}), 52},
        {"a critical BOOLEAN in constructed form", tlv(0x30, {serial, date, tlv(0x30, {demandInConstructedForm})}), -1},
        {"extensions under [0]", tlv(0x30, {serial, date, tlv(0xA0, {pair})}), -1},
        {"extensions under [3]", tlv(0x30, {serial, date, tlv(0xA3, {pair})}), -1},
        {"extensions under [APPLICATION 0]", tlv(0x30, {serial, date, tlv(0x60, {pair})}), -1},
        {"no revocationDate", tlv(0x30, {serial, pair}), -1},
        {"no revocationDate, a note", tlv(0x30, {serial, tlv(0x30, {note})}), -1},
        {"the critical flag last",
         tlv(0x30,
             {serial, date, tlv(0x30, {tlv(0x30, {derOid("1.2.3.4"), tlv(0x04, {hex("0500")}), hex("0101FF")})})}),
         -1},
        {"a fourth component", tlv(0x30, {serial, date, tlv(0x30, {note}), tlv(0x30, {demand})}), -1},
        {"a critical flag of 01",
         tlv(0x30, {serial, date, tlv(0x30, {extension("1.2.3.4", {hex("010101")}, hex("0500"))})}), -1},
        {"seventeen extensions, the last critical and unknown", tlv(0x30, {serial, date, seventeen}), 52},
    };
    // Both readings start from a new PCertListProcess on each call, so nothing remembered from one
    // entry can influence the next.
    const auto full = [](ByteView entry) {
        return PCertListProcess().checkEntry(entry, PCertListProcess::EntryReading::Full);
    };
    const auto usual = [](ByteView entry) {
        return PCertListProcess().checkEntry(entry, PCertListProcess::EntryReading::Usual);
    };
    for (const auto& [name, entry, verdict] : cases) {
        SCOPED_TRACE(name);
        // For malformed entries the table does not fix which code the full decode gives, just that
        // it is not 0.
        if (verdict < 0) {
            EXPECT_NE(full(entry), 0);
        } else {
            EXPECT_EQ(full(entry), verdict);
        }
        // The quick reading has to give the very code of the full one, also where the table says
        // merely "any failure".
        EXPECT_EQ(usual(entry), full(entry));
        // Every value of every octet of shape: the two roads part nowhere.
        std::vector<size_t> headers;
        // The offsets come from the intact entry. They are not collected again after a change,
        // when the headers might no longer parse.
        collectHeaders(entry, 0, headers);
        for (const size_t at : headers) {
            // A new copy for each position, so that one octet at a time differs from the intact
            // entry. The plain entry has three elements, hence 6 positions and 6 * 256 = 1536
            // comparisons.
            ByteString changed = entry;
            for (int value = 0; value < 256; ++value) {
                changed[at] = static_cast<u8>(value);
                // Stops at the first difference and names it. Which code is right does not matter
                // here, only that both readings agree on it.
                ASSERT_EQ(usual(changed), full(changed)) << "octet " << at << " = " << value;
            }
        }
    }
}

// The signer's name differs from that of Bob's issuer by the capitals in its CN alone. The entry
// carries no certificateIssuer, so it belongs to the issuer of the list, and Bob's serial 1003 is
// found only if the two spellings count as one name.
TEST(CertList, AnIndirectCrlMaySpellTheIssuerOtherwise) {
    const Identity signer =
        issueCertificate({.subject = "/C=KR/O=Larkspur/OU=Test/CN=ISSUING CA", .extensions = caExtensions()});
    const ByteString crl =
        issueCrl({.issuer = signer, .revoked = {{"1003", 1}}, .extensions = "2.5.29.28 = critical,DER:30038401FF\n"});
    EXPECT_EQ(verdictOf(crl, signer.certificate, TestPki::bob().certificate), kRevoked);
}

TEST(CertList, AnEntryIsReadInFull) {
    // One entry for each outcome: a complete one, a reason of 11, which lies beyond the last
    // CRLReason 10, a date in 2030, and one with no reason at all.
    const ByteString crl = issueCrl({.revoked = {{"01", 1}, {"02", 11}, {"03", 1, "20300101000000Z"}, {"80", {}}}});
    PCertListProcess list;
    // With its last octet cut off the list is malformed. The same object then parses the whole
    // list, so a failed parse must leave nothing behind that spoils the next.
    EXPECT_EQ(list.parseCertList(crl.view().first(crl.size() - 1), std::nullopt, std::nullopt), 4110);
    ASSERT_EQ(list.parseCertList(crl, std::nullopt, std::nullopt), 0);
    PCertListProcess::Entry entry;
    ASSERT_EQ(list.getRevokedCertificate(0, entry), 0);
    EXPECT_EQ(entry.reasonCode, 1);
    // 2021-01-01 00:00:00 UTC in seconds since 1970, the date that entries get when the row gives
    // none.
    EXPECT_EQ(entry.revocationDate, 1609459200);
    // A bad entry did not stop the list from parsing: the reason is judged when that entry is
    // read.
    EXPECT_EQ(list.getRevokedCertificate(1, entry), 9);

    EXPECT_EQ(list.getRevokedCertificate(2, entry), 5);
    // Indexes start at 0, so 4 is the first one past the four entries.
    EXPECT_EQ(list.getRevokedCertificate(4, entry), 1);

    bool revoked = false;
    int index = 0;
    // The lookup also gives the position of the match, which getRevokedCertificate takes as it is.
    ASSERT_EQ(list.isRevoked(hex("80"), revoked, &index), 0);
    EXPECT_TRUE(revoked);
    EXPECT_EQ(list.getRevokedCertificate(index, entry), 0);
    // Switched on after parsing, and still heeded: the entry without a reason, accepted a line
    // before, is now refused with 18.
    list.m_bMandatory = true;
    EXPECT_EQ(list.getRevokedCertificate(index, entry), 18);
}

// Zero and negative values are real dates here, so whether a date was read is told by the return
// code and not by the value: 23:59:58 on 31 December 1969 is -2.
TEST(CertList, AnEntryKeepsItsDateBeforeNineteenSeventy) {
    // The date as written, before 1970 as after (UTCTime 50 to 69 is 1950 to 1969: RFC 5280, 4.1.2.5.1).
    for (const auto& [date, seconds] :
         {std::pair{"19500101000000Z", i64{-631152000}}, {"19691231235958Z", i64{-2}}, {"19700101000000Z", i64{0}}}) {
        PCertListProcess list;
        PCertListProcess::Entry entry;
        const ByteString crl = issueCrl({.revoked = {{"01", 1, date}}});
        ASSERT_EQ(list.parseCertList(crl, std::nullopt, std::nullopt), 0);
        ASSERT_EQ(list.getRevokedCertificate(0, entry), 0);
        EXPECT_EQ(entry.revocationDate, seconds) << date;
    }

    // A placeholder of zeros is no date, of a revocation or of the list: it is refused where it is read.
    const ByteString crl = issueCrl({.revoked = {{"01", 1}}});
    const ByteString placeholder = tlv(0x18, {"00000000000000Z"});
    PCertListProcess list;
    PCertListProcess::Entry entry;
    // The path leads through the tbsCertList, its list of entries and the first entry to the
    // revocationDate. Parsing still succeeds, and code 3 appears only when that entry is read.
    const ByteString undated = derReplace(crl, {0, 5, 0, 1}, placeholder);  // the list reads it in place
    ASSERT_EQ(list.parseCertList(undated, std::nullopt, std::nullopt), 0);
    EXPECT_EQ(list.getRevokedCertificate(0, entry), 3);
    EXPECT_THAT(list.errorText().c_str(), testing::HasSubstr("00000000000000Z : month error"));
    // The two dates of the list itself are read while parsing, so here parseCertList already
    // refuses, and its text names the field.
    const std::pair<ByteString, const char*> lists[] = {{derReplace(crl, {0, 3}, placeholder), "m_thisUpdate"},
                                                        {derReplace(crl, {0, 4}, placeholder), "m_nextUpdate"}};
    for (const auto& [changed, text] : lists) {
        EXPECT_EQ(list.parseCertList(changed, std::nullopt, std::nullopt), 4110);
        EXPECT_THAT(list.errorText().c_str(), testing::HasSubstr(text));
    }
}

// An entry's serial is a minimal INTEGER (X.690, 8.3.2), on the pass that skips plain entries as in the full decode:
// a padded or empty one makes the list malformed, and none matches a serial of another spelling. The sign is
// ignored, as the magnitude that is looked up has none.
TEST(CertList, AnEntrySerialIsMinimalAndComparedByValue) {
    // The second entry is the one rewritten; serial 7001 merely holds its place. The first stays
    // plain, so the edited one is not the first that the pass meets.
    const ByteString crl = issueCrl({.revoked = {{"01", 1}, {"7001", 1}}});
    const ByteString tbs = derAt(crl, {0});
    // FF1234 and 00A002 need their first octet: without it the top bit of the next would change
    // the sign. In 007F and FF80 the next octet has that sign already, so the first is padding and
    // gives 51. The rows 123400 and 12 make sure that a shared beginning is no match.
    const struct {
        const char* entry;
        const char* wanted;
        int verdict;
    } cases[] = {
        {"1234", "1234", kRevoked}, {"FF1234", "1234", kRevoked}, {"00A002", "A002", kRevoked},
        {"1234", "123400", kGood},  {"1234", "12", kGood},        {"FFFF1234", "FF1234", 51},
        {"FFFFFF1234", "1234", 51}, {"00001234", "1234", 51},     {"", "00", 51},
        {"007F", "7F", 51},         {"FF80", "80", 51},
    };
    for (const bool strict : {false, true}) {
        for (const auto& [entry, wanted, verdict] : cases) {
            SCOPED_TRACE(entry);
            PCertListProcess list;
            list.m_bMandatory = strict;
            // Puts the CRL together from the changed tbsCertList and the algorithm and signature
            // as issued. The signature no longer fits, so no signer is passed to the parse.
            const ByteString edited =
                tlv(0x30, {derReplace(tbs, {5, 1, 0}, tlv(0x02, {hex(entry)})), derAt(crl, {1}), derAt(crl, {2})});
            bool revoked = false;
            const int code = list.parseCertList(edited, std::nullopt, std::nullopt);
            if (code == 0) {
                EXPECT_EQ(list.isRevoked(hex(wanted), revoked), 0);
            }
            // A parse code takes precedence over the lookup, whose `revoked` means nothing if the
            // list was refused.
            EXPECT_EQ(code != 0 ? code : revoked ? kRevoked : kGood, verdict) << strict;
        }
    }
}

}  // namespace
}  // namespace Halyard::test
