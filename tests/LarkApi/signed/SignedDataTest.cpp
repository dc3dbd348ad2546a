/*
 * Signs short texts through the C API, rewrites the resulting DER at paths of child indexes, and
 * checks the status, signer count, content and error text that verification gives back. The paths
 * follow a bare SignedData: {3} is its certificates, {4, 0} its first SignerInfo. A handle keeps
 * the outcome of the last verification, and the certificate getters read it, so they have to
 * follow the verify call they ask about. Changed signers are rebuilt from the free helpers, which
 * sign with the real test keys, so that a refusal comes from the one thing edited. The last two
 * tests drive PSignedData and PSignatureValueProcess directly instead of through the handle.
 */
#include <gmock/gmock.h>

#include "NvCrypto/NvHash.h"
#include "NvProcess/cms/PSignatureValueProcess.h"
#include "NvProcess/cms/PSignedData.h"
#include "NvProcess/keys/PPrivateKey.h"
#include "support/Api.h"
#include "support/Der.h"
#include "support/NameForms.h"
#include "support/ScopedEnv.h"
#include "support/TestPki.h"

namespace Halyard::test {
namespace {

using ::testing::HasSubstr;

constexpr char kContent[] = "Pay Bob 100 won.";

// Signs `data` with SHA-256 and the signer's private key. Signed attributes have to be passed as a
// SET (tag 0x31), the form a CMS signature covers. The status is checked with EXPECT because
// ASSERT cannot be used in a function that returns a value.
ByteString signatureOver(ByteView data, const Identity& signer) {
    ByteString signature;
    EXPECT_EQ(PPrivateKey().genSignature(signer.key, {alg::kSha256}, data, signature), 0);
    return signature;
}

// The AlgorithmIdentifier holds the object identifier alone; the parameters are left out, not
// written as NULL.
ByteString sha256Id() {
    return tlv(0x30, {derOid("2.16.840.1.101.3.4.2.1")});
}

// The paths count the explicit version as field 0 of the certificate's signed part, so the serial
// is field 1 and the issuer field 3. A certificate without a version field would shift both.
ByteString issuerAndSerial(const Identity& holder) {
    return tlv(0x30, {derAt(holder.certificate, {0, 3}), derAt(holder.certificate, {0, 1})});
}

// `values` is one or more SignerInfos already joined, and they go into the SET in the order given.
// Two calls joined together give two attributes of the same type instead of one with two values.
ByteString counterSignatures(ByteView values) {
    return tlv(0x30, {derOid("1.2.840.113549.1.9.6"), tlv(0x31, {values})});
}

/// Alice's SignerInfo over `data`, without signed attributes.
ByteString signerInfo(ByteView data, ByteView unsignedAttributes = {}) {
    // Without signed attributes the signature is over `data` itself, and the fields after the
    // digest algorithm move up by one: the signature is field 4 and the unsigned attributes field
    // 5. An empty `unsignedAttributes` leaves the optional field out altogether, rather than
    // writing an empty one.
    return tlv(0x30, {derInteger(1), issuerAndSerial(TestPki::alice()), sha256Id(),
                      tlv(0x30, {derOid("1.2.840.113549.1.1.1")}), tlv(0x04, {signatureOver(data, TestPki::alice())}),
                      unsignedAttributes.empty() ? ByteString() : tlv(0xA1, {unsignedAttributes})});
}

// Each test gets a new fixture and so a new handle, with no signers from another test. Within one
// test the handle, `content` and `signers` carry over from call to call.
class SignedData : public ::testing::Test {
protected:
    // Makes an attached message over kContent unless `option` says otherwise. The result is a bare
    // SignedData, since LARK_CMS_CONTENT_INFO is not set here. It is copied because `message` goes
    // out of scope on return.
    ByteString sign(unsigned option, const Identity& signer = TestPki::alice(), const char* time = nullptr) {
        Out message;
        EXPECT_EQ(
            LARK_CMS_SignData(handle, option, In(signer.certificate), In(signer.key), In(kContent), time, message),
            LARK_OK)
            << handle.error();
        return message.copy();
    }
    // Puts the carried content and the number of signers into the fixture, where the tests read
    // them after the call.
    int verify(ByteView message) { return LARK_CMS_VerifyData(handle, 0, In(message), content, &signers); }
    // Here the content is an input: `document` is what the signatures are checked against, and the
    // fixture's `content` keeps what an earlier verify() left in it.
    int verifyDetached(ByteView message, ByteView document) {
        return LARK_CMS_ProcessSignedData(handle, LARK_CMS_DETACHED, In(message), In(document), &signers);
    }

