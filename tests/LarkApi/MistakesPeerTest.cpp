// A caller's mistake, as a new user makes it, gets its answer at the call that makes it, and that call writes nothing.

#include <openssl/bn.h>

#include <gmock/gmock.h>

#include <functional>
#include <utility>

#include "support/Api.h"
#include "support/Der.h"
#include "support/TcpServer.h"
#include "support/TestPki.h"
#include "support/peers/Libcrypto.h"
#include "support/peers/OpenSsl.h"
#include "support/peers/SoftHsm.h"

namespace Halyard::test {
namespace {

using ::testing::HasSubstr;

struct Mistake {
    const char* what;
    std::function<int(LarkBinStr*)> call;
    int status;
    /// Words that the error text must hold, where it has to say something.
    const char* text = nullptr;
    /// What the output holds before the call, and still holds after a refusal.
    std::function<int(LarkBinStr*)> prepare = nullptr;
};

TEST(Mistakes, GetTheirAnswerAtOnce) {
    const Handle handle;
    const OpenSsl openssl;
    const Identity& alice = TestPki::alice();
    const Identity& bob = TestPki::bob();
    const Identity& kcdsa = TestPki::kcdsa2048();
    openssl.putIdentity("alice", alice);
    // The same domain and another x, and a key of another size.
    const ByteString otherKcdsaKey = derReplace(kcdsa.key, {2}, tlv(0x04, {derInteger(12345)}));
    const ByteString& smallKcdsaKey = TestPki::kcdsa1024().key;
    In content("content");
    ASSERT_EQ(LARK_CERT_AddTrustedCert(handle, In(TestPki::root().certificate)), LARK_OK);

    const auto sign = [&](const Identity& signer, ByteView key) {
        return [&, cert = signer.certificate.view(), key](LarkBinStr* out) {
            return LARK_CMS_MakeSignedData(handle, LARK_CMS_CONTENT_INFO, In(cert), In(key), content, nullptr, out);
        };
    };
    const auto signAndEnvelope = [&](unsigned option, ByteView key) {
        return [&, option, key](LarkBinStr* out) {
            return LARK_CMS_MakeSignedAndEnvData(handle, option, In(bob.certificate), In(key),
                                                 In(TestPki::aliceKm().certificate), content, LARK_CIPHER_SEED, out);
        };
    };
    const auto caPubs = [&](ByteString list) {
        return [&, list = std::move(list)](LarkBinStr*) { return LARK_CERT_SetCaPubs(handle, In(list)); };
    };
    const auto pfxImport = [&](ByteView file) {
        return [&, file](LarkBinStr* key) {
            Out cert, others;
            const int status = LARK_PFX_Import(handle, "secret", In(file), cert, key, others);
            if (status == LARK_OK) {
                EXPECT_EQ(ByteView(key->data, static_cast<size_t>(key->length)), alice.key);
            }
            return status;
        };
    };

    const ByteString rsaPrivateKey = openssl.bytes("pkey -in alice.key -outform DER");
    const ByteString ecPublicKey =
        openssl.bytes("genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 | openssl pkey -pubout -outform DER");
    const ByteString pbes2Pfx = openssl.bytes("pkcs12 -export -in alice.pem -inkey alice.key -passout pass:secret");
    // Eleven shrouded keys in the clear part of OpenSSL's file.
    const ByteString legacy =
        openssl.bytes("pkcs12 -export -legacy -nomac -in alice.pem -inkey alice.key -passout pass:secret");
    const ByteString safes = derContents(derAt(legacy, {1, 1, 0}));
    const ByteString keyBag = derAt(derContents(derAt(safes, {1, 1, 0})), {0});
    ByteString elevenBags;
    for (int i = 0; i < 11; ++i) elevenBags += keyBag;
    const ByteString eleven =
        derReplace(legacy, {1, 1, 0}, tlv(0x04, {derReplace(safes, {1, 1, 0}, tlv(0x04, {tlv(0x30, {elevenBags})}))}));
    const ByteString seedKey = [&] {
        Out encrypted;
        EXPECT_EQ(LARK_PRIKEY_Encrypt(handle, LARK_CIPHER_SEED, "secret", In(alice.key), encrypted), LARK_OK);
        return encrypted.copy();
    }();
    const ByteString seedKeyPfx = [&] {
        Out file;
        EXPECT_EQ(LARK_PFX_Export(handle, LARK_PFX_ENCRYPTED_KEYS, "secret", In(alice.certificate), In(seedKey), file),
                  LARK_OK);
        return file.copy();
    }();

    const std::string alicePem = toPem("CERTIFICATE", alice.certificate);
    const std::string alicePemKey = toPem("PRIVATE KEY", alice.key);

    const Mistake mistakes[] = {
        // A key that is not the certificate's: every export that signs with a pair given together.
        {"SignedData, alice's key", sign(bob, alice.key), LARK_ERR_KEY_PAIR_MISMATCH, "does not belong"},
        {"SignData",
         [&](LarkBinStr* out) {
             return LARK_CMS_SignData(handle, 0, In(bob.certificate), In(alice.key), content, nullptr, out);
         },
         LARK_ERR_KEY_PAIR_MISMATCH},
        {"SignedData, KCDSA x of the same domain", sign(kcdsa, otherKcdsaKey), LARK_ERR_KEY_PAIR_MISMATCH},
        {"SignedData, KCDSA-1024 key", sign(kcdsa, smallKcdsaKey), LARK_ERR_KEY_PAIR_MISMATCH},
        {"SignedData, RSA key under KCDSA", sign(kcdsa, alice.key), LARK_ERR_KEY_PAIR_MISMATCH},
        {"SignedData, KCDSA key under RSA", sign(alice, kcdsa.key), LARK_ERR_KEY_PAIR_MISMATCH},
        {"WithAddSigner",
         [&](LarkBinStr* out) {
             return LARK_CMS_MakeSignedDataWithAddSigner(handle, LARK_CMS_CONTENT_INFO, In(bob.certificate),
                                                         In(alice.key), content, nullptr, out);
         },
         LARK_ERR_KEY_PAIR_MISMATCH, nullptr, sign(alice, alice.key)},
        {"AddSigner",
         [&](LarkBinStr* out) {
             return LARK_CMS_AddSigner(handle, LARK_CMS_CONTENT_INFO, In(bob.certificate), In(kcdsa.key), content,
                                       nullptr, out);
         },
         LARK_ERR_KEY_PAIR_MISMATCH, nullptr, sign(alice, alice.key)},
        {"SignedAndEnvData", signAndEnvelope(0, alice.key), LARK_ERR_KEY_PAIR_MISMATCH},
        {"SignedAndEnvData, PKCS#7", signAndEnvelope(LARK_CMS_PKCS7, alice.key), LARK_ERR_KEY_PAIR_MISMATCH},
        {"SignAndEncData",
         [&](LarkBinStr* out) {
             return LARK_CMS_SignAndEncData(handle, LARK_CMS_PKCS7, In(bob.certificate), In(alice.key),
                                            In(TestPki::aliceKm().certificate), content, LARK_CIPHER_SEED, out);
         },
         LARK_ERR_KEY_PAIR_MISMATCH},
        {"a signed OCSP request",
         [&](LarkBinStr*) {
             return LARK_CERT_Verify(handle, In(alice.certificate), LARK_CERT_TYPE_SIGNING, nullptr, 1,
                                     In(bob.certificate), In(alice.key));
         },
         LARK_ERR_KEY_PAIR_MISMATCH},
        {"a signed time-stamp request",
         [&](LarkBinStr* out) {
             return LARK_TSP_MakeReqMsg(handle, content, LARK_HASH_SHA256, nullptr, LARK_TSP_SIGN_REQUEST,
                                        In(bob.certificate), In(alice.key), out);
         },
         LARK_ERR_KEY_PAIR_MISMATCH},
        // Refused before any connection: nothing listens on the discard port.
        {"a CMP revocation",
         [&](LarkBinStr*) {
             return LARK_CMP_CertRevoke(handle, "127.0.0.1", 9, 1, In(bob.certificate), In(alice.key), nullptr,
                                        nullptr);
         },
         LARK_ERR_KEY_PAIR_MISMATCH},
        {"a CMP key recovery",
         [&](LarkBinStr* out) {
             Out kmCert;
             return LARK_CMP_CertRecovery(handle, "127.0.0.1", 9, "1", "2", In(bob.certificate), In(alice.key), kmCert,
                                          out);
         },
         LARK_ERR_KEY_PAIR_MISMATCH},
        {"the right pairs", sign(kcdsa, kcdsa.key), LARK_OK},

        // A CA list of the wrong shape.
        {"a bare certificate", caPubs(TestPki::ca().certificate), LARK_ERR_BAD_CA_PUBS},
        {"a SET", caPubs(tlv(0x31, {TestPki::ca().certificate, TestPki::root().certificate})), LARK_ERR_BAD_CA_PUBS},
        {"a SEQUENCE OF INTEGER", caPubs(tlv(0x30, {derInteger(1), derInteger(2)})), LARK_ERR_BAD_CA_PUBS},
        {"random bytes", caPubs(hex("9c1f5e02a7d4")), LARK_ERR_BAD_CA_PUBS},
        {"a SEQUENCE OF Certificate", caPubs(tlv(0x30, {TestPki::ca().certificate, TestPki::root().certificate})),
         LARK_OK},

        // Files from OpenSSL, and a PFX of our own.
        {"OpenSSL 3's default PFX", pfxImport(pbes2Pfx), LARK_ERR_UNSUPPORTED_CIPHER, "PBES2"},
        {"an RSAPrivateKey", sign(alice, rsaPrivateKey), LARK_ERR_MAKE_SIGNED_DATA, "PKCS#8 PrivateKeyInfo"},
        {"eleven keys", pfxImport(eleven), LARK_ERR_PFX_IMPORT, "more than 10 keys"},
        {"a key that came under PBES2", pfxImport(seedKeyPfx), LARK_OK},
        // PEM where DER is expected: the text names the call that turns one into the other.
        {"a PEM certificate loaded", [&](LarkBinStr*) { return LARK_CERT_Load(handle, In(alicePem)); },
         LARK_ERR_BAD_CERT, "LARK_PEM_Decode"},
        {"a PEM root trusted", [&](LarkBinStr*) { return LARK_CERT_AddTrustedCert(handle, In(alicePem)); },
         LARK_ERR_BAD_CERT, "LARK_PEM_Decode"},
        {"a PEM key to sign with", sign(alice, alicePemKey), LARK_ERR_MAKE_SIGNED_DATA, "LARK_PEM_Decode"},
        {"a PEM key described",
         [&](LarkBinStr*) {
             char algorithm[LARK_PRIKEY_ALGORITHM_SIZE], size[LARK_PRIKEY_KEYLEN_SIZE];
             return LARK_PRIKEY_GetPriKeyInfo(handle, In(alicePemKey), algorithm, size);
         },
         LARK_ERR_BAD_PRIVATE_KEY, "LARK_PEM_Decode"},
        {"a PEM key encrypted",
         [&](LarkBinStr* out) { return LARK_PRIKEY_Encrypt(handle, LARK_CIPHER_SEED, "secret", In(alicePemKey), out); },
         LARK_ERR_BAD_PRIVATE_KEY, "LARK_PEM_Decode"},
        {"a PEM encrypted key opened",
         [&](LarkBinStr* out) {
             return LARK_PRIKEY_Decrypt(handle, "secret", In(toPem("ENCRYPTED PRIVATE KEY", seedKey)), out);
         },
         LARK_ERR_BAD_ENCRYPTED_KEY, "LARK_PEM_Decode"},
        {"a PEM key exported",
         [&](LarkBinStr* out) {
             return LARK_PFX_Export(handle, 0, "secret", In(alice.certificate), In(alicePemKey), out);
         },
         LARK_ERR_BAD_PRIVATE_KEY, "LARK_PEM_Decode"},
        {"a PEM certificate verified",
         [&](LarkBinStr*) {
             return LARK_CERT_Verify(handle, In(alicePem), LARK_CERT_TYPE_SIGNING, nullptr, 0, nullptr, nullptr);
         },
         1506, "LARK_PEM_Decode"},
        {"a PEM certificate to sign with",
         [&](LarkBinStr* out) {
             return LARK_CMS_MakeSignedData(handle, 0, In(alicePem), In(alice.key), content, nullptr, out);
         },
         1500, "LARK_PEM_Decode"},
        {"a PEM recipient",
         [&](LarkBinStr* out) {
             return LARK_CMS_MakeEnvelopedData(handle, 0, In(toPem("CERTIFICATE", TestPki::aliceKm().certificate)),
                                               content, LARK_CIPHER_SEED, out);
         },
         1500, "LARK_PEM_Decode"},
        {"a PEM key paired",
         [&](LarkBinStr*) { return LARK_PRIKEY_CheckKeyPair(handle, In(alice.certificate), In(alicePemKey)); }, 2003,
         "LARK_PEM_Decode"},
        {"a PEM certificate exported",
         [&](LarkBinStr* out) { return LARK_PFX_Export(handle, 0, "secret", In(alicePem), In(alice.key), out); }, 2003,
         "LARK_PEM_Decode"},
        // The decoders of certificates and keys say it for every export that takes one, whatever its status.
        {"a PEM certificate's days left",
         [&](LarkBinStr*) {
             int days = 0;
             return LARK_CERT_GetRemainDays(handle, In(alicePem), &days);
         },
         LARK_ERR_BAD_CERT, "LARK_PEM_Decode"},
        {"a PEM certificate shown",
         [&](LarkBinStr*) {
             char display[4096];
             return LARK_UNI_ViewCert(handle, In(alicePem), sizeof display, display);
         },
         LARK_ERR_UNKNOWN_CERT_TYPE, "LARK_PEM_Decode"},
        {"a PEM signer enveloping",
         [&](LarkBinStr* out) {
             return LARK_CMS_MakeSignedAndEnvData(handle, 0, In(alicePem), In(alice.key),
                                                  In(TestPki::aliceKm().certificate), content, LARK_CIPHER_SEED, out);
         },
         LARK_ERR_BAD_CERT, "LARK_PEM_Decode"},
        {"a PEM key enveloping",
         [&](LarkBinStr* out) {
             return LARK_CMS_MakeSignedAndEnvData(handle, 0, In(alice.certificate), In(alicePemKey),
                                                  In(TestPki::aliceKm().certificate), content, LARK_CIPHER_SEED, out);
         },
         LARK_ERR_MAKE_SIGNED_DATA, "LARK_PEM_Decode"},
        {"a PEM time-stamp requester",
         [&](LarkBinStr* out) {
             return LARK_TSP_MakeReqMsg(handle, content, LARK_HASH_SHA256, nullptr, LARK_TSP_SIGN_REQUEST, In(alicePem),
                                        In(alice.key), out);
         },
         LARK_ERR_BAD_CERT, "LARK_PEM_Decode"},
        {"a PEM PFX imported",
         [&](LarkBinStr* out) {
             Out cert, caCerts;
             return LARK_PFX_Import(handle, "secret", In(toPem("PKCS12", pbes2Pfx)), cert, out, caCerts);
         },
         LARK_ERR_PFX_IMPORT, "LARK_PEM_Decode"},
        {"an RSAPrivateKey paired",
         [&](LarkBinStr*) { return LARK_PRIKEY_CheckKeyPair(handle, In(alice.certificate), In(rsaPrivateKey)); },
         LARK_ERR_KEY_PAIR_MISMATCH, "PKCS#8 PrivateKeyInfo"},
        {"an RSAPrivateKey exported",
         [&](LarkBinStr* out) {
             return LARK_PFX_Export(handle, 0, "secret", In(alice.certificate), In(rsaPrivateKey), out);
         },
         LARK_ERR_BAD_PRIVATE_KEY, "PKCS#8 PrivateKeyInfo"},
        {"an RSAPrivateKey signing and enveloping",
         [&](LarkBinStr* out) {
             return LARK_CMS_SignAndEncData(handle, LARK_CMS_PKCS7, In(alice.certificate), In(rsaPrivateKey),
                                            In(TestPki::aliceKm().certificate), content, LARK_CIPHER_SEED, out);
         },
         LARK_ERR_BAD_PRIVATE_KEY, "PKCS#8 PrivateKeyInfo"},
        {"an RSAPrivateKey time-stamp requester",
         [&](LarkBinStr* out) {
             return LARK_TSP_MakeReqMsg(handle, content, LARK_HASH_SHA256, nullptr, LARK_TSP_SIGN_REQUEST,
                                        In(alice.certificate), In(rsaPrivateKey), out);
         },
         LARK_ERR_BAD_CERT, "PKCS#8 PrivateKeyInfo"},
        // Each export that takes a key names its own status, with the hint that says what the key should be.
        {"an RSAPrivateKey described",
         [&](LarkBinStr*) {
             char algorithm[LARK_PRIKEY_ALGORITHM_SIZE], size[LARK_PRIKEY_KEYLEN_SIZE];
             return LARK_PRIKEY_GetPriKeyInfo(handle, In(rsaPrivateKey), algorithm, size);
         },
         LARK_ERR_BAD_PRIVATE_KEY, "PKCS#8 PrivateKeyInfo"},
        {"an RSAPrivateKey encrypted",
         [&](LarkBinStr* out) {
             return LARK_PRIKEY_Encrypt(handle, LARK_CIPHER_SEED, "secret", In(rsaPrivateKey), out);
         },
         LARK_ERR_BAD_PRIVATE_KEY, "PKCS#8 PrivateKeyInfo"},
        {"an RSAPrivateKey written",
         [&](LarkBinStr*) {
             return LARK_MEDIA_DISK_WritePriKey(handle, LARK_CIPHER_SEED, handle.workDir.path("k.key").c_str(),
                                                "secret", In(rsaPrivateKey));
         },
         LARK_ERR_BAD_PRIVATE_KEY, "PKCS#8 PrivateKeyInfo"},
        {"an EC key described",
         [&](LarkBinStr*) {
             char algorithm[LARK_CERT_ALGORITHM_SIZE] = LARK_CERT_DESCRIBE_GIVEN_KEY;
             char size[LARK_CERT_KEYLEN_SIZE] = {};
             return LARK_CERT_GetPubKey2(handle, algorithm, size, In(ecPublicKey));
         },
         LARK_ERR_BAD_CERT},
    };
    for (const Mistake& mistake : mistakes) {
        SCOPED_TRACE(mistake.what);
        Out out;
        if (mistake.prepare) {
            ASSERT_EQ(mistake.prepare(out), LARK_OK) << handle.error();
        }
        const ByteString before = out.copy();
        EXPECT_EQ(mistake.call(out), mistake.status) << handle.error();
        if (mistake.text) {
            EXPECT_THAT(handle.error(), HasSubstr(mistake.text));
        }
        if (mistake.status != LARK_OK) {
            EXPECT_EQ(out, before);
        }
    }
}

/// A KCDSA key file that anyone holding `holder`'s certificate can write: the certificate's p and q, an x' of their
/// own and g' = y^x' mod p, of order q as y is, so that x' gives the certificate's y under g'.
ByteString underAnotherDomain(const Identity& holder) {
    const ByteString domain = derAt(holder.certificate, {0, 6, 0, 1});
    const ByteString y = derContents(derContents(derAt(holder.certificate, {0, 6, 1})).view().from(1));
    const auto number = [](ByteView magnitude) {
        return own<BN_free>(BN_bin2bn(magnitude.data(), static_cast<int>(magnitude.size()), nullptr));
    };
    const auto p = number(derContents(derAt(domain, {0})));
    const auto x = number(hex("1f2e3d4c5b6a79880123456789abcdef"));
    const auto g = own<BN_free>(BN_new());
    const auto context = own<BN_CTX_free>(BN_CTX_new());
    requireLibcrypto(BN_mod_exp(g.get(), number(y).get(), x.get(), p.get(), context.get()));
    const auto integer = [](const BIGNUM* value) {
        ByteString magnitude = ByteString::zeros(static_cast<size_t>(BN_num_bytes(value)) + 1);
        BN_bn2bin(value, magnitude.data() + 1);
        return tlv(0x02, {(magnitude[1] & 0x80) != 0 ? magnitude.view() : magnitude.view().from(1)});
    };
    const ByteString forged = derReplace(holder.key, {1, 1, 2}, integer(g.get()));
    return derReplace(forged, {2}, tlv(0x04, {integer(x.get())}));
}

// A certificate whose key does not read to its end pairs with no private key, its holder's included, and a KCDSA key
// under another domain than the certificate's pairs with it though its x gives the certificate's y: every export that
// takes the two refuses them before anything is made, written or sent, as LARK_PRIKEY_CheckKeyPair does, and the
// holder's own key still pairs and signs.
TEST(Mistakes, NoSignerSignsForACertificateThatDoesNotHoldItsKey) {
    const SoftHsm hsm(SoftHsm::Token::Blank);
    const Handle handle;
    ASSERT_EQ(LARK_MEDIA_Load(handle, SoftHsm::kModule), LARK_OK);
    ASSERT_EQ(LARK_PKCS11_InitToken(handle, SoftHsm::kSoPin, SoftHsm::kPin), LARK_OK) << handle.error();
    ASSERT_EQ(LARK_PKCS11_OpenSession(handle, SoftHsm::kPin), LARK_OK) << handle.error();
    const TcpServer server([](Connection&) {});
    const int port = server.port();
    In content("content");
    ASSERT_EQ(LARK_CERT_AddTrustedCert(handle, In(TestPki::root().certificate)), LARK_OK);
    const auto withKey = [](const Identity& holder, ByteView key) {
        return derReplace(holder.certificate, {0, 6, 1}, tlv(0x03, {key}));
    };
    const auto subjectKey = [](const Identity& holder) { return derContents(derAt(holder.certificate, {0, 6, 1})); };
    const auto unusedBit = [&](const Identity& holder) {
        ByteString key = subjectKey(holder);
        key[0] = 1;
        return key;
    };
    struct Signer {
        const char* what;
        ByteString cert;
        const ByteString& key;
    };
    const Identity& bob = TestPki::bob();
    const Identity& kcdsa = TestPki::kcdsa2048();
    const ByteString forged2048 = underAnotherDomain(kcdsa);
    const ByteString forged1024 = underAnotherDomain(TestPki::kcdsa1024());
    const Signer signers[] = {
        {"RSA, an octet after the key", withKey(bob, ByteString::concat({subjectKey(bob), hex("00")})), bob.key},
        {"RSA, unused bits", withKey(bob, unusedBit(bob)), bob.key},
        {"KCDSA, an octet after y", withKey(kcdsa, ByteString::concat({subjectKey(kcdsa), hex("00")})), kcdsa.key},
        {"KCDSA, unused bits", withKey(kcdsa, unusedBit(kcdsa)), kcdsa.key},
        {"KCDSA-2048, a key under another domain", kcdsa.certificate, forged2048},
        {"KCDSA-1024, a key under another domain", TestPki::kcdsa1024().certificate, forged1024},
    };
    const auto& recipient = TestPki::aliceKm().certificate;
    using Export = std::function<int(const Signer&, LarkBinStr*)>;
    const std::pair<const char*, Export> exports[] = {
        {"CMS_MakeSignedData",
         [&](const Signer& s, LarkBinStr* out) {
             return LARK_CMS_MakeSignedData(handle, 0, In(s.cert), In(s.key), content, nullptr, out);
         }},
        {"CMS_SignData",
         [&](const Signer& s, LarkBinStr* out) {
             return LARK_CMS_SignData(handle, 0, In(s.cert), In(s.key), content, nullptr, out);
         }},
        {"CMS_AddSigner",
         [&](const Signer& s, LarkBinStr* out) {
             const Identity& alice = TestPki::alice();
             EXPECT_EQ(LARK_CMS_MakeSignedData(handle, 0, In(alice.certificate), In(alice.key), content, nullptr, out),
                       LARK_OK);
             const ByteString before = ByteString(ByteView(out->data, static_cast<size_t>(out->length)));
             const int status = LARK_CMS_AddSigner(handle, 0, In(s.cert), In(s.key), content, nullptr, out);
             // The message is left as it was: nothing is added.
             EXPECT_EQ(ByteString(ByteView(out->data, static_cast<size_t>(out->length))), before);
             if (status != LARK_OK) LARK_BINSTR_Delete(out);
             return status;
         }},
        {"CMS_MakeSignedDataWithAddSigner",
         [&](const Signer& s, LarkBinStr* out) {
             const Identity& alice = TestPki::alice();
             EXPECT_EQ(LARK_CMS_MakeSignedData(handle, 0, In(alice.certificate), In(alice.key), content, nullptr, out),
                       LARK_OK);
             const ByteString before = ByteString(ByteView(out->data, static_cast<size_t>(out->length)));
             const int status =
                 LARK_CMS_MakeSignedDataWithAddSigner(handle, 0, In(s.cert), In(s.key), content, nullptr, out);
             EXPECT_EQ(ByteString(ByteView(out->data, static_cast<size_t>(out->length))), before);
             if (status != LARK_OK) LARK_BINSTR_Delete(out);
             return status;
         }},
        {"CMS_MakeSignedAndEnvData",
         [&](const Signer& s, LarkBinStr* out) {
             return LARK_CMS_MakeSignedAndEnvData(handle, LARK_CMS_ANY_KEY_USAGE, In(s.cert), In(s.key), In(recipient),
                                                  content, LARK_CIPHER_SEED, out);
         }},
        {"CMS_MakeSignedAndEnvData PKCS#7",
         [&](const Signer& s, LarkBinStr* out) {
             return LARK_CMS_MakeSignedAndEnvData(handle, LARK_CMS_PKCS7 | LARK_CMS_ANY_KEY_USAGE, In(s.cert),
                                                  In(s.key), In(recipient), content, LARK_CIPHER_SEED, out);
         }},
        {"CMS_SignAndEncData",
         [&](const Signer& s, LarkBinStr* out) {
             return LARK_CMS_SignAndEncData(handle, LARK_CMS_ANY_KEY_USAGE, In(s.cert), In(s.key), In(recipient),
                                            content, LARK_CIPHER_SEED, out);
         }},
        {"TSP_MakeReqMsg signed",
         [&](const Signer& s, LarkBinStr* out) {
             return LARK_TSP_MakeReqMsg(handle, content, LARK_HASH_SHA256, nullptr, LARK_TSP_SIGN_REQUEST, In(s.cert),
                                        In(s.key), out);
         }},
        {"CERT_Verify with a signed OCSP request",
         [&](const Signer& s, LarkBinStr*) {
             return LARK_CERT_Verify(handle, In(TestPki::alice().certificate), LARK_CERT_TYPE_SIGNING, nullptr, 1,
                                     In(s.cert), In(s.key));
         }},
        {"CMP_CertRevoke",
         [&](const Signer& s, LarkBinStr*) {
             return LARK_CMP_CertRevoke(handle, TcpServer::kHost, port, 1, In(s.cert), In(s.key), nullptr, nullptr);
         }},
        {"CMP_CertUpdate",
         [&](const Signer& s, LarkBinStr* out) {
             Out signCert, signKey, kmCert, kmKey;
             EXPECT_EQ(LARK_BINSTR_SetData(s.cert.data(), static_cast<int>(s.cert.size()), signCert), LARK_OK);
             EXPECT_EQ(LARK_BINSTR_SetData(s.key.data(), static_cast<int>(s.key.size()), signKey), LARK_OK);
             return LARK_CMP_CertUpdate(handle, TcpServer::kHost, port, 0, nullptr, nullptr, signCert, signKey, kmCert,
                                        kmKey, out);
         }},
        {"CMP_CertRecovery",
         [&](const Signer& s, LarkBinStr* out) {
             Out kmCert;
             return LARK_CMP_CertRecovery(handle, TcpServer::kHost, port, "1", "2", In(s.cert), In(s.key), kmCert, out);
         }},
        {"PFX_Export",
         [&](const Signer& s, LarkBinStr* out) {
             return LARK_PFX_Export(handle, 0, "secret", In(s.cert), In(s.key), out);
         }},
        {"PKCS11_WriteCertAndPriKey",
         [&](const Signer& s, LarkBinStr*) { return LARK_PKCS11_WriteCertAndPriKey(handle, In(s.cert), In(s.key)); }},
    };
    for (const Signer& signer : signers) {
        EXPECT_EQ(LARK_PRIKEY_CheckKeyPair(handle, In(signer.cert), In(signer.key)), LARK_ERR_KEY_PAIR_MISMATCH)
            << signer.what;
        for (const auto& [name, call] : exports) {
            SCOPED_TRACE(testing::Message() << name << ", " << signer.what);
            Out out;
            EXPECT_EQ(call(signer, out), LARK_ERR_KEY_PAIR_MISMATCH) << handle.error();
            EXPECT_TRUE(out.empty());
        }
    }
    EXPECT_EQ(server.connections(), 0);
    unsigned type = 0;
    Out subject, keyId;
    EXPECT_NE(LARK_PKCS11_GetCertInfo(handle, 0, &type, subject, keyId), LARK_OK) << "the token holds no pair";

    // The holders' own keys pair, sign and are verified under their certificates.
    for (const Identity* holder : {&kcdsa, &TestPki::kcdsa1024()}) {
        EXPECT_EQ(LARK_PRIKEY_CheckKeyPair(handle, In(holder->certificate), In(holder->key)), LARK_OK)
            << handle.error();
        Out signedData, pfx;
        LARK_API_SetHashAlgo(handle, holder == &kcdsa ? LARK_HASH_RESET : LARK_HASH_SHA1);
        ASSERT_EQ(
            LARK_CMS_MakeSignedData(handle, 0, In(holder->certificate), In(holder->key), content, nullptr, signedData),
            LARK_OK)
            << handle.error();
        Out message;
        int count = 0;
        EXPECT_EQ(LARK_CMS_ProcessSignedData(handle, 0, signedData, message, &count), LARK_OK) << handle.error();
        EXPECT_EQ(message.copy(), "content");
        EXPECT_EQ(LARK_PFX_Export(handle, 0, "secret", In(holder->certificate), In(holder->key), pfx), LARK_OK);
    }
}

// The same of a certificate on the token, under the key ID of the key that signs: one whose key does not read to its
// end, or that is another key's, is refused by every export that signs with the two, before the token signs or
// anything is sent, the key being compared by value with the token's own.
TEST(Mistakes, NoTokenSignsForACertificateThatIsNotItsKey) {
    const SoftHsm hsm(SoftHsm::Token::Blank);
    const Handle handle;
    const TcpServer server([](Connection&) {});
    const int port = server.port();
    const Identity& bob = TestPki::bob();
    ASSERT_EQ(LARK_MEDIA_Load(handle, SoftHsm::kModule), LARK_OK);
    ASSERT_EQ(LARK_PKCS11_InitToken(handle, SoftHsm::kSoPin, SoftHsm::kPin), LARK_OK) << handle.error();
    ASSERT_EQ(LARK_PKCS11_OpenSession(handle, SoftHsm::kPin), LARK_OK) << handle.error();
    ASSERT_EQ(LARK_PKCS11_WriteCertAndPriKey(handle, In(bob.certificate), In(bob.key)), LARK_OK) << handle.error();
    ASSERT_EQ(LARK_CRYPT_GenKeyAndIV(handle, LARK_CIPHER_SEED), LARK_OK);
    unsigned type = 0;
    Out subject;
    Out keyId;
    ASSERT_EQ(LARK_PKCS11_GetCertInfo(handle, 0, &type, subject, keyId), LARK_OK);
    const std::string id = toHex(keyId).c_str();
    // pkcs11-tool, which takes whatever it is given, puts each certificate in the place of Bob's. Where the token's
    // reader refuses it as no certificate of the key ID, every export gives that refusal.
    const auto plant = [&](ByteView cert) {
        hsm.tool("--delete-object --type cert --id " + id);
        hsm.put("planted.der", cert);
        hsm.tool("--write-object " + hsm.path("planted.der") + " --type cert --id " + id + " --label CERT");
        Out read;
        const int status = LARK_PKCS11_ReadCert(handle, keyId, read);
        EXPECT_TRUE(status != LARK_OK || read == cert) << handle.error();
        return status;
    };
    const ByteString bobsKey = derContents(derAt(bob.certificate, {0, 6, 1}));
    ByteString unusedBit = bobsKey;
    unusedBit[0] = 1;
    const std::pair<const char*, ByteString> certificates[] = {
        {"an octet after the key",
         derReplace(bob.certificate, {0, 6, 1}, tlv(0x03, {ByteString::concat({bobsKey, hex("00")})}))},
        {"unused bits", derReplace(bob.certificate, {0, 6, 1}, tlv(0x03, {unusedBit}))},
        {"another key", TestPki::alice().certificate},
    };
    In content("content");
    using Export = std::function<int(LarkBinStr*)>;
    const std::pair<const char*, Export> exports[] = {
        {"PKCS11_SignData", [&](LarkBinStr* out) { return LARK_PKCS11_SignData(handle, keyId, content, out); }},
        {"PKCS11_SignData_NoContent",
         [&](LarkBinStr* out) { return LARK_PKCS11_SignData_NoContent(handle, keyId, content, out); }},
        {"PKCS11_SignAndEnvData",
         [&](LarkBinStr* out) {
             return LARK_PKCS11_SignAndEnvData(handle, keyId, In(TestPki::aliceKm().certificate), content, out);
         }},
        {"PKCS11_CMP_CertRevoke",
         [&](LarkBinStr*) { return LARK_PKCS11_CMP_CertRevoke(handle, TcpServer::kHost, port, 1, keyId, nullptr); }},
        {"PKCS11_CMP_CertUpdate",
         [&](LarkBinStr* out) {
             Out signId;
             EXPECT_EQ(LARK_BINSTR_SetData(keyId.view().data(), static_cast<int>(keyId.view().size()), signId),
                       LARK_OK);
             return LARK_PKCS11_CMP_CertUpdate(handle, TcpServer::kHost, port, 0, nullptr, nullptr, signId, out);
         }},
        {"PKCS11_CMP_CertUpdate2 out of the token",
         [&](LarkBinStr* out) {
             Out signId, signCert, signKey, kmCert, kmKey;
             EXPECT_EQ(LARK_BINSTR_SetData(keyId.view().data(), static_cast<int>(keyId.view().size()), signId),
                       LARK_OK);
             return LARK_PKCS11_CMP_CertUpdate2(handle, TcpServer::kHost, port, 1, LARK_CMP_OUT_OF_TOKEN, nullptr,
                                                nullptr, signCert, signKey, kmCert, kmKey, signId, out);
         }},
    };
    for (const auto& [what, cert] : certificates) {
        const int read = plant(cert);
        const int refusal = read == LARK_OK ? LARK_ERR_KEY_PAIR_MISMATCH : read;
        for (const auto& [name, call] : exports) {
            SCOPED_TRACE(testing::Message() << name << ", " << what);
            Out out;
            EXPECT_EQ(call(out), refusal) << handle.error();
            EXPECT_TRUE(out.empty());
        }
    }
    // Bob's own certificate signs again.
    ASSERT_EQ(plant(bob.certificate), LARK_OK);
    Out message;
    EXPECT_EQ(LARK_PKCS11_SignData(handle, keyId, content, message), LARK_OK) << handle.error();
    EXPECT_EQ(server.connections(), 0);
}

}  // namespace
}  // namespace Halyard::test
