/*
 * Builds, decodes and re-encodes private key, public key and algorithm parameter records from
 * small hand-written DER and from test keys, with no outside program. The tests pin down three
 * things: the exact bytes written, the code for each malformed field, and what a getter or setter
 * leaves behind when it refuses a value. Setters return their code directly, while getters leave
 * it in status(), where it may outlast later calls.
 */
#include "ASN1Pkix/keys/RDSAPrivateKey.h"
#include "ASN1Pkix/keys/RDSAPublicKey.h"
#include "ASN1Pkix/keys/RKCDSAParameters.h"
#include "ASN1Pkix/keys/RPrivateKeyInfo.h"
#include "ASN1Pkix/keys/RRC2_CBC_Parameter.h"
#include "ASN1Pkix/keys/RRSAES_OAEP_params.h"
#include "ASN1Pkix/keys/RRSAPrivateKey.h"
#include "ASN1Pkix/keys/RRSAPublicKey.h"
#include "ASN1Pkix/keys/RRSASSA_PSS_params.h"
#include "support/Decoding.h"
#include "support/TestPki.h"

namespace Halyard::test {
namespace {

using testing::EndsWith;

/// SEQUENCE { p, q, g, `rest` }
ByteString domain(const char* rest = "") {
    // p is C5, whose top bit is set, so it is encoded as 00C5 and the getters give C5. `rest` goes
    // inside the same SEQUENCE: "020105" becomes a fourth INTEGER.
    return tlv(0x30, {hex("020200C5 02010B 020102"), hex(rest)});
}

TEST(PrivateKeyInfo, IsBuiltWithAttributesAndHandsThemOn) {
    const ByteString& plain = TestPki::alice().key;
    Decoded<RPrivateKeyInfo> source(plain);
    RAttribute attribute;
    ASSERT_EQ(attribute.setAttrType("2 5 29 15"), 0);
    // Without a value there is nothing to return, and the getter says so with status 1.
    EXPECT_TRUE(attribute.getAttrValue().empty());
    EXPECT_EQ(attribute.status(), 1);
    attribute.m_attrValues.addComponent(hex("04 01BB"));
    attribute.m_attrValues.addComponent(hex("03 020080"));
    RPKCS12Attributes attributes;
    attributes.add(attribute.toASN1Object());

    RPrivateKeyInfo built;
    ASSERT_EQ(built.setVersion(0), 0);
    // A refused version leaves the 0 set before in place, or the encoding below would differ from
    // `plain`.
    for (const int version : {-1, 5}) EXPECT_EQ(built.setVersion(version), 1);
    ASSERT_EQ(built.m_privateKeyAlgorithm.setAlgorithm(source.m_privateKeyAlgorithm.getAlgorithm()), 0);
    built.m_privateKeyAlgorithm.setParameters(source.m_privateKeyAlgorithm.getParameters());
    built.setPrivateKey(source.getPrivateKey());
    EXPECT_EQ(built.toASN1Object(), plain);
    ASSERT_EQ(built.setAttributes(attributes), 0);
    // The tag A0 stands in place of the SET tag. The lengths add up from inside: values 3 + 4 = 7,
    // attribute 5 + 9 = 14 (0E), list 2 + 14 = 16 (10).
    const ByteString expected = tlv(0x30, {derContents(plain), hex("A010 300E 0603551D0F 3107 0401BB 03020080")});
    EXPECT_EQ(built.toASN1Object(), expected);

    // A decoded list carries its IMPLICIT tag into the setter.
    Decoded<RPrivateKeyInfo> received(expected);
    EXPECT_EQ(Decoded<RAttribute>(received.m_attributes[0]).getAttrValue(), hex("0401BB"));
    ASSERT_EQ(source.setAttributes(received.m_attributes), 0);
    EXPECT_EQ(source.toASN1Object(), expected);

    expectWrongTypeSteps<RPrivateKeyInfo>(plain, {5, 8, 11});
    expectWrongTypeSteps<RAttribute>(attributes[0], {5, 7});
}

TEST(RsaKey, ReportsWrongAndNegativeNumbers) {
    // Child 2 of the PKCS#8 record is an OCTET STRING whose contents are the RSAPrivateKey.
    const ByteString der = derContents(derAt(TestPki::rsa1024().key, {2}));
    expectWrongTypeSteps<RRSAPrivateKey>(der, {5, 8, 11, 14, 17, 20, 23, 26, 29});
    // Taking out child 8 leaves eight components, one too few. A tenth component is optional but
    // has to be a SEQUENCE.
    expectRefusals<RRSAPrivateKey>({
        {derReplace(der, {8}, {}), 2, "At least 9 components are required."},
        {tlv(0x30, {derContents(der), derInteger(1)}), 32, "otherPrimeInfos component is not ASN1_TAG_SEQUENCE."},
    });
    expectWrongTypeSteps<RRSAPublicKey>(hex("3006 020105 020103"), {5, 8});

    // Child 7 is exponent2. FF01 is -255: the getter still returns octets, without the leading FF,
    // and only the status tells that the number is negative.
    Decoded<RRSAPrivateKey> key(derReplace(der, {7}, hex("0202 FF01")));
    EXPECT_EQ(key.getExponent2(), hex("01"));
    EXPECT_EQ(key.status(), 1);
    EXPECT_THAT(key.errorText().c_str(), EndsWith("getExponent2-m_exponent2(1),Exponene2 is negative."));
    EXPECT_EQ(key.getModulus().size(), 128u);
    // A getter that succeeds clears the code left by getExponent2.
    EXPECT_EQ(key.status(), 0);

    Decoded<RRSAPublicKey> publicKey(hex("3006 020185 020103"));
    EXPECT_EQ(publicKey.getModulus(), hex("85"));
    EXPECT_EQ(publicKey.getPublicExponent(), hex("03"));
    // Here the 1 caused by the negative modulus is still present after the exponent was read
    // without trouble.
    EXPECT_EQ(publicKey.status(), 1);
}

TEST(RsaParameters, ADefaultTakesThePlaceOfAnEarlierChoice) {
    // An MGF1 identifier whose parameter is the hash identifier. With an empty `hash` the
    // parameter is missing, which the setter refuses below.
    const auto maskFunction = [](ByteView hash) { return tlv(0x30, {derOid("1.2.840.113549.1.1.8"), hash}); };
    const ByteString sha1 = tlv(0x30, {derOid("1.3.14.3.2.26"), hex("0500")});
    const ByteString sha256 = tlv(0x30, {derOid("2.16.840.1.101.3.4.2.1")});
    RRSASSA_PSS_params params;
    const auto choose = [&](ByteView hashDer, int saltLength) {
        Decoded<RAlgorithmIdentifier> hash(hashDer), function(maskFunction(hashDer));
        EXPECT_EQ(params.setHashAlgorithm(hash), 0);
        EXPECT_EQ(params.setMaskGenAlgorithm(function), 0);
        params.setSaltLength(saltLength);
        return params.takeASN1Object();
    };
    EXPECT_EQ(choose(sha256, 32),
              tlv(0x30, {tlv(0xA0, {sha256}), tlv(0xA1, {maskFunction(sha256)}), hex("A203 020120")}));
    // SHA-1, MGF1 with SHA-1 and a salt of 20 are the defaults, which DER leaves out. The same
    // `params` held SHA-256 and 32 before, so each setter has to remove the earlier field, not
    // just skip writing.
    EXPECT_EQ(choose(sha1, 20), hex("3000"));

    RAlgorithmIdentifier unset;
    Decoded<RAlgorithmIdentifier> withoutHash(maskFunction({}));
    EXPECT_EQ(params.setHashAlgorithm(unset), 1);
    EXPECT_EQ(params.setMaskGenAlgorithm(withoutHash), 2);
    // In both records the first input has an INTEGER where the hash identifier belongs, and the
    // second has a NULL in the last optional field: [3] for PSS, [2] for OAEP.
    expectRefusals<RRSASSA_PSS_params>({{hex("3005 A003020101"), 2}, {hex("3004 A3020500"), 8}});
    expectRefusals<RRSAES_OAEP_params>({{hex("3005 A003020101"), 3}, {hex("3004 A2020500"), 7}});
}

TEST(Rc2Parameter, TheVersionIsOptional) {
    const ByteString iv = hex("0102030405060708");
    RRC2_CBC_Parameter built;
    ASSERT_EQ(built.setIV(iv), 0);
    // One octet is refused, and the eight set before are kept, as the next check shows.
    EXPECT_EQ(built.setIV(hex("01")), 1);
    EXPECT_EQ(Decoded<RRC2_CBC_Parameter>(built.toASN1Object()).m_iv.getValue(), iv);
    built.setVersion(160);
    // 160 is A0 with its top bit set, so it takes two octets, 00A0.
    EXPECT_EQ(built.toASN1Object(), hex("300E 020200A0 0408 0102030405060708"));
    EXPECT_EQ(Decoded<RRC2_CBC_Parameter>(built.toASN1Object()).m_rc2ParameterVersion.getIntValue(), 160);
    expectRefusals<RRC2_CBC_Parameter>({{hex("3000"), 2}, {hex("3003 02013A"), 7}});
}

TEST(KcdsaParameters, KeepsTheOptionalFieldsItKnows) {
    // An INTEGER after g sets bit 1 and a SEQUENCE of OCTET STRING and INTEGER sets bit 2, so both
    // together give 3.
    for (const auto& [rest, present] :
         {std::pair{"", 0u}, {"020101", 1u}, {"3006 0401AA 020101", 2u}, {"020101 3006 0401AA 020101", 3u}}) {
        Decoded<RKCDSAParameters> parameters(domain(rest));
        EXPECT_EQ(parameters.m_ucBitMask, present);
        EXPECT_EQ(parameters.getP(), hex("C5"));
        EXPECT_EQ(parameters.toASN1Object(), domain(rest));
    }
    expectWrongTypeSteps<RKCDSAParameters>(domain(), {5, 8, 11});
    expectRefusals<RKCDSAParameters>({{domain("3006 030100 020101"), 15, "seed is not ASN1_TAG_OCTETSTRING."},
                                      {domain("0101FF"), 16, "none of the fields"}});

    Decoded<RKCDSAParameters> negative(hex("3009 020185 02010B 020102"));
    negative.getP();
    negative.getQ();
    // Reading the good q does not clear the code that the negative p left.
    EXPECT_EQ(negative.status(), 1);
}

TEST(DsaKey, IsTakenApartAndPutTogether) {
    Decoded<RDSAPrivateKey> received(domain("020105"));
    EXPECT_EQ(received.toASN1Object(), domain("020105"));
    EXPECT_EQ(received.getParam_p(), hex("C5"));

    RDSAPrivateKey key;
    // The second argument has to be an encoded INTEGER. The refused OCTET STRING must not leave
    // its bit set.
    EXPECT_EQ(key.setKey(received.getKey(), hex("040109")), 2);
    EXPECT_FALSE(key.has(RDSAPrivateKey::kHasY));
    ASSERT_EQ(key.setKey(received.getKey(), hex("020109")), 0);
    // Only p, q and g are taken over: the extra INTEGER 1 does not show up in the encoding below.
    ASSERT_EQ(key.setParam(domain("020101")), 0);
    EXPECT_EQ(key.toASN1Object(), domain("020105 020109"));

    RDSAPublicKey publicKey;
    publicKey.m_p.setUnsignedValue(key.getParam_p());
    publicKey.m_q.setUnsignedValue(key.getParam_q());
    publicKey.m_g.setUnsignedValue(key.getParam_g());
    ASSERT_EQ(publicKey.setKey(hex("020109")), 0);
    EXPECT_EQ(publicKey.toASN1Object(), domain("020109"));

    // Two numbers are too few for p, q and g, while extra ones behind them are accepted.
    EXPECT_EQ(key.setParam(hex("3006 020117 02010B")), 11);
    EXPECT_EQ(key.setParam(domain("020101 020101")), 0);
    expectWrongTypeSteps<RDSAPrivateKey>(domain("020105"), {3, 6, 9, 12});
    expectWrongTypeSteps<RDSAPublicKey>(domain("020109"), {8, 11, 14, 17});
}

}  // namespace
}  // namespace Halyard::test
