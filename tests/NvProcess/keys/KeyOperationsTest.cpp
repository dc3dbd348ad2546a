/*
 * Checks how PPrivateKey and PPublicKey sign, verify, encrypt, decrypt and judge keys and
 * certificates. Signatures and ciphertexts made by one class are handed to the other, which shows
 * that the two agree. Faulty input is mostly a sound object from TestPki in which derReplace() has
 * swapped the element at one path of child indexes, so that a row differs from a working case in a
 * known spot. A result is zero or the number of the step that failed, and the tables pin that
 * number together with the end of the error text.
 */
#include <gmock/gmock.h>

#include <functional>
#include <optional>
#include <utility>

#include "CryptoCore/bignum/Gcd.h"
#include "CryptoCore/rsa/ZephRsaKey.h"
#include "NvProcess/keys/PPrivateKey.h"
#include "NvProcess/keys/PPublicKey.h"
#include "support/Der.h"
#include "support/ErrorChain.h"
#include "support/TestPki.h"

namespace Halyard::test {
namespace {

using testing::EndsWith;
using testing::StartsWith;

constexpr char kMessage[] = "message";

PublicKeySource certificateOf(const Identity& holder) {
    return PublicKeySource::certificate(holder.certificate);
}

/// An INTEGER of 1,536 bits.
ByteString oddSizedModulus() {
    // The octet 80 has its top bit set, so the 00 before it keeps the INTEGER positive, and that
    // same bit fixes the size: 1 + 191 = 192 octets, or 1,536 bits.
    return tlv(0x02, {hex("00 80"), noise(191)});
}

TEST(KeyOperations, KcdsaSignaturesVerifyUnderEitherIdentifierAndKeySource) {
    const struct {
        const Identity& signer;
        int hash;
    } cases[] = {
        {TestPki::kcdsa1024(), alg::kSha1}, {TestPki::kcdsa2048(), alg::kSha1}, {TestPki::kcdsa2048(), alg::kSha256}};
    for (const auto& [signer, hash] : cases) {
        const ByteString otherId = derOid("1.2.410.200004.1.1");
        // Only the algorithm identifier changes, and the key values stay. It is at {0, 0} here but
        // at {1, 0} in the private key below, where a version comes first.
        const ByteString publicKey = derReplace(signer.publicKey(), {0, 0}, otherId);
        ByteString first, second;
        ASSERT_EQ(PPrivateKey().genSignature(signer.key, {hash}, kMessage, first, certificateOf(signer)), 0);
        // The second field of the scheme asks for PSS with an RSA key. A KCDSA key signs all the
        // same, and the verifier needs no such flag to accept the result.
        ASSERT_EQ(PPrivateKey().genSignature(derReplace(signer.key, {1, 0}, otherId), {hash, true}, kMessage, second,
                                             PublicKeySource::publicKeyInfo(publicKey)),
                  0);
        // Key and message are the same, but KCDSA draws a fresh random value for each signature.
        EXPECT_NE(first, second);

        PPublicKey verifier;
        // Each signature is checked against the other form of the key: the first, made with the
        // certificate, under the renamed public key, and the second under the certificate. A hash
        // of 0 verifies a SHA-1 signature, so the SHA-1 rows pass 0 here.
        EXPECT_EQ(verifier.verifySignature(publicKey, kMessage, first, {hash == alg::kSha1 ? 0 : hash}), 0);
        EXPECT_EQ(verifier.verifySignatureWithCert(signer.certificate, kMessage, second, {hash}), 0);
        EXPECT_EQ(verifier.verifySignature(publicKey, "massage", first, {hash}), 6);
    }
}

TEST(KeyOperations, SigningTellsWhatIsWrongWithKeyOrScheme) {
    const Identity& rsa = TestPki::rsa1024();
    const Identity& kcdsa = TestPki::kcdsa1024();
    // The RSA key sits inside an OCTET STRING, which derReplace() is not asked to look into. Its
    // contents are taken out, the modulus at {1} is changed, and the result is wrapped again.
    const ByteString rsaKey = derContents(derAt(rsa.key, {2}));
    const ByteString oddKey = derReplace(rsa.key, {2}, tlv(0x04, {derReplace(rsaKey, {1}, oddSizedModulus())}));
    const struct {
        ByteString key;
        SignatureScheme scheme;
        // Left unset for RSA keys, which sign without it. A KCDSA key must have it, and fails at
        // step 3 when it is missing.
        std::optional<PublicKeySource> publicKey;
        int site;
        const char* cause;
    } cases[] = {
        {rsa.certificate, {}, {}, PPrivateKey::kBadPrivateKey, ""},
        {rsa.key, {0}, {}, 10, "The Hash(0) with RSA(4001) is not supported."},
        {rsa.key, {alg::kMd5, true}, {}, 10, "The PSS for RSA(7001) is not supported."},
        {oddKey, {}, {}, 9, "PPrivateKey::GetPrivateKeyAlgorithm-nPrivateKey(2),The RSA 1536 bit is not supported."},
        {kcdsa.key, {}, {}, 3, "You must set certificate or PublicKeyInfo."},
        {kcdsa.key, {}, PublicKeySource::certificate("rubbish"), 4, ""},
        {kcdsa.key, {}, PublicKeySource::publicKeyInfo(kcdsa.certificate), 6, ""},
        {kcdsa.key, {alg::kSha256}, certificateOf(kcdsa), 9, "(5),The SHA256 with KCDSA 1024bit is not supported."},
        {kcdsa.key, {alg::kHas160}, certificateOf(kcdsa), 9, "(8),Only support sha1WithKCDSA, has160WithKCDSA."},
        {kcdsa.key, {}, certificateOf(rsa), 9, "is not ASN1_TAG_INTEGER"},
        {derReplace(kcdsa.key, {1, 1}, {}), {}, certificateOf(kcdsa), 9, ""},
        {derReplace(kcdsa.key, {1, 0}, derOid("1.2.840.10040.4.1")),
         {},
         certificateOf(kcdsa),
         9,
         "(37),bsPrivateKeyAlgorithm(1 2 840 10040 4 1) is unknwon algorithm."},
    };
    for (const auto& row : cases) {
        PPrivateKey signer;
        // The output starts with a known text so that a failed call that clears or overwrites it
        // is noticed.
        ByteString signature("untouched");
        EXPECT_EQ(signer.genSignature(row.key, row.scheme, kMessage, signature, row.publicKey), row.site) << row.cause;
        EXPECT_THAT(errorChain(signer), AllOf(StartsWith("PPrivateKey::genSignature-"), EndsWith(row.cause)));
        EXPECT_EQ(signature, "untouched");
    }

    ByteString signature;
    // An RSA key signs without reading the public key source, so rubbish there changes nothing.
    // The message is empty, which is allowed.
    EXPECT_EQ(PPrivateKey().genSignature(rsa.key, {}, {}, signature, PublicKeySource::certificate("rubbish")), 0);
}

TEST(KeyOperations, VerifyingTellsWhatIsWrongWithKeyOrScheme) {
    const ByteString rsa = TestPki::bob().publicKey();
    const ByteString kcdsa = TestPki::kcdsa1024().publicKey();
    // The contents of a BIT STRING begin with the count of unused bits, here 00, and the key
    // follows: modulus, then exponent 3.
    const ByteString oddKey = tlv(0x03, {hex("00"), tlv(0x30, {oddSizedModulus(), derInteger(3)})});
    // Most rows spoil the key. The one with 01 in front keeps the RSA key and changes only the
    // count of unused bits. The one that cuts an octet from P leaves a number whose top bit is
    // set, which DER reads as negative. The last two rows have a sound key and fail on the hash
    // and on the signature.
    const struct {
        ByteString key;
        int hash;
        int site;
        const char* cause;
    } cases[] = {
        {TestPki::bob().key, 0, 2, ""},
        {derReplace(rsa, {1}, oddKey), 0, 4, "(2),nLen(1536) is not proper RSA public key length."},
        {derReplace(rsa, {1}, hex("03 00")), 0, 4, ""},
        {derReplace(rsa, {1}, tlv(0x03, {hex("01"), derContents(derAt(rsa, {1})).view().from(1)})), 0, 4,
         "(2),The subjectPublicKey has unused bits."},
        {derReplace(rsa, {0, 0}, derOid("1.2.840.10045.2.1")), 0, 4,
         "(36),bsPublicKeyAlgorithm(1 2 840 10045 2 1) is unknwon algorithm."},
        {kcdsa, alg::kSha256, 4, "(6),The SHA256 with KCDSA 1024bit is not supported."},
        {derReplace(kcdsa, {0, 1, 0}, tlv(0x02, {derContents(derAt(kcdsa, {0, 1, 0})).view().from(1)})), 0, 4,
         "(4),RKCDSAParameters::getP-m_p(1),OddPrime(P) is negative."},
        {kcdsa, alg::kSha512, 4, "(9),The 1014 with KCDSA 1024 bits is not supported."},
        {rsa, alg::kHas160, 5, ""},
        {rsa, 0, 6, ""},
    };
    for (const auto& row : cases) {
        PPublicKey verifier;
        // The signature is noise in every row, so a fault of the key or the hash must be found
        // before the signature is tried, or the row would end at 6.
        EXPECT_EQ(verifier.verifySignature(row.key, kMessage, noise(256), {row.hash}), row.site) << row.cause;
        EXPECT_THAT(errorChain(verifier), AllOf(StartsWith("PPublicKey::verifySignature-"), EndsWith(row.cause)));
    }

    PPublicKey verifier;
    // The empty signature is refused in verifySignature() with 1. The method around it answers
    // with its own number, 2, and the chain lists both, the outer one first.
    EXPECT_EQ(verifier.verifySignatureWithCert(TestPki::bob().certificate, kMessage, {}, {}), 2);
    EXPECT_EQ(errorChain(verifier),
              "PPublicKey::verifySignatureWithCert-this(2),PPublicKey::verifySignature-bsSignature(1),"
              "signature length error.");
    ByteString key;
    EXPECT_EQ(verifier.getPublicKeyInfoFromCert(hex("01 00"), key), 5);
    EXPECT_EQ(verifier.getPublicKeyInfoFromCert({}, key), 6);
}

TEST(KeyOperations, EncryptionIsForRsaAndTheOaepHashesOfItsSize) {
    const Identity& small = TestPki::rsa1024();
    const Identity& large = TestPki::bob();
    const Identity& kcdsa = TestPki::kcdsa1024();
    PPublicKey publicKey;
    PPrivateKey privateKey;
    ByteString ciphertext, out;
    ASSERT_EQ(publicKey.encryptWithCert(large.certificate, kMessage, ciphertext, {true, alg::kSha256}), 0);
    // SHA-1 suits this key but is not the hash that the ciphertext was made with, so the failure
    // shows only in the decryption. SHA-512 on the next line is refused with another number.
    EXPECT_EQ(privateKey.decrypt(large.key, ciphertext, out, {true, alg::kSha1}), PPrivateKey::kDecryptionFailed);
    EXPECT_EQ(privateKey.decrypt(large.key, ciphertext, out, {true, alg::kSha512}), 6);
    EXPECT_EQ(privateKey.decrypt(small.key, ciphertext, out, {true, alg::kSha256}), 5);
    EXPECT_EQ(privateKey.decrypt(kcdsa.key, ciphertext, out), 4);
    EXPECT_EQ(privateKey.decrypt({}, {}, out), 1);
    EXPECT_EQ(privateKey.encrypt(kcdsa.key, kMessage, out), 2);
    // A 1024-bit key has blocks of 128 octets, and PKCS #1 v1.5 padding takes at least 11 of them.
    // 128 - 11 = 117 is the most that fits, so 118 is one too many.
    EXPECT_EQ(privateKey.encrypt(small.key, noise(118), out), 4);
    EXPECT_EQ(publicKey.encrypt(small.publicKey(), kMessage, out, {true, alg::kSha256}), 5);
    EXPECT_EQ(publicKey.encrypt(derReplace(small.publicKey(), {1}, hex("03 00")), kMessage, out), 4);
    EXPECT_EQ(publicKey.encrypt(kcdsa.publicKey(), kMessage, out, {true}), 8);
    EXPECT_EQ(publicKey.decrypt(kcdsa.publicKey(), kMessage, out), 6);
    // A public key undoes what the private key has encrypted, not what was encrypted with the same
    // certificate.
    EXPECT_EQ(publicKey.decryptWithCert(large.certificate, ciphertext, out), 3);
    // This has to come before the decryption that succeeds, which fills the output: none of the
    // refusals above has written to it.
    EXPECT_TRUE(out.empty());

    EXPECT_EQ(privateKey.decrypt(large.key, ciphertext, out, {true, alg::kSha256}), 0);
    EXPECT_EQ(out, kMessage);
}

// The secret of the decoys is the key's: any wrapping of one key gives the same, another key another, and only an RSA
// key one at all.
TEST(KeyOperations, TheDecoySecretIsTheKeysOwn) {
    const Identity& bob = TestPki::bob();
    ByteString secrets[3];
    ASSERT_EQ(PPrivateKey().decoySecret(bob.key, secrets[0]), 0);
    ASSERT_EQ(PPrivateKey().decoySecret(bob.keyWithRandom("a wrapping with an attribute"), secrets[1]), 0);
    ASSERT_EQ(PPrivateKey().decoySecret(TestPki::aliceKm().key, secrets[2]), 0);
    EXPECT_EQ(secrets[0].size(), 32U);
    EXPECT_EQ(secrets[0], secrets[1]);
    EXPECT_NE(secrets[0], secrets[2]);

    ByteString none;
    // A KCDSA key is well formed but has no RSA key inside, hence 2, while an empty SEQUENCE is no
    // private key at all.
    EXPECT_EQ(PPrivateKey().decoySecret(TestPki::kcdsa1024().key, none), 2);
    EXPECT_EQ(PPrivateKey().decoySecret(hex("30 00"), none), PPrivateKey::kBadPrivateKey);
    EXPECT_TRUE(none.empty());
}

/// Bob's key with its RSAPrivateKey changed by `change`.
ByteString rewritten(const std::function<void(ZephRsaKey&)>& change) {
    const ByteString& key = TestPki::bob().key;
    std::optional<ZephRsaKey> rsa = ZephRsaKey::decodePrivate(derContents(derAt(key, {2})));
    EXPECT_TRUE(rsa.has_value());
    change(*rsa);
    u8 storage[4096];
    OutputBuffer der{MutableBytes(storage, sizeof storage)};
    // The encoder takes parts that do not agree with each other, which the unsound keys below
    // depend on.
    EXPECT_EQ(rsa->encodePrivate(der), ZCRV_OK);
    return derReplace(key, {2}, tlv(0x04, {der.view()}));
}

// Every encoding of one key has one decoy secret, and a key is sound only when all of its parts agree: d may be any
// d + k lambda(n) and the primes in either order, but n, the CRT values and e d = 1 mod lambda(n) hold.
TEST(KeyOperations, AKeyIsSoundWhenItsPartsAgreeAndItsDecoyFollowsItsValue) {
    // The least common multiple of p - 1 and q - 1. Adding it to d changes no result: for primes 5
    // and 11 it is 20, and with e = 3 both d = 7 and d = 27 serve, as 21 and 81 are 1 mod 20.
    const auto lambda = [](const ZephRsaKey& k) { return zephBnLcm(k.primes[0].value - 1, k.primes[1].value - 1); };
    const auto swapped = [](ZephRsaKey& k) {
        std::swap(k.primes[0], k.primes[1]);
        // The exponents move with their primes, but the coefficient is the inverse of the second
        // prime modulo the first and must be worked out anew. For 5 and 11 it is 1, since 11 = 1
        // mod 5, and after the swap it is 9, since 5 * 9 = 45 = 1 mod 11.
        k.primes[0].coefficient = *zephBnModInverse(k.primes[1].value, k.primes[0].value);
    };
    const ByteString& bob = TestPki::bob().key;
    const ByteString sameKey[] = {
        bob,
        rewritten([&](ZephRsaKey& k) { k.privateExponent = k.privateExponent + lambda(k); }),
        rewritten(swapped),
    };
    ByteString secret;
    ASSERT_EQ(PPrivateKey().decoySecret(bob, secret), 0);
    for (const ByteString& key : sameKey) {
        ByteString again;
        EXPECT_TRUE(PPrivateKey::isSound(key));
        ASSERT_EQ(PPrivateKey().decoySecret(key, again), 0);
        EXPECT_EQ(again, secret);
    }
    EXPECT_TRUE(PPrivateKey::isSound(TestPki::kcdsa2048().key));
    EXPECT_TRUE(PPrivateKey::isSound(TestPki::kcdsa1024().key));

    // Each of the RSA rows spoils one value and leaves the others, so a check that is dropped
    // shows up as one row. Adding 2 keeps the odd values odd, so parity alone cannot give the
    // change away. The last row has the outline of a private key with a single octet where the key
    // should be.
    const ByteString unsound[] = {
        rewritten([](ZephRsaKey& k) { k.privateExponent = k.privateExponent + 2; }),
        rewritten([](ZephRsaKey& k) { k.primes[0].exponent = k.primes[0].exponent + 2; }),
        rewritten([](ZephRsaKey& k) { k.primes[1].exponent = k.primes[1].exponent + 2; }),
        rewritten([](ZephRsaKey& k) { k.primes[0].coefficient = k.primes[0].coefficient + 1; }),
        rewritten([](ZephRsaKey& k) { k.publicExponent = k.publicExponent + 2; }),
        rewritten([](ZephRsaKey& k) { k.modulus = k.modulus + 2; }),
        rewritten([](ZephRsaKey& k) { k.primes[0].coefficient = 0; }),
        derReplace(TestPki::kcdsa2048().key, {2}, tlv(0x04, {derInteger(0)})),
        derReplace(bob, {1, 0}, derOid("1.2.3.4")),
        hex("30 0B 02 01 00 30 03 06 01 00 04 01 00"),
    };
    for (const ByteString& key : unsound) EXPECT_FALSE(PPrivateKey::isSound(key)) << toHex(key).c_str();
}

TEST(KeyOperations, AnIssuerIsKnownByItsSignature) {
    const ByteString& cert = TestPki::kcdsa2048().certificate;
    const ByteString caKey = TestPki::ca().publicKey();
    const PublicKeySource ca = certificateOf(TestPki::ca());
    PPublicKey verifier;
    EXPECT_EQ(verifier.isIssuerCert(ca, cert), 0);
    // A CRL has the same outer form as a certificate, a signed part, an algorithm and a signature,
    // so the same call serves for both.
    EXPECT_EQ(verifier.isIssuerCert(ca, TestPki::caCrl()), 0);
    EXPECT_EQ(verifier.isIssuerCert(PublicKeySource::publicKeyInfo(caKey), cert), 0);
    EXPECT_EQ(verifier.isIssuerCert(certificateOf(TestPki::root()), cert), 10);

    // The serial number is inside the signed part, so the signature no longer fits. The number
    // returned depends on how the issuer was given: 10 for a certificate, 9 for a bare public key.
    const ByteString altered = derReplace(cert, {0, 1}, derInteger(7));
    EXPECT_EQ(verifier.isIssuerCert(ca, altered), 10);
    EXPECT_EQ(verifier.isIssuerCert(PublicKeySource::publicKeyInfo(caKey), altered), 9);
    EXPECT_EQ(verifier.isIssuerCert(ca, derReplace(cert, {2}, {})), 2);
    // An OCTET STRING in place of the BIT STRING gets another number than a signature that is
    // missing altogether.
    EXPECT_EQ(verifier.isIssuerCert(ca, derReplace(cert, {2}, hex("04 00"))), 7);
    forEachTruncation(cert, [&](ByteView cut) { EXPECT_EQ(verifier.isIssuerCert(ca, cut), 1); });
}

TEST(KeyOperations, ACertificateAlteredOutsideItsSignedPartIsRefused) {
    const ByteString& cert = TestPki::bob().certificate;
    const PublicKeySource ca = certificateOf(TestPki::ca());
    PPublicKey verifier;
    // Another algorithm over the same hash would verify just as well.
    EXPECT_EQ(verifier.isIssuerCert(ca, derReplace(cert, {1, 0}, derOid("1.2.410.200004.1.38"))), 4);

    ByteString bits = derContents(derAt(cert, {2}));
    // The first octet counts the unused bits. The signature octets are unchanged, and a count
    // other than 0 is still refused.
    bits[0] = 1;
    EXPECT_EQ(verifier.isIssuerCert(ca, derReplace(cert, {2}, tlv(0x03, {bits}))), 8);

    EXPECT_EQ(verifier.isIssuerCert(ca, derReplace(cert, {1, 1}, {})), 0) << "parameters are not compared";
}

}  // namespace
}  // namespace Halyard::test
