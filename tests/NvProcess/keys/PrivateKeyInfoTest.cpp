/*
 * Follows a private key info through its life: generating it, reading its numbers, and adding or
 * removing the attributes at its end. The helpers assemble the expected DER by hand, so edits are
 * compared octet for octet and a change of order or a leftover empty element shows up. Failing
 * calls are checked for their code and also for what they leave behind in keys, outputs and parsed
 * fields.
 */
#include <gmock/gmock.h>

#include "NvProcess/keys/PGenKeyPair.h"
#include "NvProcess/keys/PPrivateKey.h"
#include "NvProcess/keys/PPrivateKeyUtil.h"
#include "NvProcess/keys/PPublicKey.h"
#include "support/Der.h"
#include "support/ErrorChain.h"
#include "support/TestPki.h"

namespace Halyard::test {
namespace {

using testing::EndsWith;
using Attribute = PPrivateKey::Attribute;

// The value sits in a SET, as attributes require, and the 00 states that the BIT STRING has no
// unused bits.
ByteString attribute(const char* type, ByteView bits) {
    return tlv(0x30, {derOid(type), tlv(0x31, {tlv(0x03, {hex("00"), bits})})});
}

ByteString randomNum(ByteView bits) {
    return attribute("1.2.410.200004.10.1.1.3", bits);
}

// Appends the attributes as element 3 behind version, algorithm and key. This works because the
// plain test key has no attributes of its own.
ByteString keyWith(std::initializer_list<ByteView> attributes) {
    return tlv(0x30, {derContents(TestPki::kcdsa1024().key), tlv(0xA0, attributes)});
}

// Gives an INTEGER without its sign octet, as the getters do: 00 83 becomes 83. The INTEGER must
// have content, since octet 0 is read unchecked.
ByteString magnitudeAt(ByteView sequence, size_t index) {
    const ByteString content = derContents(derAt(sequence, {index}));
    return ByteString(content.view().from(content[0] == 0 ? 1 : 0));
}

TEST(RandomNumberAttribute, IsAddedReadAndRemovedWithoutATrace) {
    const ByteString& plain = TestPki::kcdsa1024().key;
    // The stale text shows that the output is cleared even when no random number is found.
    ByteString key = plain, random("stale");
    PPrivateKey editor;
    EXPECT_EQ(editor.getRandomNumber(key, random, Attribute::Remove), PPrivateKey::kNotExist);
    EXPECT_TRUE(random.empty());

    ASSERT_EQ(editor.setRandomNumber(key, "R"), 0);
    EXPECT_EQ(editor.getRandomNumber(key, random, Attribute::Keep), 0);
    EXPECT_EQ(random, "R");
    EXPECT_EQ(key, keyWith({randomNum("R")}));
    EXPECT_EQ(editor.getRandomNumber(key, random, Attribute::Remove), 0);
    // Removing the last attribute must take the [0] element away too; an empty A0 00 left behind
    // would make the keys differ.
    EXPECT_EQ(key, plain);

    // Setting an empty number succeeds but stores no attribute.
    ASSERT_EQ(editor.setRandomNumber(key, {}), 0);
    EXPECT_EQ(editor.getRandomNumber(key, random, Attribute::Keep), PPrivateKey::kNotExist);
}

TEST(RandomNumberAttribute, LeavesOtherAttributesInTheirOrder) {
    const ByteString first = attribute("2.5.29.16", "a"), second = attribute("2.5.29.15", "b");
    // The random number occurs twice. Reading yields the later one, "last", and removal takes out
    // both.
    const ByteString mixed = keyWith({first, randomNum("old"), second, randomNum("last")});
    ByteString key = mixed, random;
    ASSERT_EQ(PPrivateKey().getRandomNumber(key, random, Attribute::Remove), 0);
    EXPECT_EQ(random, "last");
    EXPECT_EQ(key, keyWith({first, second}));

    key = mixed;
    ASSERT_EQ(PPrivateKey().setRandomNumber(key, "new"), 0);
    // The new number goes to the end rather than to the place of an old one, and no old one
    // survives.
    EXPECT_EQ(key, keyWith({first, second, randomNum("new")}));
}

TEST(RandomNumberAttribute, AMalformedKeyStaysAsItWas) {
    // Swaps the SET in an otherwise good attribute, so that the fault lies in the values alone.
    const auto withValues = [](ByteView values) {
        return keyWith({derReplace(randomNum("R"), {1}, tlv(0x31, {values}))});
    };
    // In the second case a good random number is followed by a NULL, so the whole list must be
    // read before the key is changed. The last two are a SET without a value and a BIT STRING that
    // lacks even its unused-bits octet.
    const std::pair<ByteString, int> cases[] = {
        {hex("30 00"), PPrivateKey::kBadPrivateKey},
        {keyWith({randomNum("R"), hex("05 00")}), 3},
        {withValues({}), 5},
        {withValues(hex("03 00")), 6},
    };
    for (const auto& [malformed, site] : cases) {
        ByteString key = malformed, random("stale");
        EXPECT_EQ(PPrivateKey().getRandomNumber(key, random, Attribute::Remove), site);
        // The caller's key stays untouched on failure, although removal was asked for.
        EXPECT_EQ(key, malformed);
        EXPECT_TRUE(random.empty());
    }
}

TEST(PPrivateKeyUtil, ReadsTheNumbersOfAnRsaKey) {
    PPrivateKeyUtil key;
    // Getters return an empty view before parseRSAPriKey has succeeded; the error chain is what
    // tells this from a number.
    EXPECT_TRUE(key.getPrime1().empty());
    EXPECT_EQ(errorChain(key), "PPrivateKeyUtil::getPrime1-m_pRSAPriKey(1),First use parseRSAPriKey.");

    ASSERT_EQ(key.parsePriKeyInfo(TestPki::bob().key), 0);
    // A failed parse keeps the fields of the one before, so the checks below still see bob's key.
    // Callers must look at the return code, not at the fields.
    EXPECT_EQ(key.parsePriKeyInfo(hex("30 00")), 1);
    EXPECT_EQ(key.m_bsAlgorithm, "1 2 840 113549 1 1 1");
    EXPECT_EQ(key.m_bsParameters, hex("05 00"));
    EXPECT_EQ(key.parseRSAPriKey(key.m_bsParameters), 2);
    ASSERT_EQ(key.parseRSAPriKey(key.m_bsPrivateKey), 0);

    // Listed in the order of RSAPrivateKey, because the loop compares by position.
    const ByteView numbers[] = {key.getModulus(),   key.getPublicExponent(), key.getPrivateExponent(),
                                key.getPrime1(),    key.getPrime2(),         key.getExponent1(),
                                key.getExponent2(), key.getCoefficient()};
    // The index is raised before use, so the first number meets element 1; element 0 is the
    // version.
    for (size_t index = 0; const ByteView number : numbers) EXPECT_EQ(number, magnitudeAt(key.m_bsPrivateKey, ++index));
    // The failures above leave no error behind once a parse has succeeded.
    EXPECT_EQ(key.status(), 0);
}

TEST(PPrivateKeyUtil, ReadsTheNumbersOfAKcdsaKey) {
    PPrivateKeyUtil key;
    ByteString p, q, g, x;
    // The numbers are 00 83, 05, 02 and 09: p loses its sign octet, and the fourth is accepted but
    // not handed out.
    ASSERT_EQ(key.parseKCDSAParam(hex("30 0D 02 02 00 83 02 01 05 02 01 02 02 01 09"), p, q, g), 0);
    EXPECT_EQ(ByteString::concat({p, q, g}), hex("83 05 02"));
    EXPECT_EQ(key.parseKCDSAParam(hex("30 06 02 01 07 02 01 03"), p, q, g), 1);

    // 00 80 is 128 and yields 80, while 80 alone is -128 and is refused with 2. A wrong tag and an
    // octet after the INTEGER both give 1.
    EXPECT_EQ(key.parseKCDSAPriKey(hex("02 02 00 80"), x), 0);
    EXPECT_EQ(x, hex("80"));
    EXPECT_EQ(key.parseKCDSAPriKey(hex("02 01 80"), x), 2);
    EXPECT_EQ(key.parseKCDSAPriKey(hex("04 01 01"), x), 1);
    EXPECT_EQ(key.parseKCDSAPriKey(hex("02 02 00 80 00"), x), 1);
    EXPECT_EQ(key.parseECCParam({}), 2);
}

TEST(PGenKeyPair, MakesKcdsaPairsOverANewOrAGivenDomain) {
    PGenKeyPair generator;
    ByteString privateKey, publicKey, signature;
    ASSERT_EQ(generator.genKeyPair(keypair::kKcdsa1024, {}, privateKey, publicKey), 0);
    const ByteString domain = derAt(publicKey, {0, 1});
    // Rebuilding from bare magnitudes must restore the sign octets, or the result would differ
    // from the generated domain.
    EXPECT_EQ(generator.makeKCDSAKeyData(magnitudeAt(domain, 0), magnitudeAt(domain, 1), magnitudeAt(domain, 2)),
              domain);

    ASSERT_EQ(generator.genKeyPair(keypair::kKcdsaGivenDomain, domain, privateKey, publicKey), 0);
    const ByteString algorithm = tlv(0x30, {derOid("1.2.410.200004.1.21"), domain});
    EXPECT_EQ(derAt(publicKey, {0}), algorithm);
    // Exactly three elements: without flags no attributes are added.
    EXPECT_THAT(derChildren(privateKey), testing::ElementsAre(derInteger(0), algorithm, testing::_));
    // The private key info holds the domain and the private number but not the public key, so the
    // signer is given that separately.
    ASSERT_EQ(PPrivateKey().genSignature(privateKey, {}, "text", signature, PublicKeySource::publicKeyInfo(publicKey)),
              0);
    EXPECT_EQ(PPublicKey().verifySignature(publicKey, "text", signature, {}), 0);
}

TEST(PGenKeyPair, AddsTheAttributesAskedFor) {
    const auto generate = [](unsigned attributes) {
        ByteString privateKey, publicKey;
        const ByteString domain = derAt(TestPki::kcdsa1024().key, {1, 1});
        EXPECT_EQ(PGenKeyPair(attributes).genKeyPair(keypair::kKcdsaGivenDomain, domain, privateKey, publicKey), 0);
        return privateKey;
    };
    // Key usage is a bit string counted from the top bit: digitalSignature is bit 0 (80) and
    // keyEncipherment bit 2 (20).
    EXPECT_EQ(derAt(generate(PGenKeyPair::kKeyEncipherment), {3}), tlv(0xA0, {attribute("2.5.29.15", hex("20"))}));

    // With both usages asked for, the digital signature wins: the value is 80, not A0. The random
    // number follows the usage.
    ByteString key =
        generate(PGenKeyPair::kDigitalSignature | PGenKeyPair::kKeyEncipherment | PGenKeyPair::kRandomNumber);
    ByteString random;
    ASSERT_EQ(PPrivateKey().getRandomNumber(key, random, Attribute::Keep), 0);
    // 20 octets are just enough for makeVirtualID, which refuses 19.
    EXPECT_EQ(random.size(), 20U);
    EXPECT_EQ(derAt(key, {3}), tlv(0xA0, {attribute("2.5.29.15", hex("80")), randomNum(random)}));
}

TEST(PGenKeyPair, RefusesWhatItCannotMake) {
    // The first three kinds are stopped by genKeyPair's own checks; the reserved RSA kind gets as
    // far as site 9 and brings a cause from further down.
    const std::tuple<int, int, const char*> cases[] = {
        {keypair::kKcdsaGivenDomain, 1, "This algorithm need a PQG value."},
        {12, 2, "nAlgo(12) is unknown algorithm."},
        {16, 2, "nAlgo(16) is unknown algorithm."},
        {keypair::kRsaReserved1, 9, "The AlgID(4010) is not supported.(-1)"},
    };
    for (const auto& [kind, site, cause] : cases) {
        PGenKeyPair generator;
        ByteString privateKey, publicKey;
        EXPECT_EQ(generator.genKeyPair(kind, {}, privateKey, publicKey), site);
        EXPECT_THAT(errorChain(generator), AllOf(testing::StartsWith("PGenKeyPair::genKeyPair-this"), EndsWith(cause)));
    }
}

}  // namespace
}  // namespace Halyard::test
