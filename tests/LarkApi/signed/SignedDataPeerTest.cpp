#include <gmock/gmock.h>

#include "support/Api.h"
#include "support/Der.h"
#include "support/TestPki.h"
#include "support/peers/Issuer.h"
#include "support/peers/OpenSsl.h"

namespace Halyard::test {
namespace {

class SignedDataPeer : public ::testing::Test {
protected:
    SignedDataPeer() {
        openssl.putIdentity("alice", TestPki::alice());
        openssl.putIdentity("bob", TestPki::bob());
        openssl.putIdentity("ca", TestPki::ca());
        openssl.put("content", content);
    }

    const std::string content = std::string(9000, '\n') + "binary\r\x01";
    const OpenSsl openssl;
    const Handle handle;
};

// The digest identifiers of SHA-1 carry NULL parameters, those of SHA-2 none.
TEST_F(SignedDataPeer, OpenSslVerifiesOurs) {
    const Identity& alice = TestPki::alice();
    const ByteString sha1 = tlv(0x30, {derOid("1.3.14.3.2.26"), hex("0500")});
    const ByteString sha256 = tlv(0x30, {derOid("2.16.840.1.101.3.4.2.1")});
    const ByteString sha512 = tlv(0x30, {derOid("2.16.840.1.101.3.4.2.3")});
    const std::tuple<unsigned, unsigned, unsigned, const ByteString&> cases[] = {
        {0, LARK_HASH_RESET, LARK_RSA_SIGN_PKCS1_V15, sha256},
        {LARK_CMS_PKCS7, LARK_HASH_SHA1, LARK_RSA_SIGN_PKCS1_V15, sha1},
        {LARK_CMS_DETACHED, LARK_HASH_SHA512, LARK_RSA_SIGN_PKCS1_V15, sha512},
        {0, LARK_HASH_SHA256, LARK_RSA_SIGN_PSS, sha256},
        {LARK_CMS_PKCS7 | LARK_CMS_DETACHED, LARK_HASH_SHA1, LARK_RSA_SIGN_PSS, sha1},
    };
    for (const auto& [option, hash, scheme, digest] : cases) {
        ASSERT_EQ(LARK_API_SetHashAlgo(handle, hash) | LARK_CRYPT_SetRSAVersion(handle, scheme), LARK_OK);
        Out message;
        ASSERT_EQ(LARK_CMS_MakeSignedData(handle, option | LARK_CMS_CONTENT_INFO, In(alice.certificate), In(alice.key),
                                          In(content), nullptr, message),
                  LARK_OK);
        openssl.put("message", message);
        const std::string detached = option & LARK_CMS_DETACHED ? " -content content" : "";
        EXPECT_EQ(openssl.run("cms -verify -noverify -binary -inform DER -in message" + detached), content) << option;
        EXPECT_EQ(derAt(message, {1, 0, 1}), tlv(0x31, {digest})) << option;
        EXPECT_EQ(derAt(message, {1, 0, 4, 0, 2}), digest) << option;
    }
}

TEST_F(SignedDataPeer, WeVerifyOpenSsls) {
    const std::string sign =
        "cms -sign -binary -outform DER -in content -certfile ca.pem -signer alice.pem -inkey alice.key ";
    for (const std::string options :
         {"-nodetach", "-md sha1", "-nodetach -noattr", "-nodetach -keyid -md sha512", "-nodetach -stream",
          "-nodetach -cades", "-nodetach -keyopt rsa_padding_mode:pss -keyopt rsa_pss_saltlen:digest",
          "-nodetach -signer bob.pem -inkey bob.key"}) {
        SCOPED_TRACE(options);
        const ByteString message = openssl.bytes(sign + options);
        Out carried, cert;
        int signers = 0;
        if (options.starts_with("-nodetach")) {
            ASSERT_EQ(LARK_CMS_ProcessSignedData(handle, 0, In(message), carried, &signers), LARK_OK) << handle.error();
            EXPECT_EQ(carried, content);
        } else {
            ASSERT_EQ(LARK_CMS_ProcessSignedData(handle, LARK_CMS_DETACHED, In(message), In(content), &signers),
                      LARK_OK);
        }
        EXPECT_EQ(signers, options.ends_with("bob.key") ? 2 : 1);
        ASSERT_EQ(LARK_CMS_GetSignerCert(handle, LARK_CMS_OTHER_CERTS, cert, nullptr), LARK_OK);
        EXPECT_EQ(cert, TestPki::ca().certificate);
    }
}

// A signer named by key identifier is found through the subjectKeyIdentifier of a certificate or, where it has none or
// an empty one, the SHA-1 of its key (RFC 5280, 4.2.1.2). An extension that does not decode makes the message malformed
// instead of letting the key stand in for it.
TEST_F(SignedDataPeer, ABrokenKeyIdentifierNamesNoSigner) {
    const ByteString message =
        openssl.bytes("cms -sign -binary -nodetach -keyid -outform DER -in content -signer bob.pem -inkey bob.key");
    Out carried;
    int signers = 0;
    ASSERT_EQ(LARK_CMS_ProcessSignedData(handle, 0, In(message), carried, &signers), LARK_OK) << handle.error();

    const std::pair<const char*, int> cases[] = {{"DER:04:05:01", LARK_ERR_BAD_SIGNED_DATA},
                                                 {"DER:30:00", LARK_ERR_BAD_SIGNED_DATA},
                                                 {"DER:04:00", LARK_OK},
                                                 {"none", LARK_OK}};
    for (const auto& [identifier, status] : cases) {
        SCOPED_TRACE(identifier);
        const Identity other =
            issueCertificate({.subject = "/C=KR/O=Larkspur/OU=Test/CN=Bob",
                              .extensions = userExtensions() + "subjectKeyIdentifier = " + identifier + "\n"});
        const ByteString swapped = derReplace(message, {1, 0, 3, 0}, other.certificate);
        EXPECT_EQ(LARK_CMS_ProcessSignedData(handle, 0, In(swapped), carried, &signers), status) << handle.error();
        if (status != LARK_OK) {
            EXPECT_THAT(handle.error(), ::testing::HasSubstr("haveValidSignerIdentifier-asnObj(4)"));
        }
        // The certificates are searched in their order: one that names no key stops the search only before the
        // signer's.
        const ByteString bob = derAt(message, {1, 0, 3, 0});
        const ByteString before = derReplace(message, {1, 0, 3}, tlv(0xA0, {other.certificate, bob}));
        const ByteString after = derReplace(message, {1, 0, 3}, tlv(0xA0, {bob, other.certificate}));
        EXPECT_EQ(LARK_CMS_ProcessSignedData(handle, 0, In(before), carried, &signers), status) << handle.error();
        EXPECT_EQ(LARK_CMS_ProcessSignedData(handle, 0, In(after), carried, &signers), LARK_OK) << handle.error();
    }
}

// A signer's key of an algorithm or size that is not supported is named as such before any signature is checked; a
// supported key under a broken signature stays a bad signature. Only RSA and KCDSA of 1,024 and 2,048 bits are taken.
TEST_F(SignedDataPeer, ASignerKeyThatIsNotSupportedIsSaidSo) {
    const struct {
        const char* key;
        int sound, broken;
        const char* named;
    } cases[] = {
        {"EC -pkeyopt ec_paramgen_curve:P-256", LARK_ERR_UNSUPPORTED_KEY_ALGORITHM, LARK_ERR_UNSUPPORTED_KEY_ALGORITHM,
         "The key (ECDSA (1 2 840 10045 2 1)) is of an algorithm or size that is not supported."},
        {"RSA -pkeyopt rsa_keygen_bits:3072", LARK_ERR_UNSUPPORTED_KEY_ALGORITHM, LARK_ERR_UNSUPPORTED_KEY_ALGORITHM,
         "The key (RSA 3072 bits) is of an algorithm or size that is not supported."},
        {"RSA -pkeyopt rsa_keygen_bits:4096", LARK_ERR_UNSUPPORTED_KEY_ALGORITHM, LARK_ERR_UNSUPPORTED_KEY_ALGORITHM,
         "The key (RSA 4096 bits) is of an algorithm or size that is not supported."},
        {"RSA -pkeyopt rsa_keygen_bits:2048", LARK_OK, LARK_ERR_BAD_SIGNATURE, nullptr},
        {"RSA -pkeyopt rsa_keygen_bits:1024", LARK_OK, LARK_ERR_BAD_SIGNATURE, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const Identity signer =
            issueCertificate({.subject = "/C=KR/O=Larkspur/OU=Test/CN=Signer",
                              .key = openssl.bytes(std::string("genpkey -outform DER -algorithm ") + c.key)});
        openssl.putIdentity("signer", signer);
        // Our side's signing keeps its status, and says why.
        Out ours;
        const int signing = LARK_CMS_MakeSignedData(handle, LARK_CMS_CONTENT_INFO, In(signer.certificate),
                                                    In(signer.key), In(content), nullptr, ours);
        if (c.named) {
            EXPECT_EQ(signing, LARK_ERR_MAKE_SIGNED_DATA);
            EXPECT_THAT(handle.error(), ::testing::HasSubstr("는 지원하지 않는 알고리즘 또는 크기입니다."));
        } else {
            EXPECT_EQ(signing, LARK_OK);
        }
        for (const char* options : {"", " -noattr"}) {
            const ByteString message = openssl.bytes(
                "cms -sign -binary -nodetach -outform DER -in content -signer signer.pem -inkey signer.key" +
                std::string(options));
            // The signature is the last field of the SignerInfo: the fifth without signed attributes.
            const size_t last = *options ? 4 : 5;
            ByteString flipped = derContents(derAt(message, {1, 0, 4, 0, last}));
            flipped[flipped.size() / 2] ^= 1;
            const ByteString broken = derReplace(message, {1, 0, 4, 0, last}, tlv(0x04, {flipped}));
            Out carried;
            int signers = 0;
            EXPECT_EQ(LARK_CMS_ProcessSignedData(handle, 0, In(message), carried, &signers), c.sound) << options;
            if (c.named) {
                EXPECT_THAT(handle.error(), ::testing::HasSubstr(c.named));
            }
            EXPECT_EQ(LARK_CMS_ProcessSignedData(handle, 0, In(broken), carried, &signers), c.broken) << options;
        }
    }
}

}  // namespace
}  // namespace Halyard::test
