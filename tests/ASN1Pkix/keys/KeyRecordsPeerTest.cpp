/*
 * Compares the key records with what the openssl command line writes for freshly made keys and
 * envelopes. Each test lets OpenSSL produce DER, decodes it, and expects the same bytes back,
 * either from the decoded record or from a new one filled through its setters. The keys differ on
 * each run, so the expected values come from OpenSSL's own output and not from constants.
 */
#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/keys/RPrivateKeyInfo.h"
#include "ASN1Pkix/keys/RRSAES_OAEP_params.h"
#include "ASN1Pkix/keys/RRSAPrivateKey.h"
#include "ASN1Pkix/keys/RRSAPublicKey.h"
#include "ASN1Pkix/keys/RRSASSA_PSS_params.h"
#include "support/Decoding.h"
#include "support/peers/OpenSsl.h"

namespace Halyard::test {
namespace {

/// Makes key.pem and gives it as PKCS#8.
ByteString generate(const OpenSsl& openssl, const std::string& options) {
    // genpkey wants -algorithm ahead of any -pkeyopt, so `options` starts with the algorithm name
    // and may go on with options of its own. OpenSSL allows three primes only from 1024 bits up.
    openssl.run("genpkey -out key.pem -algorithm " + options + " -pkeyopt rsa_keygen_bits:1024");
    return openssl.bytes("pkcs8 -topk8 -nocrypt -in key.pem -outform DER");
}

/// Sets the hash and the mask function to those that `from` was decoded with.
void copyAlgorithms(RsaSchemeParams& from, RsaSchemeParams& to) {
    // The decoded fields were read from under context tags, while the setters are to get plain
    // AlgorithmIdentifiers. This changes `from`, so compare its encoding before calling.
    for (RAlgorithmIdentifier* algorithm : {&from.m_hashAlgorithm, &from.m_maskGenAlgorithm}) algorithm->clearTag();
    EXPECT_EQ(to.setHashAlgorithm(from.m_hashAlgorithm), 0);
    EXPECT_EQ(to.setMaskGenAlgorithm(from.m_maskGenAlgorithm), 0);
}

TEST(KeyRecordsPeer, RsaKeysOfTwoAndThreePrimes) {
    for (const int primes : {2, 3}) {
        OpenSsl openssl;
        const ByteString der = generate(openssl, "RSA -pkeyopt rsa_keygen_primes:" + std::to_string(primes));
        Decoded<RPrivateKeyInfo> info(der);
        EXPECT_EQ(info.m_privateKeyAlgorithm.getAlgorithm().text(), oid::kRsaEncryption);
        EXPECT_EQ(info.toASN1Object(), der);

        Decoded<RRSAPrivateKey> key(info.getPrivateKey());
        // The first two primes have fields of their own: two primes give 0 entries here, three
        // give 1.
        EXPECT_EQ(key.m_otherPrimeInfos.count(), primes - 2);
        EXPECT_EQ(key.toASN1Object(), openssl.bytes("rsa -in key.pem -traditional -outform DER"));

        // OpenSSL prints each number under its name, in hexadecimal with the sign octet.
        std::string text = openssl.run("pkey -in key.pem -noout -text");
        // Leaves each name directly in front of its digits, as in "modulus00c5...". publicExponent
        // is not looked up below because OpenSSL prints it in decimal first.
        std::erase_if(text, [](char c) { return c == ':' || c == ' ' || c == '\n'; });
        const std::pair<std::string, ByteView> numbers[] = {
            {"modulus", key.getModulus()},         {"privateExponent", key.getPrivateExponent()},
            {"prime1", key.getPrime1()},           {"prime2", key.getPrime2()},
            {"exponent1", key.getExponent1()},     {"exponent2", key.getExponent2()},
            {"coefficient", key.getCoefficient()},
        };
        for (const auto& [name, value] : numbers) {
            // The getters give the number without its sign octet, so 00 is put back where the top
            // bit is set.
            EXPECT_THAT(text, testing::HasSubstr(name + (value.front() >= 0x80 ? "00" : "") + toHex(value).c_str()));
        }

        RRSAPublicKey publicKey;
        // A 1024-bit modulus has its top bit set, so its 128 octets need a leading 00 to stay
        // positive in the INTEGER.
        publicKey.m_modulus.setUnsignedValue(key.getModulus());
        publicKey.m_publicExponent.setUnsignedValue(key.getPublicExponent());
        EXPECT_EQ(publicKey.toASN1Object(), openssl.bytes("rsa -in key.pem -RSAPublicKey_out -outform DER"));
    }
}

TEST(KeyRecordsPeer, PssParametersOfARestrictedKey) {
    const Decoded<RPrivateKeyInfo> info(
        generate(OpenSsl(),
                 "RSA-PSS -pkeyopt rsa_pss_keygen_md:sha256 "
                 "-pkeyopt rsa_pss_keygen_mgf1_md:sha384 -pkeyopt rsa_pss_keygen_saltlen:32"));
    const ByteView der = info.m_privateKeyAlgorithm.getParameters();
    Decoded<RRSASSA_PSS_params> received(der);
    EXPECT_EQ(received.m_hashAlgorithm.getAlgorithm().text(), oid::kSha256);
    EXPECT_EQ(received.toASN1Object(), der);

    RRSASSA_PSS_params built;
    copyAlgorithms(received, built);
    built.setSaltLength(received.m_saltLength.getIntValue());
    EXPECT_EQ(built.toASN1Object(), der);
}

TEST(KeyRecordsPeer, OaepParametersOfAnEnvelope) {
    OpenSsl openssl;
    openssl.putIdentity("bob", TestPki::bob());
    const auto parametersOf = [&](const std::string& options) {
        const ByteString envelope = openssl.bytes(
            "cms -encrypt -aes128 -in bob.pem -outform DER -recip bob.pem "
            "-keyopt rsa_padding_mode:oaep -keyopt rsa_oaep_md:sha256 " +
            options);
        // Steps from ContentInfo through [0], EnvelopedData, recipientInfos, the first recipient
        // and its keyEncryptionAlgorithm to the parameters.
        return derAt(envelope, {1, 0, 1, 0, 2, 1});
    };

    const ByteString der = parametersOf("");
    Decoded<RRSAES_OAEP_params> received(der);
    RRSAES_OAEP_params built;
    copyAlgorithms(received, built);
    EXPECT_EQ(built.toASN1Object(), der);

    const ByteString labelled = parametersOf("-keyopt rsa_oaep_label:0102");
    // Decodes into the object used before, so nothing of the first parameters may remain.
    ASSERT_EQ(received.fromASN1Object(labelled), 0);
    EXPECT_EQ(received.m_pSourceAlgorithm.getParameters(), hex("0402 0102"));
    EXPECT_EQ(received.toASN1Object(), labelled);
}

}  // namespace
}  // namespace Halyard::test
