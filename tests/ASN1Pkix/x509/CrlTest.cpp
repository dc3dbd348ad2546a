/*
 * Exercises CRL decoding on the test PKI's lists and on variants made by replacing single
 * elements. The helpers build entries and put them in the place of the revoked list, and the tests
 * then check the count, the entry views and the status codes. Several tests decode twice into one
 * object or ask again after a failure, because the list keeps state between calls. The last one
 * checks that a very large list is served as views into the caller's buffer.
 */
#include "ASN1Pkix/x509/RCertificateList.h"
#include "ASN1Pkix/x509/RRevokedCertificate.h"
#include "support/Decoding.h"
#include "support/TestPki.h"

namespace Halyard::test {
namespace {

// Zero-based position within the signed part. It holds for a list that carries both the optional
// version and nextUpdate; without either one the entries would move forward.
constexpr size_t kRevokedList = 5;

ByteString entry(u64 serial) {
    return tlv(0x30, {derInteger(serial), tlv(0x17, {"210101000000Z"})});
}

// Keeps the other fields of the CA's list and swaps the entries, which the caller passes as
// concatenated DER without the surrounding SEQUENCE.
ByteString tbsWith(ByteView entries) {
    return derReplace(derAt(TestPki::caCrl(), {0}), {kRevokedList}, tlv(0x30, {entries}));
}

TEST(Crl, GivesItsEntriesAndTheSignedOctets) {
    Decoded<RCertificateList> crl{ByteString(TestPki::caCrl())};
    RTBSCertList& tbs = crl.m_tbsCertList;
    EXPECT_EQ(tbs.m_ucBitMask, 0x0Fu);
    // This is 2021-01-01 00:00:00 UTC in seconds since 1970.
    EXPECT_EQ(tbs.m_thisUpdate.m_time, 1'609'459'200);
    ASSERT_EQ(tbs.getRevokedCertificateCount(), 1);
    ByteView first;
    ASSERT_EQ(tbs.getRevokedCertificate(0, first), 0);
    const Decoded<RRevokedCertificate> revoked(first);
    EXPECT_EQ(revoked.m_userCertificate.getMagnitude(), hex("1006"));
    EXPECT_EQ(revoked.m_crlEntryExtensions.count(), 1);
    EXPECT_EQ(crl.signedOctets(), derAt(TestPki::caCrl(), {0}));
    EXPECT_EQ(tbs.toASN1Object(), crl.signedOctets());

    ByteView beyond;
    // An index past the end gives 2, which differs from the 1 given for a list that cannot be
    // split.
    EXPECT_EQ(tbs.getRevokedCertificate(1, beyond), 2);
}

TEST(Crl, OptionalFieldsMayBeMissing) {
    const std::vector<ByteString> fields = derChildren(derAt(TestPki::caCrl(), {0}));
    // The version, fields[0], is left out, so the first case has none of the optional fields and
    // expects a mask of 0. Each later case adds one element and expects its bit alone.
    const ByteString required = ByteString::concat({fields[1], fields[2], tlv(0x18, {"20210101000000Z"})});
    const struct {
        ByteString rest;
        unsigned present;
    } cases[] = {
        {{}, 0},
        {tlv(0x18, {"20500101000000.5Z"}), RTBSCertList::kHasNextUpdate},
        {fields[kRevokedList], RTBSCertList::kHasRevokedCertificates},
        {fields.back(), RTBSCertList::kHasCrlExtensions},
    };
    for (const auto& [rest, present] : cases) {
        const ByteString der = tlv(0x30, {required, rest});
        Decoded<RTBSCertList> tbs(der);
        EXPECT_EQ(tbs.m_ucBitMask, present);
        // The fraction in 20500101000000.5Z has to survive, so a time rebuilt from whole seconds
        // would fail here.
        EXPECT_EQ(tbs.toASN1Object(), der);
    }
}

TEST(Crl, ASecondDecodeForgetsTheFirstList) {
    Decoded<RTBSCertList> tbs(tbsWith(ByteString::concat({entry(1), entry(2)})));
    EXPECT_EQ(tbs.getRevokedCertificateCount(), 2);

    ASSERT_EQ(tbs.fromASN1Object(tbsWith(entry(3))), 0);
    EXPECT_EQ(tbs.getRevokedCertificateCount(), 1);
    ByteView only;
    ASSERT_EQ(tbs.getRevokedCertificate(0, only), 0);
    EXPECT_EQ(only, entry(3));

    // The root's list has no entries. A count left from the decode before would still say 1.
    ASSERT_EQ(tbs.fromASN1Object(derAt(TestPki::rootCrl(), {0})), 0);
    EXPECT_EQ(tbs.getRevokedCertificateCount(), 0);
}

TEST(Crl, AListThatDoesNotSplitFailsClosed) {
    Decoded<RTBSCertList> tbs(tbsWith(ByteString::concat({entry(1), entry(2), hex("0D00"), entry(3)})));
    ByteView first;
    // Entry 0 is sound by itself, but the fault behind it makes the whole list unusable, so even
    // this index fails.
    EXPECT_EQ(tbs.getRevokedCertificate(0, first), 1);
    EXPECT_TRUE(first.empty());
    // The count is 1 and not 0, so a loop over the entries runs once and meets the error instead
    // of taking the list for an empty one.
    EXPECT_EQ(tbs.getRevokedCertificateCount(), 1);
    EXPECT_EQ(tbs.getRevokedCertificate(0, first), 1);
    EXPECT_THAT(tbs.errorText().c_str(), testing::HasSubstr("getRevokedCertificate-m_revokedCertificates(1),"));
}

TEST(Crl, NamesTheFieldThatIsWrong) {
    const ByteString tbs = derAt(TestPki::caCrl(), {0});
    expectWrongTypeSteps<RCertificateList>(TestPki::caCrl(), {5, 8, 11});
    expectWrongTypeSteps<RTBSCertList>(tbs, {7, 7, 10, 13});
    expectWrongTypeSteps<RRevokedCertificate>(entry(1), {5, 7});
    expectRefusals<RCertificateList>({{derReplace(TestPki::caCrl(), {0}, hex("3000")), 4, "nCount(2)"}});
    expectRefusals<RTBSCertList>({
        {tlv(0x30, {derAt(tbs, {0}), derAt(tbs, {1}), derAt(tbs, {2})}), 7},
        {derReplace(tbs, {4}, tlv(0x17, {"never"})), 15, "m_nextUpdate"},
    });
    // Wherever the input is cut, the decode stops with status 1.
    forEachTruncation(TestPki::caCrl(),
                      [](ByteView cut) { EXPECT_EQ(RCertificateList().fromASN1Object(cut, Copy::No), 1); });
}

// Read as a list without entries, a revoked list under another tag would let every certificate pass.
TEST(Crl, AComponentOfNoFieldFailsTheDecode) {
    const ByteString tbs = derAt(TestPki::caCrl(), {0});
    const ByteString entries = derContents(derAt(tbs, {kRevokedList}));
    // The number in the message is the zero-based position of the component that matched no field:
    // 5 for the retagged list here, 2 for the entry extensions below. The last case puts an
    // INTEGER behind the final field.
    expectRefusals<RTBSCertList>({
        {derReplace(tbs, {kRevokedList}, tlv(0x31, {entries})), 20, "Component No(5) is none of the fields."},
        {derReplace(tbs, {kRevokedList}, tlv(0xA1, {entries})), 20},
        {derReplace(tbs, {kRevokedList}, tlv(0xA0, {entries})), 20},  // taken for the extensions that follow
        {tlv(0x30, {derContents(tbs), derInteger(0)}), 20},
    });
    const std::vector<ByteString> fields = derChildren(derAt(tbs, {kRevokedList, 0}));
    expectRefusals<RRevokedCertificate>({
        {tlv(0x30, {fields[0], fields[1], tlv(0xA0, {fields[2]})}), 10, "Component No(2) is none of the fields."},
        {tlv(0x30, {fields[0], fields[1], fields[2], fields[2]}), 10},
    });
}

TEST(Crl, HalfAMillionEntriesAreViewsIntoTheInput) {
    constexpr int kEntries = 500'000;
    const ByteString usual = entry(1);
    // One entry takes 20 octets, 2 for the header, 3 for the serial and 15 for the date, so the
    // list comes to 10,000,000 octets.
    std::string entries;
    for (int i = 1; i < kEntries; ++i) entries += usual.text();
    // The last entry has another serial, so fetching a neighbour by mistake would show.
    entries += entry(2).text();
    const ByteString der = derReplace(TestPki::caCrl(), {0}, tbsWith(entries));

    RCertificateList crl;
    // Without a copy the entries point into der, which therefore has to outlive crl.
    ASSERT_EQ(crl.fromASN1Object(der, Copy::No), 0);
    ASSERT_EQ(crl.m_tbsCertList.getRevokedCertificateCount(), kEntries);
    ByteView last;
    ASSERT_EQ(crl.m_tbsCertList.getRevokedCertificate(kEntries - 1, last), 0);
    EXPECT_EQ(last, entry(2));
    EXPECT_TRUE(last.begin() > der.begin() && last.end() < der.end());
}

}  // namespace
}  // namespace Halyard::test
