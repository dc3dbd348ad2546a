/*
 * Compares the CMS records with messages made by the OpenSSL command line. The fixture writes the
 * signer's identity and the content to files, and each test runs a command there and decodes its
 * output. Decoded messages are encoded again or rebuilt field by field and must match OpenSSL's
 * octets. Streamed messages cannot match, because they are written back as DER, so OpenSSL has to
 * verify or decrypt the result instead.
 */
#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/cms/RESSCertID.h"
#include "ASN1Pkix/cms/REncryptedData.h"
#include "ASN1Pkix/cms/REnvelopedData.h"
#include "ASN1Pkix/cms/RKEKRecipientInfo.h"
#include "ASN1Pkix/cms/RSignedData.h"
#include "ASN1Pkix/cms/RSigningCertificate.h"
#include "support/Decoding.h"
#include "support/peers/OpenSsl.h"

namespace Halyard::test {
namespace {

// Sixteen octets, the key length that AES-128 needs. It is kept as hex because the command line
// takes keys in that form.
constexpr char kKeyHex[] = "000102030405060708090a0b0c0d0e0f";

class CmsRecordsPeer : public testing::Test {
protected:
    CmsRecordsPeer() {
        openssl.putIdentity("bob", TestPki::bob());
        openssl.put("in", content);
    }

    // `-binary` keeps OpenSSL from translating line ends, so the content in the message equals the
    // input file.
    ByteString cms(const std::string& arguments) {
        return openssl.bytes("cms -binary -in in -outform DER " + arguments);
    }

    /// Decodes the body of a DER message, and expects the two layers to encode back to it.
    template <class Body>
    static Body bodyOf(ByteView message, const char* type) {
        Decoded<RContentInfo> wrapper(message);
        EXPECT_EQ(wrapper.getContentType().text(), type);
        Decoded<Body> body(wrapper.getContent());
        // From here the wrapper encodes the decoded body itself instead of repeating the octets it
        // read, so the comparison also catches a field that the body lost. The body must still
        // exist when the wrapper is encoded.
        wrapper.borrowContent(body);
        EXPECT_EQ(wrapper.toASN1Object(), message);
        return body;
    }

    ByteString decrypt(REncryptedContentInfo& info) {
        openssl.put("ciphertext", info.getEncryptedContent());
        // The algorithm parameters are a DER OCTET STRING. Its tag and length are stripped, since
        // `-iv` expects the bare vector in hex.
        const ByteString iv = toHex(derContents(info.m_contentEncryptionAlgorithm.getParameters()));
        return openssl.bytes(std::string("enc -d -aes-128-cbc -in ciphertext -K ") + kKeyHex + " -iv " + iv.c_str());
    }

