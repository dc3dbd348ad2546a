/*
 * Reads encrypted keys and a PFX made by the openssl command line, and expects the records it
 * walks through to encode back to the same octets. Each structure carries the next one inside an
 * algorithm's parameters or an OCTET STRING, so the tests peel one layer at a time and decode what
 * it holds. The files of an identity must be put into the OpenSsl object before a command names
 * them.
 */
#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/pkcs/RAuthenticatedSafe.h"
#include "ASN1Pkix/pkcs/RCertBag.h"
#include "ASN1Pkix/pkcs/REncryptedPrivateKeyInfo.h"
#include "ASN1Pkix/pkcs/RPBEParameter.h"
#include "ASN1Pkix/pkcs/RPBES2_params.h"
#include "ASN1Pkix/pkcs/RPBKDF2_params.h"
#include "ASN1Pkix/pkcs/RPFX.h"
#include "ASN1Pkix/pkcs/RSafeContents.h"
#include "support/Decoding.h"
#include "support/peers/OpenSsl.h"

namespace Halyard::test {
namespace {

/// Decodes DER, and expects it to encode back.
template <class Record>
Record faithfully(ByteView der) {
    // A mismatch is recorded without ending the test, and the record is returned by value, so it
    // outlives this local.
    Decoded<Record> record(der);
    EXPECT_EQ(record.toASN1Object(), der);
    return record;
}

TEST(PkcsRecordsPeer, ReadsEncryptedKeys) {
    OpenSsl openssl;
    openssl.putIdentity("bob", TestPki::bob());
    // The count 77 is given explicitly, so that finding it in the parameters shows it came from
    // this command.
    const auto algorithmOf = [&](const std::string& options) {
        const ByteString der =
            openssl.bytes("pkcs8 -topk8 -in bob.key -outform DER -passout pass:x -iter 77 " + options);
        return faithfully<REncryptedPrivateKeyInfo>(der).m_encryptionAlgorithm;
    };
    // With PBES2 the salt and count lie two levels down: the scheme's parameters name a derivation
    // function, whose own parameters are the PBKDF2 ones.
    const auto derivationOf = [&](const std::string& options) {
        const auto scheme = faithfully<RPBES2_params>(algorithmOf(options).getParameters());
        return faithfully<RPBKDF2_params>(scheme.m_keyDerivationFunc.getParameters());
    };

    const auto pbes1 = faithfully<RPBEParameter>(algorithmOf("-v1 PBE-SHA1-3DES").getParameters());
    EXPECT_EQ(pbes1.m_iterationCount.getIntValue(), 77);

    // AES-128 fixes its key length, so none is sent; HMAC-SHA256 is not the default function, so
    // it is.
    auto sha256 = derivationOf("-v2 aes128 -v2prf hmacWithSHA256");
    EXPECT_EQ(sha256.m_ucBitMask, RPBKDF2_params::kHasSpecified | RPBKDF2_params::kHasPrf);
    EXPECT_EQ(sha256.m_prf.getAlgorithm().text(), oid::kHmacWithSha256);
    EXPECT_EQ(sha256.m_iterationCount.getIntValue(), 77);

    // The reverse case: RC2 takes keys of varying length, so 16 octets is stated, while HMAC-SHA1
    // is the default and left out. The record must still report it, without setting kHasPrf.
    auto rc2 = derivationOf("-v2 rc2 -v2prf hmacWithSHA1");
    EXPECT_EQ(rc2.m_ucBitMask, RPBKDF2_params::kHasSpecified | RPBKDF2_params::kHasKeyLength);
    EXPECT_EQ(rc2.m_keyLength.getIntValue(), 16);
    EXPECT_EQ(rc2.m_prf.getAlgorithm().text(), oid::kHmacWithSha1);
}

TEST(PkcsRecordsPeer, ReadsAPfxDownToItsBags) {
    OpenSsl openssl;
    openssl.putIdentity("bob", TestPki::bob());
    // -certpbe NONE leaves the certificate unencrypted, so its bag can be read without a password.
    const auto pfx = faithfully<RPFX>(
        openssl.bytes("pkcs12 -export -legacy -certpbe NONE -in bob.pem -inkey bob.key -name bob -passout pass:x"));
    EXPECT_EQ(pfx.m_version.getIntValue(), 3);
    EXPECT_EQ(pfx.m_macData.m_iterations.getIntValue(), 2048);
    // 20 octets is a SHA-1 digest, which -legacy selects for the MAC.
    EXPECT_EQ(pfx.m_macData.m_mac.m_digest.getValue().size(), 20u);

    const auto safe = faithfully<RAuthenticatedSafe>(derContents(pfx.m_authSafe.getContent()));
    // Ends the test on a wrong count, because both elements are indexed below.
    ASSERT_EQ(safe.count(), 2);
    // Goes from ContentInfo through its OCTET STRING to the SafeContents, and takes the first bag.
    const auto firstBagOf = [](ByteView contentInfo) {
        const ByteString contents = derContents(faithfully<RContentInfo>(contentInfo).getContent());
        return faithfully<RSafeBag>(faithfully<RSafeContents>(contents)[0]);
    };

    RSafeBag certificate = firstBagOf(safe[0]);
    EXPECT_EQ(certificate.getBagId().text(), oid::kCertBag);
    // The friendly name given by -name, and the local key ID that pairs the certificate with its
    // key.
    EXPECT_EQ(certificate.m_bagAttributes.count(), 2);
    EXPECT_EQ(derContents(faithfully<RCertBag>(certificate.m_bagValue).m_certValue), TestPki::bob().certificate);

    RSafeBag key = firstBagOf(safe[1]);
    EXPECT_EQ(key.getBagId().text(), oid::kPkcs8ShroudedKeyBag);
    // Only the outer structure is checked; nothing is decrypted.
    EXPECT_EQ(REncryptedPrivateKeyInfo(key.m_bagValue).status(), 0);
}

}  // namespace
}  // namespace Halyard::test
