/*
 * Opens an EnvelopedData for one receiver, who is known by a certificate or by the identifier of a
 * key encryption key. parseEnvelopedData decodes the message, finds the receiver's entry, recovers
 * the content key and reads the cipher; getContent then decrypts. Apart from that, getRecipientCnt
 * and getRecipient list the recipients without any key. Both paths decode into m_message, which
 * borrows the caller's octets, so these must outlive the calls that follow, and counting another
 * message replaces the ciphertext that getContent would read.
 */
#include "NvProcess/cms/PEnvelopedDataProcess.h"

#include "ASN1Pkix/cms/RCertificateChoices.h"
#include "ASN1Pkix/cms/RKEKRecipientInfo.h"
#include "ASN1Pkix/cms/RKeyTransRecipientInfo.h"
#include "ASN1Pkix/cms/RRecipientInfo.h"
#include "ASN1Pkix/name/UDNSettings.h"
#include "ASN1Pkix/x509/RAttribute.h"
#include "NvProcess/cert/CertReaderBase.h"
#include "NvProcess/cert/PAlgorithmUtil.h"
#include "NvProcess/cms/CertIdentifiers.h"
#include "NvProcess/cms/PKEKAlgorithm.h"
#include "Util/Format.h"

namespace Halyard {
namespace {

constexpr char kNotAmongRecipients[] = "Your information does not exist in RecipientInfos";
constexpr int kKekRecipientVersion = 4;

// The identifier octets of the alternatives of a RecipientInfo.
constexpr u8 kKeyTransportTag = ber::identifier(Tag::Sequence);
// This is 0xA2: context class 0x80, constructed 0x20 and number 2. A key transport entry has no
// context tag and starts with the 0x30 of its SEQUENCE.
constexpr u8 kKeyEncryptionKeyTag = ber::constructedContext(2);

/// An OCTET STRING of 16 zeros: the IV that the government's cipher implies.
constexpr u8 kZeroIv[2 + 16] = {ber::identifier(Tag::OctetString), 16};

}  // namespace

// Must come before parseEnvelopedData for a key transport recipient. The issuer is prepared and
// the key digested once here, since matchReceiver may need them for many entries. An empty private
// key is accepted: parsing then keeps the encrypted key block and recovers nothing.
int PEnvelopedDataProcess::setRecipientIdentifier(ByteView cert, ByteView privateKey) {
    enter();
    if (m_receiver.fromASN1Object(cert, Copy::No) != 0) return fail(1, "certificate", m_receiver);
    RTBSCertificate& tbs = m_receiver.m_tbsCertificate;
    m_receiverIssuer = PreparedName(tbs.m_issuer);
    m_bsKeyDigest = publicKeyDigestOf(tbs.m_subjectPublicKeyInfo);
    if (m_bsKeyDigest.empty()) return fail(4, "pSubjectPubKeyInfo", tbs.m_subjectPublicKeyInfo);
    m_bsSubjectKeyId = keyIdentifierOf(tbs);
    m_bsPrivateKey = privateKey;
    return 0;
}

int PEnvelopedDataProcess::parseEnvelopedData(ByteView der) {
    enter();
    if (const int site = decodeMessage(der, "envelopedData")) return site;
    if (m_message.has(REnvelopedData::kHasOriginatorInfo)) {
        // The certificates are decoded only to see that they are well formed; a single bad one
        // refuses the message.
        for (const ByteView cert : m_message.m_originatorInfo.m_certs) {
            RCertificateChoices choice;
            if (choice.fromASN1Object(cert, Copy::No) != 0) return fail(5, "m_pCertSet", choice);
        }
    }
    if (m_message.m_recipientInfos.count() == 0) return fail(6, "pRecipientInfos", kNotAmongRecipients);
    // Success here does not mean that the content key was recovered, as recoverKey also succeeds
    // for a refused RSA block. The key is recovered before the cipher is read, so its length can
    // only be judged later, in getContent.
    if (const int site = findMyRecipientInfo()) return fail(site, "this", *this);
    return readContentInfo(m_message.m_encryptedContentInfo);
}

int PEnvelopedDataProcess::getContent(ByteString& content) {
    enter();
    const ByteView ciphertext = m_message.m_encryptedContentInfo.getEncryptedContent();
    // Absent and empty content are treated alike. Padding adds at least one octet, so even an
    // empty plaintext has a ciphertext that is not empty.
    if (ciphertext.empty()) return fail(1, "encrypt", kNoContent);
    return decryptWithRecoveredKey(ciphertext, content, 2, "encrypt");
}

int PEnvelopedDataProcess::getContentType(ByteString& type) {
    enter();
    if (m_bsContentType.empty()) return fail(1, "m_bsContentType", "ContentType is empty.");
    type = m_bsContentType;
    return 0;
}

int PEnvelopedDataProcess::getPureEnvData(ByteView der, ByteView& bare) {
    enter();
    return unwrapMessage(kEnvelopedDataKind, der, bare);
}

int PEnvelopedDataProcess::decodeMessage(ByteView der, const char* what) {
    // Cleared before anything can fail, so that getRecipientInfo never reads a message that was
    // decoded only in part. parseEnvelopedData comes through here as well, and getRecipientCnt
    // must be called again after it.
    m_counted = false;
    ByteView bare;
    if (const int site = getPureEnvData(der, bare)) return fail(site, "this", *this);
    if (m_message.fromASN1Object(bare, Copy::No) != 0) return fail(2, what, m_message);
    if (!m_message.has(REnvelopedData::kHasUnprotectedAttrs)) return 0;
    // As with the originator's certificates, decoding is the whole test and the attributes are not
    // kept apart.
    for (const ByteView element : m_message.m_unprotectedAttrs) {
        RAttribute attribute;
        if (attribute.fromASN1Object(element, Copy::No) != 0) return fail(19, "m_pUnprotectedAttrs", attribute);
    }
    return 0;
}

int PEnvelopedDataProcess::readContentInfo(REncryptedContentInfo& info) {
    m_bsContentType = info.getContentType();
    if (info.status() != 0) return fail(7, "pEncryptedContentInfo", info);
    RAlgorithmIdentifier& algorithm = info.m_contentEncryptionAlgorithm;
    const ByteView cipher = algorithm.getAlgorithm();
    if (algorithm.status() != 0) return fail(8, "pContentEncryptionAlgId", algorithm);

    ByteView parameters = algorithm.getParameters();
    if (parameters.empty() && cipher == oid::kGpkiCipherCbc) parameters = kZeroIv;
    if (parameters.empty() && cipher != oid::kRc2Cbc) return fail(13, "m_bsIv", kNoIv);
    constexpr CipherSites kSites{.rc2Parameters = 9, .parametersLabel = "asnParam", .parameters = 14, .algorithm = 16};
    return readCipher(cipher, parameters, kSites);
}

// The recipient looks for its own entry (RFC 5652, 6.2): anyone may put one before it, of a kind that this reader does
// not take (kari, pwri, ori) or for a key that it does not hold, and those are passed over.
int PEnvelopedDataProcess::findMyRecipientInfo() {
    enter();
    for (const ByteView recipient : m_message.m_recipientInfos) {
        bool found = false;
        // The first octet, the tag, tells the kind of entry, so one of a kind that is passed over
        // is never decoded and cannot fail the search. An entry of the two kinds below that does
        // not decode does end it.
        switch (recipient.front()) {
            case kKeyTransportTag:
                if (findInKeyTransRecipientInfo(recipient, found) != 0) return fail(3, "this", *this);
                break;
            case kKeyEncryptionKeyTag:
                if (findInKEKRecipientInfo(recipient, found) != 0) return fail(5, "this", *this);
                break;
            default: break;
        }
        // The first matching entry decides, even when its key block was refused and m_bsKey is
        // empty; trying further ones would make a refused block behave differently from a wrong
        // key.
        if (found) return 0;
    }
    return fail(kNotARecipient, "pRecipientInfos", kNotAmongRecipients);
}

int PEnvelopedDataProcess::findInKeyTransRecipientInfo(ByteView der, bool& found) {
    enter();
    RKeyTransRecipientInfo recipient;
    if (recipient.fromASN1Object(der, Copy::No) != 0) return fail(1, "keyTransRecipientInfo", recipient);
    if (const int site = matchReceiver(recipient.m_rid, found)) return site;
    if (!found) return 0;
    if (const int site = readKeyTransport(recipient, 10)) return site;
    // Without a private key the block stays in m_bsEncryptedKey, for an owner whose key is held
    // elsewhere, such as in a token.
    return m_bsPrivateKey.empty() ? 0 : recoverKey(m_bsPrivateKey);
}

// Tells whether an entry names the receiver. `found` is written only when the identifier decodes,
// so the caller must start it at false.
int PEnvelopedDataProcess::matchReceiver(const RRecipientIdentifier& rid, bool& found) {
    if (rid.m_ucBitMask == RRecipientIdentifier::kSubjectKeyIdentifier) {
        ASN1OctetString identifier;
        if (identifier.fromASN1Object(rid.m_choice, Copy::No) != 0) return fail(7, "asnSubjectKeyId", identifier);
        const ByteView value = identifier.getValue();
        // A sender may take the identifier from the certificate or compute it from the key, so
        // either matches. An empty one is refused first, since it would equal the fields of a
        // receiver that has no identifier or was never set.
        found = !value.empty() && (value == m_bsSubjectKeyId || value == m_bsKeyDigest);
        return 0;
    }

    RIssuerAndSerialNumber identifier;
    if (identifier.fromASN1Object(rid.m_choice, Copy::No) != 0) return fail(3, "issuerAndSerialNum", identifier);
    // The serial first, and then the issuer by the one comparison of names (RFC 5280, 7.1), not by its text: a
    // name with no text, or one whose text reads like the receiver's, is still only the name that it is.
    const RTBSCertificate& receiver = m_receiver.m_tbsCertificate;
    // The cheap tests come first: a name is prepared and compared only when the serials agree and
    // the issuers are not already identical.
    found = sameSerial(identifier, receiver) &&
            (identicalIssuer(identifier, receiver) || PreparedName(identifier.m_issuer).compare(m_receiverIssuer) == 0);
    return 0;
}

int PEnvelopedDataProcess::findInKEKRecipientInfo(ByteView der, bool& found) {
    enter();
    RKEKRecipientInfo recipient;
    if (recipient.fromASN1Object(der, Copy::No) != 0) return fail(1, "kekRecipientInfo", recipient);
    // Only a key encryption key that the caller holds makes an entry its own; without one, an entry with an empty
    // keyIdentifier is not the caller's either.
    found = !m_bsKEK.empty() && !m_bsKEKId.empty() && recipient.m_kekid.m_keyIdentifier.getValue() == m_bsKEKId;
    if (!found) return 0;
    // Checked only for the caller's own entry, so that another recipient's entry with an odd
    // version does not stop the search.
    if (versionOf(recipient.m_version) != kKekRecipientVersion) {
        return fail(2, "kekRecipientInfo", "kekRecipientInfo version must be 4.");
    }
    return unwrapKey(recipient);
}

// Unwraps the content key into m_bsKey under m_bsKEK. Unlike a refused RSA block, a failure here
// is reported at once and ends the parse.
int PEnvelopedDataProcess::unwrapKey(RKEKRecipientInfo& recipient) {
    RAlgorithmIdentifier& algorithm = recipient.m_keyEncryptionAlgorithm;
    const ByteView wrap = algorithm.getAlgorithm();
    if (algorithm.status() != 0) return fail(3, "pAlgorithmId", algorithm);

    PKEKAlgorithm kek(m_bsKEK);
    if (wrap == oid::kCms3DesWrap) {
        return kek.unwrapTripleDESKey(recipient.getencryptedKey(), m_bsKey) == 0 ? 0 : fail(4, "kekAlgo", kek);
    }
    if (wrap != oid::kCmsRc2Wrap) return fail(10, "this", "Unknown Key encryption algorithm.");

    // The RC2 wrap carries its key size as a version number, not as a count of bits: 40 effective
    // bits are written as 160. Only that size is taken.
    ASN1Integer version;
    if (version.fromASN1Object(algorithm.getParameters(), Copy::No) != 0) return fail(6, "asnInt", version);
    if (version.getIntValue() != PAlgorithmUtil::kRc2Version40) {
        return fail(7, "lRC2Version", formatText("lRC2Version(%d) is not supported.", version.getIntValue()));
    }
    return kek.unwrapRC2Key(recipient.getencryptedKey(), m_bsKey) == 0 ? 0 : fail(8, "kekAlgo", kek);
}

// Needs neither a certificate nor a key. The count is zeroed first, so a failure leaves 0 and not
// an old value.
int PEnvelopedDataProcess::getRecipientCnt(ByteView der, int& count) {
    enter();
    count = 0;
    if (const int site = decodeMessage(der, "envData")) return site;
    m_counted = true;
    count = m_message.m_recipientInfos.count();
    return 0;
}

// Folds every site of getRecipientInfo into 1 and keeps the detail of the error.
int PEnvelopedDataProcess::getRecipient(int index, Recipient& recipient) {
    return getRecipientInfo(index, recipient) == 0 ? 0 : fail(1, "this", *this);
}

int PEnvelopedDataProcess::getRecipientInfo(int index, Recipient& recipient) {
    enter();
    if (!m_counted) return fail(1, "m_pRecInfos", "First use getRecipientCnt.");
    const ByteView der = m_message.m_recipientInfos[index];
    // Valid indexes run from 0 to the count less one: with two recipients, 2 is already refused.
    if (der.empty()) return fail(2, "nIndex", "The Index exceed the recipient count.");
    RRecipientInfo choice;
    if (choice.fromASN1Object(der) != 0) return fail(4, "recInfo", choice);
    if (choice.m_ucBitMask != RRecipientInfo::kKeyTransport) {
        return fail(11, "recInfo", "Unsupported recipient info type is used.");
    }
    RKeyTransRecipientInfo info;
    if (info.fromASN1Object(der, Copy::No) != 0) return fail(4, "keyTransInfo", info);

    // Reset only once the entry has decoded, so earlier failures leave the caller's value alone.
    // After a later failure it may be filled in part, for instance with a kind but no serial.
    recipient = {};
    recipient.kind = info.m_rid.m_ucBitMask;
    if (recipient.kind == RRecipientIdentifier::kSubjectKeyIdentifier) {
        ASN1OctetString identifier;
        if (identifier.fromASN1Object(info.m_rid.m_choice) != 0) return fail(10, "octStr", identifier);
        recipient.keyIdentifier = identifier.takeValue();
        return 0;
    }
    RIssuerAndSerialNumber identifier;
    if (identifier.fromASN1Object(info.m_rid.m_choice, Copy::No) != 0) return fail(6, "issAndSerialNum", identifier);
    if (UDNSettings::RDN2Str(identifier.m_issuer, recipient.issuer) != 0) {
        return fail(7, "UDNSettings::RDN2Str", "RDN2Str is failed.");
    }
    recipient.serial = identifier.m_serialNumber.getValue();
    return 0;
}

}  // namespace Halyard