    OpenSsl openssl;
    const std::string content = std::string(10'000, 'x') + "end";  // several segments when streamed
};

TEST_F(CmsRecordsPeer, ReadsSignedData) {
    // `-nodetach` keeps the content inside the message, and `-cades` adds the signing certificate
    // attribute that is read further down.
    const ByteString message = cms("-sign -nodetach -cades -signer bob.pem -inkey bob.key");
    auto body = bodyOf<RSignedData>(message, oid::kSignedData);
    EXPECT_EQ(body.m_ucBitMask, RSignedData::kHasCertificates);
    EXPECT_EQ(body.m_encapContentInfo.getContent().text(), content);
    EXPECT_EQ(Decoded<RCertificateChoices>(body.m_certificates[0]).m_choice, TestPki::bob().certificate);

    RSignerInfo signer(body.m_signerInfos[0]);
    ASSERT_EQ(signer.status(), 0);
    EXPECT_EQ(signer.m_ucBitMask, RSignerInfo::kHasSignedAttrs);
    EXPECT_EQ(signer.m_sid.m_issuerAndSerialNumber.m_serialNumber.getMagnitude(), hex("1003"));
    EXPECT_EQ(signer.m_signature.getValue().size(), 256u);
    EXPECT_EQ(signer.toASN1Object(), body.m_signerInfos[0]);

    // Child 1 of an attribute is its SET of values, and child 0 of that is the signing certificate
    // record. The test relies on this attribute being the last of the signed ones.
    const ByteString value = derAt(signer.m_signedAttrs[signer.m_signedAttrs.count() - 1], {1, 0});
    Decoded<RSigningCertificate> signingCertificate(value);
    Decoded<RESSCertID> certId(signingCertificate.m_essCertID[0]);
    openssl.put("bob.der", TestPki::bob().certificate);
    EXPECT_EQ(certId.m_certHash.getValue(), openssl.bytes("dgst -sha256 -binary bob.der"));
    EXPECT_EQ(certId.m_issuerSerial.m_serialNumber.getMagnitude(), hex("1003"));
    // The list is built anew from the decoded identifier, so the match covers the outer SEQUENCE
    // as well as the entry.
    RSigningCertificate rebuilt;
    ASSERT_EQ(rebuilt.addCert(certId), 0);
    EXPECT_EQ(rebuilt.toASN1Object(), value);
}

TEST_F(CmsRecordsPeer, BuildsTheSameSignedData) {
    // `-keyid` names the signer by subject key identifier, for which CMS sets version 3 in both
    // the SignerInfo and the SignedData built below.
    const ByteString message = cms("-sign -nodetach -keyid -signer bob.pem -inkey bob.key");
    RSignerInfo theirs(bodyOf<RSignedData>(message, oid::kSignedData).m_signerInfos[0]);

    RSignerIdentifier sid;
    sid.setSubjectKeyIdentifier(theirs.m_sid.m_subjectKeyIdentifier.getValue());
    RAttributes attributes;
    for (const ByteView attribute : theirs.m_signedAttrs) attributes.addEncoded(attribute);
    RSignerInfo signer;
    signer.setVersion(3);
    signer.setSid(sid);
    signer.m_digestAlgorithm = theirs.m_digestAlgorithm;
    signer.setSignedAttres(attributes);
    signer.m_signatureAlgorithm = theirs.m_signatureAlgorithm;
    // The signature is carried over, not computed, so the comparison does not depend on the
    // private key or on the signing time.
    signer.m_signature.setValue(theirs.m_signature.getValue());

    REncapsulatedContentInfo encapsulated;
    encapsulated.setContentType(oid::kData);
    // The content is borrowed, which works because the fixture member outlives every record that
    // is built here.
    encapsulated.setContent(content, Copy::No);

    RSignedData body;
    body.setVersion(3);
    body.m_digestAlgorithms.add(theirs.m_digestAlgorithm);
    body.setEncapContentInfo(encapsulated);
    body.m_certificates.addEncoded(TestPki::bob().certificate);
    // The certificate went straight into the list without a setter, so the bit that marks the
    // optional field as present is set by hand.
    body.m_ucBitMask |= RSignedData::kHasCertificates;
    body.m_signerInfos.add(signer);
    // Child 1 of the ContentInfo is the explicit tag 0, and its child 0 is the SignedData.
    EXPECT_EQ(body.toASN1Object(), derAt(message, {1, 0}));
}

TEST_F(CmsRecordsPeer, ReadsAndRebuildsRecipients) {
    for (const bool byKeyId : {false, true}) {
        // The secret key and the certificate give one recipient each. The code below expects the
        // certificate's recipient first and the one for the secret key second.
        const ByteString message = cms(std::string("-encrypt -aes128 -secretkeyid c0ffee -secretkey ") + kKeyHex +
                                       (byKeyId ? " -keyid" : "") + " bob.pem");
        auto body = bodyOf<REnvelopedData>(message, oid::kEnvelopedData);
        ASSERT_EQ(body.m_recipientInfos.count(), 2);

        Decoded<RKeyTransRecipientInfo> theirs(body.m_recipientInfos[0]);
        RRecipientIdentifier rid;
        if (byKeyId) {
            // The choice holds the whole element with its context tag, so only its contents are
            // the identifier. In the other branch the element is a complete SEQUENCE that can be
            // decoded as it is.
            rid.setSubjectKeyIdentifier(derContents(theirs.m_rid.m_choice));
        } else {
            Decoded<RIssuerAndSerialNumber> certificateId(theirs.m_rid.m_choice);
            rid.setIssuerAndSerialNumber(certificateId);
        }
        EXPECT_EQ(rid.m_ucBitMask, theirs.m_rid.m_ucBitMask);
        RKeyTransRecipientInfo ours;
        // CMS ties the version to the form of the identifier: 2 for a key identifier, 0 for issuer
        // and serial number.
        ours.setVersion(byKeyId ? 2 : 0);
        ours.setRid(rid);
        ours.m_keyEncryptionAlgorithm = theirs.m_keyEncryptionAlgorithm;
        ours.setEncryptedKey(theirs.getEncryptedKey());
        RRecipientInfo recipient;
        recipient.setKeyTransRecipientInfo(ours);
        EXPECT_EQ(recipient.toASN1Object(), body.m_recipientInfos[0]);

        const Decoded<RRecipientInfo> second(body.m_recipientInfos[1]);
        EXPECT_EQ(second.m_ucBitMask, RRecipientInfo::kKeyEncryptionKey);
        const Decoded<RKEKRecipientInfo> kek(second.m_choice);
        EXPECT_EQ(kek.m_kekid.m_keyIdentifier.getValue(), hex("c0ffee"));
        // AES key wrap adds 8 octets to the 16 of the content key, which makes 24.
        EXPECT_EQ(kek.getencryptedKey().size(), 24u);
    }
}

TEST_F(CmsRecordsPeer, ReadsEncryptedData) {
    const ByteString message = cms(std::string("-EncryptedData_encrypt -aes128 -secretkey ") + kKeyHex);
    auto body = bodyOf<REncryptedData>(message, oid::kEncryptedData);
    EXPECT_EQ(decrypt(body.m_encryptedContentInfo).text(), content);
}

TEST_F(CmsRecordsPeer, JoinsStreamedContentAndWritesItAsDer) {
    // Takes an empty record only to learn its type, converts one streamed message to the file
    // `der` and returns the start of the command that reads it. Each call overwrites that file, so
    // its command has to run before the next call.
    const auto asDer = [this]<class Body>(Body&& body, const std::string& arguments) {
        const ByteString streamed = cms("-stream " + arguments);
        // The second octet is the outer length, and 0x80 means indefinite. This makes sure that
        // the input really was streamed.
        EXPECT_EQ(streamed[1], 0x80);
        Decoded<RContentInfo> wrapper(streamed);
        EXPECT_EQ(body.fromASN1Object(wrapper.getContent()), 0) << body.errorText().c_str();
        wrapper.borrowContent(body);
        openssl.put("der", wrapper.toASN1Object());
        // `asn1parse` prints `l=inf` for an indefinite length, so finding none shows that the
        // nested elements were converted too.
        EXPECT_EQ(openssl.run("asn1parse -inform DER -in der").find("l=inf"), std::string::npos);
        return std::string("cms -binary -inform DER -in der ");
    };
    const std::string key = std::string(" -secretkey ") + kKeyHex;
    // `-noverify` skips only the check of the signer's certificate chain. The signature is still
    // verified over the rewritten message.
    EXPECT_EQ(openssl.run(asDer(RSignedData(), "-sign -nodetach -signer bob.pem -inkey bob.key") + "-verify -noverify"),
              content);
    EXPECT_EQ(openssl.run(asDer(REnvelopedData(), "-encrypt -aes128 bob.pem") + "-decrypt -inkey bob.key"), content);
    EXPECT_EQ(
        openssl.run(asDer(REncryptedData(), "-EncryptedData_encrypt -aes128" + key) + "-EncryptedData_decrypt" + key),
        content);
}

}  // namespace
}  // namespace Halyard::test