    const Handle handle;
    const Identity& alice = TestPki::alice();
    Out content;
    // No count can be -1, so a call that does not set the number of signers shows up in the
    // comparison.
    int signers = -1;
};

// The loop ends with Alice, so the checks after it read her message from the handle. Before the
// first verification the handle knows no signer, which is a status of its own and not an index out
// of range.
TEST_F(SignedData, TellsWhoSignedAndWhen) {
    Out cert;
    char time[LARK_CMS_SIGN_TIME_SIZE];
    EXPECT_EQ(LARK_CMS_GetSignerCert(handle, 0, cert, time), LARK_ERR_NO_SIGNER_CERT);
    for (const Identity& signer : {TestPki::kcdsa1024(), TestPki::kcdsa2048(), alice}) {
        // The hash stays set on the handle, so each pass sets it anew: SHA-1 for the 1,024-bit
        // KCDSA key, the default for the others. The braced list holds copies of the identities,
        // so that signer is recognised by its key and not by its address.
        LARK_API_SetHashAlgo(handle, signer.key == TestPki::kcdsa1024().key ? LARK_HASH_SHA1 : LARK_HASH_RESET);
        ASSERT_EQ(verify(sign(0, signer, "20240102120000Z")), LARK_OK) << handle.error();
        EXPECT_EQ(content, kContent);
        EXPECT_EQ(signers, 1);
        unsigned seconds = 0;
        ASSERT_EQ(LARK_CMS_GetSignerCert1(handle, 0, cert, &seconds), LARK_OK);
        EXPECT_EQ(cert, signer.certificate);
        EXPECT_EQ(seconds, 1'704'196'800U);
    }
    ASSERT_EQ(LARK_CMS_GetSignerCert(handle, 0, cert, time), LARK_OK);
    // The text is in local time. 12:00 UTC on 2 January falls on the 2nd or the 3rd in zones from
    // -12 to +14 hours, so the prefix ends before the last digit of the day.
    EXPECT_THAT(time, ::testing::StartsWith("2024010"));
    // Two kinds of missing entry: index 1 lies among the signers' indexes but past the one signer,
    // while LARK_CMS_OTHER_CERTS asks for a first other certificate, and this message carries just
    // Alice's.
    EXPECT_EQ(LARK_CMS_GetSignerCert(handle, 1, cert, time), LARK_ERR_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(LARK_CMS_GetSignerCert(handle, LARK_CMS_OTHER_CERTS, cert, nullptr), LARK_ERR_NO_DATA);
}

// As the certificate getters hand out their times.
TEST_F(SignedData, ASigningTimeBeyondAnUnsignedNumberIsClamped) {
    ByteString digest;
    ASSERT_EQ(NvHash().DigestData(alg::kSha256, kContent, digest), 0);
    const auto attribute = [](const char* type, ByteView value) {
        return tlv(0x30, {derOid(type), tlv(0x31, {value})});
    };
    // The text of the time is its date, before 1970 as well.
    const ScopedEnv zone("TZ", "UTC");
    // Tag 0x17 is UTCTime, whose two-digit years from 50 on mean 19xx; 0x18 is GeneralizedTime.
    // The number is clamped at both ends: the second before 1970 would be -1 and becomes 0, and
    // 2108 lies past 2^32 - 1 seconds, which is reached in February 2106. The text is not clamped.
    const std::tuple<u8, const char*, unsigned, const char*> cases[] = {
        {0x17, "691231235959Z", 0, "19691231235959"},
        {0x17, "500101000000Z", 0, "19500101000000"},
        {0x18, "20500101000000Z", 2'524'608'000U, "20500101000000"},
        {0x18, "21080101000000Z", 4'294'967'295U, "21080101000000"},
        // A placeholder of zeros is no time of signing.
        {0x18, "00000000000000Z", 0, ""}};
    for (const auto& [tag, time, seconds, text] : cases) {
        // The attributes stand in DER's order for a SET OF, here the shortest first: 24 octets of
        // contents for the content type, 28 or 30 for the time and 47 for the digest.
        const ByteString attributes =
            ByteString::concat({attribute("1.2.840.113549.1.9.3", derOid("1.2.840.113549.1.7.1")),
                                attribute("1.2.840.113549.1.9.5", tlv(tag, {time})),
                                attribute("1.2.840.113549.1.9.4", tlv(0x04, {digest}))});
        // The same attributes are written twice: under tag 0xA0 in the message and under 0x31 for
        // the signature. Signing the 0xA0 form would give a bad signature.
        const ByteString signer = tlv(0x30, {derInteger(1), issuerAndSerial(alice), sha256Id(), tlv(0xA0, {attributes}),
                                             tlv(0x30, {derOid("1.2.840.113549.1.1.1")}),
                                             tlv(0x04, {signatureOver(tlv(0x31, {attributes}), alice)})});
        // The SignerInfo can be exchanged without touching the rest, since its digest is over the
        // same kContent and Alice's certificate is already in the message.
        ASSERT_EQ(verify(derReplace(sign(0), {4, 0}, signer)), LARK_OK) << handle.error();
        Out cert;
        // Starts at a value that no case expects. Three cases expect 0, which an output left unset
        // could otherwise imitate.
        unsigned value = 7;
        ASSERT_EQ(LARK_CMS_GetSignerCert1(handle, 0, cert, &value), LARK_OK);
        EXPECT_EQ(value, seconds) << time;
        char printed[LARK_CMS_SIGN_TIME_SIZE];
        ASSERT_EQ(LARK_CMS_GetSignerCert(handle, 0, cert, printed), LARK_OK);
        EXPECT_STREQ(printed, text);
    }
}

// The signers' indexes end where the other certificates' begin: a message holds no more signers than that.
TEST_F(SignedData, AnIndexNamesOneSignerOrOneOtherCertificate) {
    ByteString digest;
    ASSERT_EQ(NvHash().DigestData(alg::kSha256, kContent, digest), 0);
    const auto attribute = [](const char* type, ByteView value) {
        return tlv(0x30, {derOid(type), tlv(0x31, {value})});
    };
    constexpr unsigned kFirstSecond = 1'704'067'200;  // 2024-01-01 00:00:00 UTC
    // Signer i: Alice or Bob by turns, each signing at a second of their own.
    const auto signer = [&](size_t i) {
        // The holders take turns, so that a certificate handed out for the wrong index differs
        // from the expected one for every odd step.
        const Identity& holder = i % 2 == 0 ? alice : TestPki::bob();
        // The hour has one digit after the fixed zero, then come two digits each for minutes and
        // seconds: signer 75 signs at "240101000115Z", 75 seconds after kFirstSecond. With at most
        // 256 signers the hour stays 0.
        const std::string time = "2401010" + std::to_string(i / 3600) + ([&] {
                                     char text[16];
                                     std::snprintf(text, sizeof text, "%02zu%02zuZ", i / 60 % 60, i % 60);
                                     return std::string(text);
                                 })();
        const ByteString attributes =
            ByteString::concat({attribute("1.2.840.113549.1.9.3", derOid("1.2.840.113549.1.7.1")),
                                attribute("1.2.840.113549.1.9.5", tlv(0x17, {ByteString(time)})),
                                attribute("1.2.840.113549.1.9.4", tlv(0x04, {digest}))});
        return tlv(0x30, {derInteger(1), issuerAndSerial(holder), sha256Id(), tlv(0xA0, {attributes}),
                          tlv(0x30, {derOid("1.2.840.113549.1.1.1")}),
                          tlv(0x04, {signatureOver(tlv(0x31, {attributes}), holder)})});
    };
    ByteString signerInfos;
    for (size_t i = 0; i < LARK_CMS_OTHER_CERTS; ++i) signerInfos += signer(i);
    // Alice and Bob sign, so CA and root are what remains as other certificates, and they are
    // numbered in the order they have here.
    const ByteString certificates = tlv(
        0xA0, {alice.certificate, TestPki::bob().certificate, TestPki::ca().certificate, TestPki::root().certificate});
    const ByteString message = derReplace(derReplace(sign(0), {3}, certificates), {4}, tlv(0x31, {signerInfos}));

    // All 256 signatures are sound, so the greatest number of signers is accepted and not just
    // parsed.
    ASSERT_EQ(verify(message), LARK_OK) << handle.error();
    EXPECT_EQ(signers, LARK_CMS_OTHER_CERTS);
    for (int i = 0; i < LARK_CMS_OTHER_CERTS; ++i) {
        Out cert;
        unsigned seconds = 0;
        ASSERT_EQ(LARK_CMS_GetSignerCert1(handle, i, cert, &seconds), LARK_OK);
        EXPECT_EQ(cert, i % 2 == 0 ? alice.certificate : TestPki::bob().certificate) << i;
        EXPECT_EQ(seconds, kFirstSecond + static_cast<unsigned>(i)) << i;
    }
    // The other certificates start at LARK_CMS_OTHER_CERTS, however many signers there are. The
    // null pointer marks the first index past them, which gives LARK_ERR_NO_DATA.
    const std::pair<int, const ByteString*> others[] = {{LARK_CMS_OTHER_CERTS, &TestPki::ca().certificate},
                                                        {LARK_CMS_OTHER_CERTS + 1, &TestPki::root().certificate},
                                                        {LARK_CMS_OTHER_CERTS + 2, nullptr}};
    for (const auto& [index, expected] : others) {
        Out cert;
        EXPECT_EQ(LARK_CMS_GetSignerCert(handle, index, cert, nullptr), expected ? LARK_OK : LARK_ERR_NO_DATA);
        if (expected) {
            EXPECT_EQ(cert, *expected) << index;
        }
    }

    // One more, even one whose signature is wrong, and none is checked: nothing is delivered, nor kept.
    const ByteString forged = derReplace(signer(0), {5}, tlv(0x04, {ByteString("forged")}));
    const ByteString tooMany = derReplace(message, {4}, tlv(0x31, {signerInfos, forged}));
    // A new output is needed here, because the fixture's `content` still holds the text of the
    // message verified before.
    Out nothing;
    EXPECT_EQ(LARK_CMS_VerifyData(handle, 0, In(tooMany), nothing, &signers), LARK_ERR_BAD_SIGNED_DATA);
    EXPECT_THAT(handle.error(), HasSubstr("257 SignerInfos: at most 256"));
    EXPECT_EQ(nothing, ByteString());
    Out cert;
    // The refused message has also cleared the 256 signers of the one before it, so a caller
    // cannot take the old signers for those of the new message.
    EXPECT_EQ(LARK_CMS_GetSignerCert(handle, 0, cert, nullptr), LARK_ERR_NO_SIGNER_CERT);
}

// The parts are the contents of the fields without tag and length, so the changed messages still
// parse as DER at the top level and the change has to be noticed in the values. The loop asks for
// some failure and not a particular one, as a changed attribute may fail to decode or fail to
// verify.
TEST_F(SignedData, AnyChangedByteOfContentAttributesOrSignatureFails) {
    const ByteString message = sign(0);
    for (const ByteString& part :
         {ByteString(kContent), derContents(derAt(message, {4, 0, 3})), derContents(derAt(message, {4, 0, 5}))}) {
        // Takes the first place where the part occurs. A result of 0 or -1 would mean that the
        // offsets below do not point into the field.
        const int start = message.find(part);
        ASSERT_GT(start, 0);
        for (int i = start; i < start + part.length(); ++i) {
            ByteString changed = message;
            changed[i] ^= 0x01;
            ASSERT_NE(verify(changed), LARK_OK) << i;
        }
    }
    // The path leads through the encapsulated content's [0] to its OCTET STRING. The content is
    // delivered even with this status, so a caller must look at the status before using it.
    EXPECT_EQ(verify(derReplace(message, {2, 1, 0}, tlv(0x04, {"Pay Eve"}))), LARK_ERR_BAD_SIGNATURE);
    EXPECT_EQ(content, "Pay Eve") << "delivered all the same";
    // An empty replacement removes the certificates field. The signer is still named but cannot be
    // found, which is told apart from a signature that does not fit.
    EXPECT_EQ(verify(derReplace(message, {3}, {})), LARK_ERR_NO_SIGNER_CERT);
    forEachTruncation(message, [&](ByteView part) { ASSERT_NE(verify(part), LARK_OK); });
}

// The sid names its certificate by serial and issuer, the issuer compared as every name is (RFC 5280, 7.1); an
// issuer that is no Name names nobody.
TEST_F(SignedData, ASignerIsNamedByItsIssuerAsEveryNameIs) {
    const ByteString message = sign(0);
    // A signature does not cover the sid. Replacing the issuer therefore leaves Alice's signature
    // sound, and the status depends on the name alone.
    const ByteString issuer = derAt(message, {4, 0, 1, 0});
    for (const Respelling& other : respellings(issuer)) {
        EXPECT_EQ(verify(derReplace(message, {4, 0, 1, 0}, other.name)),
                  other.isSame ? LARK_OK : LARK_ERR_NO_SIGNER_CERT)
            << other.label << ": " << handle.error();
    }
    for (const NameForm& form : nameForms(issuer)) {
        // An empty form would remove the issuer instead of replacing it.
        if (form.name.empty()) continue;
        const int status = verify(derReplace(message, {4, 0, 1, 0}, form.name));
        if (form.isSound) {
            EXPECT_EQ(status, LARK_OK) << handle.error();
        } else {
            // A broken name is reported as a malformed message, not as a signer without a
            // certificate, which is the answer for a well-formed name that matches none.
            EXPECT_EQ(status, LARK_ERR_BAD_SIGNED_DATA) << form.label << ": " << handle.error();
        }
    }
}

// With LARK_CMS_DETACHED the given document is what counts: an attached message whose own content
// is sound still fails against another text, and passes against the same one. The other way round,
// a detached message that is verified without its document is a bad signature.
TEST_F(SignedData, AnAttachedMessageVouchesForNoOtherDocument) {
    const ByteString attached = sign(0);
    const ByteString detached = sign(LARK_CMS_DETACHED);
    EXPECT_EQ(verifyDetached(attached, "Pay Eve everything."), LARK_ERR_BAD_SIGNATURE);
    EXPECT_EQ(verifyDetached(detached, "Pay Eve everything."), LARK_ERR_BAD_SIGNATURE);
    EXPECT_EQ(verifyDetached(attached, kContent), LARK_OK);
    EXPECT_EQ(verifyDetached(detached, kContent), LARK_OK);
    EXPECT_EQ(verify(detached), LARK_ERR_BAD_SIGNATURE);
}

// Builds trees of counter-signatures under one sound signer and expects a single wrong one, at any
// of the places tried, to fail the whole message.
TEST_F(SignedData, EveryCounterSignatureCounts) {
    const ByteString message = sign(0);
    const auto withUnsigned = [&](ByteView attributes) {
        return derReplace(message, {4, 0}, signerInfo(kContent, attributes));
    };
    // A counter-signature signs the signature octets of the level above it. This one is made apart
    // from the message but equals the signature inside signerInfo(kContent), because RSA with PKCS
    // #1 v1.5 padding gives the same octets for the same data and key.
    const ByteString first = signatureOver(kContent, alice);
    const ByteString second = signatureOver(first, alice);
    // Well formed and truly signed by Alice, but over other data, so it fails as a
    // counter-signature without being malformed.
    const ByteString forged = signerInfo("something else");
    const auto nested = [&](ByteView attributes) { return counterSignatures(signerInfo(first, attributes)); };

    EXPECT_EQ(verify(withUnsigned(nested(counterSignatures(signerInfo(second))))), LARK_OK) << handle.error();
    // The wrong one is the second value of one attribute, so a check that stopped at the first
    // value would accept the message.
    EXPECT_EQ(verify(withUnsigned(counterSignatures(ByteString::concat({signerInfo(first), forged})))),
              LARK_ERR_BAD_SIGNATURE);
    // Here the wrong one is in a second attribute of the same type, one level further down.
    const ByteString soundThenForged =
        ByteString::concat({counterSignatures(signerInfo(second)), counterSignatures(forged)});
    EXPECT_EQ(verify(withUnsigned(nested(soundThenForged))), LARK_ERR_BAD_SIGNATURE);

    // chain[0] signs the content and chain[i] signs chain[i - 1]. The deepest case, 33, reads up
    // to chain[32] and so needs 33 entries.
    std::vector<ByteString> chain{first};
    while (chain.size() < 33) chain.push_back(signatureOver(chain.back(), alice));
    // All signatures are right in both cases. At 33 levels the nesting alone makes the message
    // malformed.
    for (const auto& [depth, status] : {std::pair{32, int{LARK_OK}}, {33, LARK_ERR_BAD_SIGNED_DATA}}) {
        ByteString attributes;
        // Built from the innermost level outwards, since each SignerInfo has to contain the
        // finished levels below it. For a depth of 2, the SignerInfo over chain[1] is made first
        // and then placed into the one over chain[0].
        for (int i = depth - 1; i >= 0; --i) attributes = counterSignatures(signerInfo(chain[i], attributes));
        EXPECT_EQ(verify(withUnsigned(attributes)), status) << depth;
    }
}

// Each counter-signature costs a signature check, as a signer does: a message holds no more of them, under all its
// signers and at every depth together, than it may hold signers.
TEST_F(SignedData, CounterSignaturesAreBoundedAsSignersAre) {
    const ByteString message = sign(0);
    const ByteString first = signatureOver(kContent, alice);
    // Signed once and then copied as often as a case needs. Repeated counter-signers are accepted,
    // and each copy counts.
    const ByteString counterSigner = signerInfo(first);
    const auto counterSigners = [&](size_t count) {
        ByteString values;
        for (size_t i = 0; i < count; ++i) values += counterSigner;
        return counterSignatures(values);
    };
    // Makes one signer for each entry of the list, with that entry as its unsigned attributes.
    const auto signedBy = [&](std::initializer_list<ByteString> unsignedAttributes) {
        ByteString infos;
        for (const ByteString& attributes : unsignedAttributes) infos += signerInfo(kContent, attributes);
        return derReplace(message, {4}, tlv(0x31, {infos}));
    };
    // A counter-signature on a counter-signature counts as well.
    const ByteString nested =
        counterSignatures(signerInfo(first, counterSignatures(signerInfo(signatureOver(first, alice)))));
    // Each refused case comes to 257 and each accepted one to 256. `nested` counts as two, so it
    // fits beside 254 and not beside 255; 129 and 128 are each within the limit and exceed it
    // together.
    const struct {
        const char* what;
        ByteString message;
        int status;
    } cases[] = {
        {"256 on one signer", signedBy({counterSigners(256)}), LARK_OK},
        {"257 on one signer", signedBy({counterSigners(257)}), LARK_ERR_BAD_SIGNED_DATA},
        {"128 on each of two", signedBy({counterSigners(128), counterSigners(128)}), LARK_OK},
        {"129 and 128", signedBy({counterSigners(129), counterSigners(128)}), LARK_ERR_BAD_SIGNED_DATA},
        {"254 and two nested", signedBy({ByteString::concat({counterSigners(254), nested})}), LARK_OK},
        {"255 and two nested", signedBy({ByteString::concat({counterSigners(255), nested})}), LARK_ERR_BAD_SIGNED_DATA},
    };
    for (const auto& [what, signed_, status] : cases) {
        EXPECT_EQ(verify(signed_), status) << what << ": " << handle.error();
        if (status != LARK_OK) {
            EXPECT_THAT(handle.error(), HasSubstr("more than 256 counter-signatures")) << what;
            // As with too many signers, the refusal leaves none on the handle, although the
            // signers themselves are sound.
            Out cert;
            EXPECT_EQ(LARK_CMS_GetSignerCert(handle, 0, cert, nullptr), LARK_ERR_NO_SIGNER_CERT) << what;
        }
    }
}

// A signer without signed attributes hashes the whole content: all of them together may hash sixteen times the
// message and its detached content, and 16 MiB besides, so that their work grows with the input and not with its
// square. Signers with signed attributes hash the content once for each digest algorithm.
TEST_F(SignedData, SignersHashTheContentNoMoreThanItsLengthAllows) {
    const ByteString document(std::string(size_t{1} << 20, 'x'));
    const auto signedBy = [&](unsigned option, size_t count, bool withAttributes) {
        Out made;
        EXPECT_EQ(LARK_CMS_SignData(handle, option, In(alice.certificate), In(alice.key), In(document), nullptr, made),
                  LARK_OK);
        const ByteString message = made.copy();
        // The library's own SignerInfo has signed attributes and is taken from the message as it
        // is; signerInfo() makes the kind that signs the content directly.
        const ByteString signer = withAttributes ? derAt(message, {4, 0}) : signerInfo(document);
        ByteString signerInfos;
        for (size_t i = 0; i < count; ++i) signerInfos += signer;
        return derReplace(message, {4}, tlv(0x31, {signerInfos}));
    };
    // The allowance for 1 MiB of content is a little over 16 + 16 = 32 MiB. Eight signers hash 8
    // MiB and pass, 64 would hash 64 MiB and are refused. With signed attributes the 64 share one
    // SHA-256 digest of the content, so 1 MiB is enough.
    const struct {
        const char* what;
        unsigned option;
        size_t count;
        bool withAttributes;
        int status;
    } cases[] = {
        {"8 over the content", 0, 8, false, LARK_OK},
        {"64 over the content", 0, 64, false, LARK_ERR_BAD_SIGNED_DATA},
        {"64 over a detached content", LARK_CMS_DETACHED, 64, false, LARK_ERR_BAD_SIGNED_DATA},
        {"64 with signed attributes", 0, 64, true, LARK_OK},
    };
    for (const auto& [what, option, count, withAttributes, status] : cases) {
        SCOPED_TRACE(what);
        const ByteString message = signedBy(option, count, withAttributes);
        // A detached message has to be verified with its document. verify() would give it no
        // content to hash.
        const int result = option == LARK_CMS_DETACHED ? verifyDetached(message, document) : verify(message);
        EXPECT_EQ(result, status) << handle.error();
        if (status == LARK_OK) {
            EXPECT_EQ(signers, static_cast<int>(count));
        } else {
            EXPECT_THAT(handle.error(), HasSubstr("more often than its length allows"));
        }
    }
}

// The signers may hash no more besides the content either: many counter-signers over one signature, and many
// signingCertificate attributes over one certificate, take their hashing from the same allowance.
TEST_F(SignedData, WhatSignersHashAgainAndAgainCountsAgainstTheContentsAllowance) {
    const ByteString message = sign(0);
    const ByteString large(std::string(size_t{1} << 20, 's'));
    // A first signer whose signature of 1 MiB is counter-signed `count` times; that signature itself fails.
    const auto counterSigned = [&](size_t count) {
        // Signs the 1 MiB that stands as the signature above it, so checking one counter-signer
        // means hashing that 1 MiB again.
        const ByteString counterSigner = signerInfo(large);
        ByteString values;
        for (size_t i = 0; i < count; ++i) values += counterSigner;
        const ByteString signer =
            tlv(0x30, {derInteger(1), issuerAndSerial(alice), sha256Id(), tlv(0x30, {derOid("1.2.840.113549.1.1.1")}),
                       tlv(0x04, {large}), tlv(0xA1, {counterSignatures(values)})});
        return derReplace(message, {4, 0}, signer);
    };
    // Alice's certificate made 1 MiB larger by an extension (unsigned, as nothing here validates it), named by
    // `count` signingCertificateV2 attributes of her one signer.
    ByteString extensions;
    // The extensions are the SEQUENCE inside the certificate's [3], field 7 of the signed part.
    // The present ones are kept and the large one is added at the end.
    for (const ByteString& extension : derChildren(derAt(alice.certificate, {0, 7, 0}))) extensions += extension;
    extensions += tlv(0x30, {derOid("1.3.6.1.4.1.55555.1"), tlv(0x04, {large})});
    const ByteString bigCert = derReplace(alice.certificate, {0, 7}, tlv(0xA3, {tlv(0x30, {extensions})}));
    ByteString contentDigest, certDigest;
    EXPECT_EQ(NvHash().DigestData(alg::kSha256, kContent, contentDigest), 0);
    // The digest is of the enlarged certificate, the one the message will carry. A digest of
    // Alice's original would fail the attribute check instead of reaching the limit.
    EXPECT_EQ(NvHash().DigestData(alg::kSha256, bigCert, certDigest), 0);
    const auto attribute = [](const char* type, ByteView value) {
        return tlv(0x30, {derOid(type), tlv(0x31, {value})});
    };
    const auto namingTheCertificate = [&](size_t count) {
        ByteString attributes = ByteString::concat({attribute("1.2.840.113549.1.9.3", derOid("1.2.840.113549.1.7.1")),
                                                    attribute("1.2.840.113549.1.9.4", tlv(0x04, {contentDigest}))});
        // The innermost SEQUENCE names the certificate by its hash alone. Left out, the hash
        // algorithm means SHA-256, which is what certDigest was made with.
        const ByteString naming =
            attribute("1.2.840.113549.1.9.16.2.47", tlv(0x30, {tlv(0x30, {tlv(0x30, {tlv(0x04, {certDigest})})})}));
        for (size_t i = 0; i < count; ++i) attributes += naming;
        const ByteString signer = tlv(0x30, {derInteger(1), issuerAndSerial(alice), sha256Id(), tlv(0xA0, {attributes}),
                                             tlv(0x30, {derOid("1.2.840.113549.1.1.1")}),
                                             tlv(0x04, {signatureOver(tlv(0x31, {attributes}), alice)})});
        // The enlarged certificate becomes the only one. Its issuer, serial and key are still
        // Alice's, so the sid finds it and her signature verifies.
        return derReplace(derReplace(message, {4, 0}, signer), {3}, tlv(0xA0, {bigCert}));
    };
    // Each message is a little over 1 MiB and so may hash about 32 MiB. Eight rounds need 8 MiB
    // and end in the status of the signatures themselves; 64 rounds need 64 MiB and are refused
    // for their amount, whatever the signatures are worth.
    const struct {
        const char* what;
        ByteString message;
        int status;
    } cases[] = {
        {"8 counter-signers", counterSigned(8), LARK_ERR_BAD_SIGNATURE},
        {"64 counter-signers", counterSigned(64), LARK_ERR_BAD_SIGNED_DATA},
        {"8 signingCertificate attributes", namingTheCertificate(8), LARK_OK},
        {"64 signingCertificate attributes", namingTheCertificate(64), LARK_ERR_BAD_SIGNED_DATA},
    };
    for (const auto& [what, made, status] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EQ(verify(made), status) << handle.error();
        if (status == LARK_ERR_BAD_SIGNED_DATA) {
            EXPECT_THAT(handle.error(), HasSubstr("more often than its length allows"));
        }
    }
}

// A signer's key is read as RFC 3279 writes it: the subjectPublicKey holds the key's DER and nothing after it, and no
// value of a KCDSA key is longer than its p, which would make each signer under it cost that length again.
TEST_F(SignedData, ASignersKeyIsReadToItsEnd) {
    const Identity& dave = TestPki::kcdsa2048();
    // Signs with the unchanged certificate and then puts a changed copy in its place, so the
    // signature is right and the outcome depends on how the key is read.
    const auto withKey = [&](const Identity& signer, std::initializer_list<size_t> at, const ByteString& replacement) {
        return derReplace(sign(0, signer), {3, 0}, derReplace(signer.certificate, at, replacement));
    };
    // Wraps the BIT STRING anew around the old contents and `after`. Its length is right again,
    // and the surplus lies after the key's DER but inside the BIT STRING.
    const auto keyThen = [](const Identity& signer, const char* after) {
        return tlv(0x03, {derContents(derAt(signer.certificate, {0, 6, 1})), ByteString(after)});
    };
    // A p of 2,048 bits takes 256 octets, so 257 is the smallest length that is too long. The
    // letter's top bit is clear, which makes it a positive INTEGER whose first octet is not
    // padding.
    const ByteString longG = tlv(0x02, {ByteString(std::string(257, 'g'))});
    // The domain parameters without their outer SEQUENCE, so that an optional value can be added
    // behind the present ones under a new SEQUENCE.
    const ByteString domain = derContents(derAt(dave.certificate, {0, 6, 0, 1}));
    const ByteString longJ = tlv(0x30, {domain, tlv(0x02, {ByteString(std::string(257, 'j'))})});
    const ByteString longSeed =
        tlv(0x30, {domain, tlv(0x30, {tlv(0x04, {ByteString(std::string(257, 's'))}), derInteger(1)})});
    const char* longer =
        "The key (KCDSA 2048 bits with a value longer than p) is of an algorithm or size that is not supported.";
    // Two outcomes are kept apart: a surplus octet makes the signature bad, while a value longer
    // than p makes the key unsupported and says why. Cases without a text compare the status
    // alone.
    const struct {
        const char* what;
        ByteString message;
        int status;
        const char* text;
    } cases[] = {
        {"an RSA key", sign(0), LARK_OK, nullptr},
        {"a KCDSA key", sign(0, dave), LARK_OK, nullptr},
        {"an octet after the RSAPublicKey", withKey(alice, {0, 6, 1}, keyThen(alice, "k")), LARK_ERR_BAD_SIGNATURE,
         nullptr},
        {"an octet after KCDSA's public value", withKey(dave, {0, 6, 1}, keyThen(dave, "k")), LARK_ERR_BAD_SIGNATURE,
         nullptr},
        {"a KCDSA g longer than p", withKey(dave, {0, 6, 0, 1, 2}, longG), LARK_ERR_UNSUPPORTED_KEY_ALGORITHM, longer},
        {"a KCDSA j longer than p", withKey(dave, {0, 6, 0, 1}, longJ), LARK_ERR_UNSUPPORTED_KEY_ALGORITHM, longer},
        {"a KCDSA seed longer than p", withKey(dave, {0, 6, 0, 1}, longSeed), LARK_ERR_UNSUPPORTED_KEY_ALGORITHM,
         longer},
    };
    for (const auto& [what, message, status, text] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EQ(verify(message), status) << handle.error();
        if (text) {
            EXPECT_THAT(handle.error(), HasSubstr(text));
        }
    }
}

// AddSigner and AddUnsignedAttr take the message in `message` and write the new one back to it, so
// each step here works on the result of the one before.
TEST_F(SignedData, AReopenedMessageEndsWithOneSigner) {
    Out message, cert;
    const ByteString bare = derReplace(sign(LARK_CMS_NO_SIGNER), {3}, {});  // not even a certificates field
    // Loads the stripped message into the output buffer, as AddSigner expects the message to
    // extend in the argument it also writes to.
    ASSERT_EQ(LARK_BINSTR_SetData(bare.data(), bare.length(), message), LARK_OK);
    ASSERT_EQ(LARK_CMS_AddSigner(handle, 0, In(alice.certificate), In(alice.key), nullptr, nullptr, message), LARK_OK);
    // Kept to show that the refused second signer leaves the message as it was, octet for octet.
    const ByteString once = message.copy();
    EXPECT_EQ(LARK_CMS_AddSigner(handle, 0, In(alice.certificate), In(alice.key), nullptr, nullptr, message),
              LARK_ERR_MAKE_SIGNED_DATA);
    EXPECT_THAT(handle.error(), HasSubstr("the signer count is not 1."));
    EXPECT_EQ(message, once);

    // A time without seconds would not survive a careless re-encoding.
    const ByteString odd = derReplace(TestPki::ca().certificate, {0, 4, 0}, tlv(0x17, {"2001010000Z"}));
    // With LARK_CMS_NO_SIGNER the call adds a certificate and no signer, so no key is given.
    ASSERT_EQ(LARK_CMS_AddSigner(handle, LARK_CMS_NO_SIGNER, In(odd), nullptr, nullptr, nullptr, message), LARK_OK);
    ASSERT_EQ(LARK_CMS_AddUnsignedAttr(handle, "1 2 3", In("abc"), message), LARK_OK);
    // The reopened message is wrapped in a ContentInfo, so the paths begin with {1, 0}. The
    // unsigned attributes are field 6, after the signature, and the value "abc" is stored as an
    // OCTET STRING inside the attribute's SET.
    EXPECT_EQ(derAt(message, {1, 0, 4, 0, 6}), tlv(0xA1, {tlv(0x30, {derOid("1.2.3"), hex("3105 0403 616263")})}));
    ASSERT_EQ(verify(message), LARK_OK) << handle.error();
    ASSERT_EQ(LARK_CMS_GetSignerCert(handle, LARK_CMS_OTHER_CERTS, cert, nullptr), LARK_OK);
    EXPECT_EQ(cert, odd);

    EXPECT_EQ(verify(sign(LARK_CMS_NO_SIGNER)), LARK_ERR_NO_SIGNER_CERT);
    // The count is set to 0 even though the call fails, so it does not keep the 1 of the message
    // verified above.
    EXPECT_EQ(signers, 0);
    EXPECT_EQ(LARK_CMS_AddUnsignedAttr(handle, "1 2 3", In("abc"), In(sign(LARK_CMS_DETACHED))),
              LARK_ERR_BAD_SIGNED_DATA);
}

// MakeTBSData leaves the data to be signed on the handle and ComposeSignedData joins it with a
// signature made elsewhere. Composing first, or after a first step that failed on a new handle,
// has nothing to work with.
TEST_F(SignedData, SignsInTwoSteps) {
    Out toBeSigned, message;
    EXPECT_EQ(LARK_CMS_ComposeSignedData(handle, In("x"), message), LARK_ERR_NO_TBS_DATA);
    EXPECT_EQ(LARK_CMS_MakeTBSData(handle, 0, In(alice.certificate), In(kContent), "2024", toBeSigned),
              LARK_ERR_BAD_TIME);
    EXPECT_EQ(LARK_CMS_ComposeSignedData(handle, In("x"), message), LARK_ERR_NO_TBS_DATA);

    // The content is a temporary string that is gone before the message is composed, so the handle
    // has to keep its own copy. The composed message verifies without a separate document and
    // hands the content out, although LARK_CMS_DETACHED is given here.
    ASSERT_EQ(LARK_CMS_MakeTBSData(handle, LARK_CMS_DETACHED, In(alice.certificate), In(std::string(kContent)), nullptr,
                                   toBeSigned),
              LARK_OK);
    // A call that fails leaves the message before it to be composed.
    Out another;
    EXPECT_EQ(LARK_CMS_MakeTBSData(handle, 0, In(alice.certificate), In("other"), "2024", another), LARK_ERR_BAD_TIME);
    EXPECT_EQ(LARK_CMS_MakeTBSData(handle, 0, In("no certificate"), In("other"), nullptr, another), LARK_ERR_BAD_CERT);
    // The data to be signed is not used up by composing: a second call with the same data adds
    // another signer, so the count goes from 1 to 2.
    for (const int expected : {1, 2}) {
        ASSERT_EQ(LARK_CMS_ComposeSignedData(handle, In(signatureOver(toBeSigned, alice)), message), LARK_OK);
        EXPECT_EQ(verify(message), LARK_OK);
        EXPECT_EQ(content, kContent);
        EXPECT_EQ(signers, expected);
    }
}

// A certificate that is not for signing is refused by its key usage and accepted once
// LARK_CMS_ANY_KEY_USAGE is set, with nothing else changed. A key that cannot be read has the
// general status of signing, not one of its own.
TEST_F(SignedData, Refusals) {
    const auto status = [&](unsigned option, const Identity& signer, ByteView key) {
        Out message;
        return LARK_CMS_MakeSignedData(handle, option, In(signer.certificate), In(key), nullptr, nullptr, message);
    };
    EXPECT_EQ(status(0, TestPki::aliceKm(), TestPki::aliceKm().key), LARK_ERR_NOT_SIGNING_CERT);
    EXPECT_EQ(status(LARK_CMS_ANY_KEY_USAGE, TestPki::aliceKm(), TestPki::aliceKm().key), LARK_OK);
    EXPECT_EQ(status(LARK_CMS_OTHER_SIGNER_ID, alice, alice.key), LARK_ERR_MAKE_SIGNED_DATA);
    EXPECT_EQ(status(0, alice, "no key"), LARK_ERR_MAKE_SIGNED_DATA);
    EXPECT_EQ(LARK_CMS_SetOption(handle, LARK_CMS_OPTION_BARE_TOKEN_MESSAGES), LARK_OK);
    EXPECT_EQ(LARK_CMS_SetOption(handle, 0x4400), LARK_ERR_BAD_ARGUMENT);
}

// Settings on the builder differ in reach: the identifier method applies to signers added after it
// is set, while the signing time is the same for all three.
TEST_F(SignedData, OneBuilderServesSeveralSigners) {
    // The serial ff01 is the negative number -255. It has to come through with the same two
    // octets, or the signer would no longer match its certificate.
    const ByteString negative = derReplace(TestPki::bob().certificate, {0, 1}, hex("0202 ff01"));
    PSignedData builder;
    builder.setTobeSignedData(kContent);
    builder.m_ucSignedAttrFlags = PSignedData::kSigningTime | PSignedData::kSigningCertificate;
    // 1 January 2050, the first day on which CMS writes a signing time as GeneralizedTime; up to
    // 2049 it is UTCTime.
    builder.m_tSigningTime = 2'524'608'000;
    ASSERT_EQ(builder.addSignerCert(negative, TestPki::bob().key, alg::kSha512), 0);
    // Bob was added before this and keeps issuer and serial; Alice and the third signer are named
    // by key identifier. Such signers raise the version of the SignedData to 3.
    ASSERT_EQ(builder.setSignerIdentifierMethod(PSignedData::kByKeyIdentifier), 0);
    ASSERT_EQ(builder.addSignerCert(alice.certificate, alice.key, 0), 0);
    ASSERT_EQ(builder.addSignerCert(TestPki::hangul().certificate, TestPki::hangul().key, alg::kSha512), 0);
    ByteString message;
    ASSERT_EQ(builder.makeSignedData(message), 0);

    EXPECT_EQ(verify(message), LARK_OK) << handle.error();
    EXPECT_EQ(signers, 3);
    EXPECT_EQ(derAt(message, {0}), derInteger(3));
    // Three signers and two digest algorithms: SHA-512 is used twice but listed once, beside the
    // one that 0 stands for.
    EXPECT_EQ(derChildren(derAt(message, {1})).size(), 2U);
    EXPECT_EQ(derAt(message, {4, 0, 1, 1}), hex("0202 ff01"));
    EXPECT_NE(message.find(tlv(0x18, {"20500101000000Z"})), -1);

    // Each signer is told with its own certificate, a signer that comes again as well.
    const ByteString first = derAt(message, {4, 0});
    // The SET of signers is not itself signed, so a signer can be repeated. The fourth index must
    // again lead to the first signer's certificate.
    const ByteString again = ByteString::concat({first, derAt(message, {4, 1}), derAt(message, {4, 2}), first});
    ASSERT_EQ(verify(derReplace(message, {4}, tlv(0x31, {again}))), LARK_OK) << handle.error();
    EXPECT_EQ(signers, 4);
    for (const auto& [index, expected] :
         {std::pair{0, &negative}, {1, &alice.certificate}, {2, &TestPki::hangul().certificate}, {3, &negative}}) {
        Out cert;
        unsigned seconds = 0;
        ASSERT_EQ(LARK_CMS_GetSignerCert1(handle, index, cert, &seconds), LARK_OK);
        EXPECT_EQ(cert, *expected) << index;
        EXPECT_EQ(seconds, 2'524'608'000U) << index;
    }

    // The signing-certificate attribute exposes another certificate for the same key.
    EXPECT_EQ(verify(derReplace(message, {3, 1, 2}, hex("0302 0000"))), LARK_ERR_BAD_SIGNED_DATA);
    // The edit replaced the second certificate's own signature. Its names and key still fit the
    // signer, so the hash in the signed attribute is what tells the two certificates apart.
    EXPECT_THAT(handle.error(), HasSubstr("Invalid CertHash value."));
}

// The class returns plain numbers, with 0 for success. A list is loaded first and its entries are
// then read by index from 0; a list that fails leaves no entries to read.
TEST(SignatureValue, HandsOutOnlyWhatIsSigned) {
    const Identity& alice = TestPki::alice();
    const auto entry = [](const char* name) {
        return tlv(0x30, {tlv(0x13, {name}), sha256Id(), tlv(0x04, {"digest"})});
    };
    const ByteString files = tlv(0x30, {entry("a.dll"), entry("b.dll")});
    // The signature covers the whole encoding of `files`, tag and length included. The issuer and
    // serial name the certificate that the caller has to supply.
    const ByteString list = tlv(0x30, {files, tlv(0x30, {derOid("1.2.840.113549.1.1.11")}), issuerAndSerial(alice),
                                       tlv(0x04, {signatureOver(files, alice)})});
    PSignatureValueProcess checker;
    ASSERT_EQ(checker.processSignatureValue(list, alice.certificate), 0);
    PSignatureValueProcess::Token token;
    ASSERT_EQ(checker.getSignatureToken(1, token), 0);
    EXPECT_EQ(token.driverName, "b.dll");
    EXPECT_EQ(token.hashAlg, alg::kSha256);
    // With two entries loaded, index 2 is the first past the end. That gives 2, while asking when
    // nothing is loaded gives 1.
    EXPECT_EQ(checker.getSignatureToken(2, token), 2);

    // Bob's certificate is not the one the list names.
    EXPECT_EQ(checker.processSignatureValue(list, TestPki::bob().certificate), 7);
    EXPECT_EQ(checker.processSignatureValue(derReplace(list, {0, 1}, entry("evil.dll")), alice.certificate), 11);
    // The refused lists have also dropped the two entries loaded at the start, so nothing from an
    // earlier list can be read as if it belonged to this one.
    EXPECT_EQ(checker.getSignatureTokenCount(), 0);
    EXPECT_EQ(checker.getSignatureToken(0, token), 1);
}

}  // namespace
}  // namespace Halyard::test
