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

/// RSASSA-PSS is checked with the salt length and MGF1 hash that the signer's parameters name (RFC 4055, 3.1), for
/// every salt OpenSSL makes with a 2,048-bit key: none, 20 octets (the default), the hash's length and the longest the
/// modulus allows, with either hash the engine takes and either for MGF1. Parameters that name what cannot be checked
/// (another hash, another mask function, a trailer other than 1, a salt longer than the key leaves room for) are
/// unsupported, not a bad signature; parameters that name another salt than the signature has give a bad signature.
TEST_F(SignedDataPeer, PssIsCheckedAsItsParametersSay) {
    const std::string sign =
        "cms -sign -binary -outform DER -in content -signer alice.pem -inkey alice.key "
        "-keyopt rsa_padding_mode:pss ";
    const struct {
        std::string options;
        bool detached = false;
    } honest[] = {
        {"-md sha256 -keyopt rsa_pss_saltlen:0"},
        {"-md sha256 -keyopt rsa_pss_saltlen:20"},
        {"-md sha256 -keyopt rsa_pss_saltlen:32", true},
        {"-md sha256 -keyopt rsa_pss_saltlen:max"},
        {"-md sha256 -keyopt rsa_pss_saltlen:max", true},
        {"-md sha256 -keyopt rsa_pss_saltlen:222 -keyopt rsa_mgf1_md:sha1"},
        {"-md sha1 -keyopt rsa_pss_saltlen:0"},
        {"-md sha1 -keyopt rsa_pss_saltlen:20", true},
        {"-md sha1 -keyopt rsa_pss_saltlen:max"},
        {"-md sha1 -keyopt rsa_pss_saltlen:max -keyopt rsa_mgf1_md:sha256"},
    };
    const auto process = [&](ByteView message, bool detached) {
        Out carried;
        int signers = 0;
        if (detached) return LARK_CMS_ProcessSignedData(handle, LARK_CMS_DETACHED, In(message), In(content), &signers);
        return LARK_CMS_ProcessSignedData(handle, 0, In(message), carried, &signers);
    };
    for (const auto& [options, detached] : honest) {
        SCOPED_TRACE(options + (detached ? " detached" : ""));
        const ByteString message = openssl.bytes(sign + options + (detached ? "" : " -nodetach"));
        openssl.put("message", message);
        const std::string given = detached ? " -content content" : "";
        EXPECT_EQ(openssl.tryRun("cms -verify -noverify -binary -inform DER -in message" + given).status, 0);
        EXPECT_EQ(process(message, detached), LARK_OK) << handle.error();
        // A signature changed in its last octet is forged whatever the salt.
        ByteString signature = derAt(message, {1, 0, 4, 0, 5});
        signature.data()[signature.size() - 1] ^= 1;
        EXPECT_EQ(process(derReplace(message, {1, 0, 4, 0, 5}, signature), detached), LARK_ERR_BAD_SIGNATURE);
    }

    // A hash that the toolkit knows, which OpenSSL verifies, and under which the engine makes no PSS.
    {
        const ByteString message = openssl.bytes(sign + "-nodetach -md sha512");
        openssl.put("message", message);
        EXPECT_EQ(openssl.tryRun("cms -verify -noverify -binary -inform DER -in message").status, 0);
        EXPECT_EQ(process(message, false), LARK_ERR_UNSUPPORTED_KEY_ALGORITHM) << handle.error();
    }

    // SHA-256 with MGF1 over SHA-256 and a salt of 32, under other parameters.
    const ByteString message = openssl.bytes(sign + "-nodetach -md sha256 -keyopt rsa_pss_saltlen:32");
    const ByteString sha256 = tlv(0x30, {derOid("2.16.840.1.101.3.4.2.1")});
    const ByteString hash = tlv(0xA0, {sha256});
    const ByteString mgf1 = tlv(0xA1, {tlv(0x30, {derOid("1.2.840.113549.1.1.8"), sha256})});
    const auto withParameters = [&](std::initializer_list<ByteView> fields) {
        return derReplace(message, {1, 0, 4, 0, 4}, tlv(0x30, {derOid("1.2.840.113549.1.1.10"), tlv(0x30, fields)}));
    };
    const auto salt = [](const char* length) { return tlv(0xA2, {tlv(0x02, {hex(length)})}); };
    const ByteString trailer = tlv(0xA3, {tlv(0x02, {hex("01")})});
    const struct {
        const char* name;
        ByteString edited;
        int status;
    } cases[] = {
        {"as signed, trailer 1 written", withParameters({hash, mgf1, salt("20"), trailer}), LARK_OK},
        {"salt 20 by default", withParameters({hash, mgf1}), LARK_ERR_BAD_SIGNATURE},
        {"salt 31", withParameters({hash, mgf1, salt("1F")}), LARK_ERR_BAD_SIGNATURE},
        {"MGF1 over SHA-1 by default", withParameters({hash, salt("20")}), LARK_ERR_BAD_SIGNATURE},
        {"salt 222, the longest", withParameters({hash, mgf1, salt("00DE")}), LARK_ERR_BAD_SIGNATURE},
        {"salt 223", withParameters({hash, mgf1, salt("00DF")}), LARK_ERR_UNSUPPORTED_KEY_ALGORITHM},
        {"salt 2^31 - 1", withParameters({hash, mgf1, salt("7FFFFFFF")}), LARK_ERR_UNSUPPORTED_KEY_ALGORITHM},
        {"salt 2^32", withParameters({hash, mgf1, salt("0100000000")}), LARK_ERR_UNSUPPORTED_KEY_ALGORITHM},
        {"salt -1", withParameters({hash, mgf1, salt("FF")}), LARK_ERR_UNSUPPORTED_KEY_ALGORITHM},
        {"trailer 2", withParameters({hash, mgf1, salt("20"), tlv(0xA3, {tlv(0x02, {hex("02")})})}),
         LARK_ERR_UNSUPPORTED_KEY_ALGORITHM},
        {"another mask function",
         withParameters({hash, tlv(0xA1, {tlv(0x30, {derOid("1.3.6.1.4.1.32473.8"), sha256})}), salt("20")}),
         LARK_ERR_UNSUPPORTED_KEY_ALGORITHM},
        {"MGF1 over SHA-512",
         withParameters(
             {hash,
              tlv(0xA1, {tlv(0x30, {derOid("1.2.840.113549.1.1.8"), tlv(0x30, {derOid("2.16.840.1.101.3.4.2.3")})})}),
              salt("20")}),
         LARK_ERR_UNSUPPORTED_KEY_ALGORITHM},
    };
    for (const auto& [name, edited, status] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(process(edited, false), status) << handle.error();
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
