/*
 * Opens a signed and enveloped message for one receiver and verifies its signers against the
 * certificates it carries. parseSignedAndEnvelopedData does everything when the private key is at
 * hand. Otherwise getEncryptedKey decodes the message and gives out the wrapped key, and
 * parseSignAndEnvDataByKey goes on from there with the key that was decrypted elsewhere. The
 * decoded message, the content key, the plaintext and the certificates are members that each step
 * leaves for the next, so content is always decrypted before signatures are looked at.
 */
#include "NvProcess/cms/PSignedAndEnvelopedDataProcess.h"

#include <algorithm>

#include "ASN1/Tag.h"
#include "ASN1Pkix/cms/RSignerInfo.h"
#include "NvCrypto/NvEncrypt.h"
#include "NvProcess/cms/CertIdentifiers.h"
#include "NvProcess/keys/PPublicKey.h"
#include "Util/Format.h"

namespace Halyard {
namespace {

constexpr char kBadVersionFormat[] = "The version(%d) is not supported.";
constexpr char kNoSignerCert[] = "Signer Certificate does not exist. so, You can't verify signature.";
constexpr char kParseFirst[] = "Use parseSignedAndEnvelopedData() at first.";

}  // namespace

int PSignedAndEnvelopedDataProcess::parseSignedAndEnvelopedData(ByteView der, bool decodeOnly) {
    enter();
    // Results of an earlier message go first, so that a parse that fails early leaves no old
    // signers behind. The index holds pointers into m_certs, so the two are cleared together.
    m_certs.clear();
    m_signerIndex.reset();
    m_pSignedAndEnvData.reset();
    // Kept for processSignerInfos, which sizes its hashing allowance by it.
    m_inputLength = der.size();
    ByteView bare;
    if (const int site = unwrapMessage(kSignedAndEnvelopedDataKind, der, bare)) return site;
    // With Copy::No the decoded message relies on the octets of `der`, so the caller has to keep
    // them until the last step is done, which on the two-step route is parseSignAndEnvDataByKey.
    if (m_pSignedAndEnvData.emplace().fromASN1Object(bare, Copy::No) != 0) {
        // The failure is recorded before the reset, since its details are read from the object
        // that the reset destroys.
        fail(6, "m_pSignedAndEnvData", *m_pSignedAndEnvData);
        m_pSignedAndEnvData.reset();
        return 6;
    }
    // The decoded message stays for a later call. Its version has not been checked at this point;
    // parseSignAndEnvDataByKey does that itself.
    if (decodeOnly) return 0;

    if (const int site = checkVersion(7)) return site;
    if (m_bsCert.empty()) return fail(8, "m_bsCert", "First, use setReceiverInfo()");
    if (processRecipientInfos(nullptr) != 0) return fail(9, "this", *this);
    // Both entry points share these steps but number their failures differently, so each passes
    // its own table of codes.
    return decryptAndVerify({.content = 10, .noCertificates = 12, .certificates = 11, .signers = 13});
}

// Needs the receiver's certificate, which picks the entry, but not the private key.
int PSignedAndEnvelopedDataProcess::getEncryptedKey(ByteView der, ByteString& encryptedKey) {
    enter();
    if (parseSignedAndEnvelopedData(der, true) != 0) return fail(1, "this", *this);
    return processRecipientInfos(&encryptedKey) == 0 ? 0 : fail(2, "this", *this);
}

int PSignedAndEnvelopedDataProcess::parseSignAndEnvDataByKey(ByteView contentKey) {
    enter();
    // The message must have been left here by an earlier decode; the key alone is not enough.
    if (!m_pSignedAndEnvData) return fail(6, "m_pSignedAndEnvData", kParseFirst);
    m_bsKey = contentKey;
    if (const int site = checkVersion(1)) return site;
    return decryptAndVerify({.content = 2, .noCertificates = 4, .certificates = 3, .signers = 5});
}

// Counts certificates, not signatures: two SignerInfos that name the same certificate give 1. The
// marks are set while signers are being matched, so the number has its meaning after a parse that
// returned 0.
int PSignedAndEnvelopedDataProcess::getSignerCnt() const {
    return static_cast<int>(std::count_if(m_certs.begin(), m_certs.end(), [](const auto& c) { return c.isSigner; }));
}

int PSignedAndEnvelopedDataProcess::getSignerCert(int index, ByteString& cert) {
    enter();
    if (m_certs.empty()) return fail(1, "m_pCerts", kParseFirst);
    int signers = 0;
    for (const Certificate& candidate : m_certs) {
        // The index follows the order of the certificates in the message, not that of the
        // SignerInfos. The counter moves only on signers: with a CA, A and B, of which A and B
        // signed, index 1 skips the CA, counts A as 0 and stops at B. A negative index matches
        // nothing, and by then `signers` is the total for the error text.
        if (!candidate.isSigner || signers++ != index) continue;
        cert = candidate.der;
        return 0;
    }
    return fail(3, "nIndex", formatText("nIndex(%d) is exceed the SignerCnt(%d).", index, signers));
}

int PSignedAndEnvelopedDataProcess::checkVersion(int site) {
    const int version = versionOf(m_pSignedAndEnvData->m_version);
    return version <= 1 ? 0 : fail(site, "nVersion", formatText(kBadVersionFormat, version));
}

int PSignedAndEnvelopedDataProcess::decryptAndVerify(const OpeningSites& sites) {
    RSignedAndEnvelopedData& message = *m_pSignedAndEnvData;
    // The order matters: the signatures cover the plaintext and are themselves encrypted under the
    // content key, and the signers are looked up among the certificates loaded next.
    if (processEncryptedContentInfo(message.m_encryptedContentInfo) != 0) return fail(sites.content, "this", *this);
    if (!message.has(RSignedAndEnvelopedData::kHasCertificates)) {
        return fail(sites.noCertificates, "ucBitMask", kNoSignerCert);
    }
    if (processExtendedCertificatesAndCertificates() != 0) return fail(sites.certificates, "this", *this);
    const int result = processSignerInfos();
    // kUnsupportedKey passes through as it is, so a caller can tell a key that is not taken from a
    // signature that does not verify; other failures become the entry point's own code.
    return result == 0 ? 0 : fail(result == kUnsupportedKey ? kUnsupportedKey : sites.signers, "this", *this);
}

// With a null `encryptedKey` the content key is recovered here with m_bsPrivateKey. Otherwise the
// wrapped key is handed out and no private-key operation takes place.
int PSignedAndEnvelopedDataProcess::processRecipientInfos(ByteString* encryptedKey) {
    enter();
    RCertificate receiver;
    if (receiver.fromASN1Object(m_bsCert, Copy::No) != 0) return fail(1, "cert", receiver);
    const RTBSCertificate& tbs = receiver.m_tbsCertificate;
    const PreparedName receiverIssuer(tbs.m_issuer);

    // The last entry for the receiver counts, and only that one costs a private-key operation. An entry that this
    // reader cannot take (another kind, or a key named otherwise than by issuer and serial) is not the receiver's,
    // and is passed over (RFC 5652, 6.2).
    std::optional<RKeyTransRecipientInfo> mine;
    for (const ByteView der : m_pSignedAndEnvData->m_recipientInfos) {
        RKeyTransRecipientInfo recipient;
        RIssuerAndSerialNumber identifier;
        bool usable = false;
        // An entry that is merely of no use comes back as 0 with `usable` false; a code other than
        // 0 means a malformed or unsupported one and ends the search, even if an earlier entry
        // matched.
        if (const int site = readRecipient(der, recipient, identifier, usable)) return site;
        // `usable` has to be tested first, since the identifier is filled in only for usable
        // entries. The issuers are compared only where the serial already agrees.
        if (!usable || !sameSerial(identifier, tbs) || !sameIssuer(identifier, tbs, receiverIssuer)) continue;
        RAlgorithmIdentifier& algorithm = recipient.m_keyEncryptionAlgorithm;
        if (algorithm.getAlgorithm().empty()) return fail(11, "pEncryptionAlg", algorithm);
        // A later match overwrites an earlier one. Nothing is decrypted until the loop is over.
        mine = std::move(recipient);
    }
    if (!mine) return fail(16, "pIssuer", "The certificate is not for recipient.");
    if (const int site = readKeyTransport(*mine, 13)) return site;
    if (!encryptedKey) return recoverKey(m_bsPrivateKey);
    *encryptedKey = m_bsEncryptedKey;
    return 0;
}

int PSignedAndEnvelopedDataProcess::readRecipient(ByteView der, RKeyTransRecipientInfo& recipient,
                                                  RIssuerAndSerialNumber& identifier, bool& usable) {
    usable = false;
    // Told by the identifier octet alone, as the envelope's opener does: an entry of a kind that this reader does not
    // know (pwri, ori, or one yet to come) is passed over like any other that is not key transport.
    if (der.empty() || der.front() != ber::identifier(Tag::Sequence)) return 0;
    if (recipient.fromASN1Object(der, Copy::No) != 0) return fail(5, "ktri", recipient);
    const RRecipientIdentifier& rid = recipient.m_rid;
    // This must stay ahead of the version test: an entry that names its key by subject key
    // identifier has version 2, and would otherwise fail the whole message instead of being passed
    // over.
    if (rid.m_ucBitMask != RRecipientIdentifier::kIssuerAndSerialNumber) return 0;
    // Only version 0 goes on, the one that belongs to issuer and serial number.
    if (const int version = versionOf(recipient.m_version))
        return fail(6, "ktri", formatText(kBadVersionFormat, version));
    if (identifier.fromASN1Object(rid.m_choice) != 0) return fail(9, "issuerAndSerialNo", identifier);
    usable = true;
    return 0;
}

int PSignedAndEnvelopedDataProcess::processEncryptedContentInfo(REncryptedContentInfo& info) {
    enter();
    m_bsContentType = info.getContentType();
    if (info.status() != 0) return fail(1, "pEncContentInfo", info);
    RAlgorithmIdentifier& algorithm = info.m_contentEncryptionAlgorithm;
    const ByteView cipher = algorithm.getAlgorithm();
    if (algorithm.status() != 0) return fail(3, "pContentEncAlg", algorithm);
    // The format lets the content be absent, but here that is an error, as the signatures have
    // nothing else to cover.
    if (!info.has(REncryptedContentInfo::kHasEncryptedContent)) return fail(5, "pEncContentInfo", kNoContent);
    if (decryptEncryptedContent(cipher, algorithm.getParameters(), info.getEncryptedContent()) == 0) return 0;
    return fail(6, "this", *this);
}

int PSignedAndEnvelopedDataProcess::decryptEncryptedContent(ByteView algorithm, ByteView parameters,
                                                            ByteView ciphertext) {
    enter();
    constexpr CipherSites kSites{.rc2Parameters = 1, .parametersLabel = "param", .parameters = 3, .algorithm = 4};
    if (const int site = readCipher(algorithm, parameters, kSites)) return site;
    // The plaintext lands in m_bsContent, which is what verifySigner checks every signature
    // against.
    return decryptWithRecoveredKey(ciphertext, m_bsContent, 5, "encrypt.DecryptData()");
}

int PSignedAndEnvelopedDataProcess::processExtendedCertificatesAndCertificates() {
    enter();
    m_certs.clear();
    m_signerIndex.reset();
    for (const ByteView der : m_pSignedAndEnvData->m_certificates) {
        // The reference is good only until the next element is added. For the same reason the
        // index, which keeps addresses of elements, is built after this loop, and m_certs must not
        // grow once it exists.
        Certificate& cert = m_certs.emplace_back();
        cert.der = der;
        if (cert.decoded.fromASN1Object(der) != 0) return fail(2, "extCertOrCert", cert.decoded);
        // One extended certificate fails the whole message, even if no signer refers to it.
        if (cert.decoded.m_ucBitMask != RExtendedCertificateOrCertificate::kCertificate) {
            return fail(3, "extCertOrCert", "The extendedCertificate is not supported.");
        }
    }
    return 0;
}

int PSignedAndEnvelopedDataProcess::processSignerInfos() {
    enter();
    const int count = m_pSignedAndEnvData->m_signerInfos.count();
    // The count is tested before any signer is decoded, so an excessive list costs no public-key
    // work.
    if (count > kMaxSigners) return fail(1, "signerInfos", tooManySignersText(count));
    // One allowance serves the whole loop. It grows with the input and the content, and each
    // signature draws the content's size from it, which bounds the hashing that many signers over
    // a large content can cause.
    ContentHashing hashing(m_inputLength + m_bsContent.size());
    for (const ByteView der : m_pSignedAndEnvData->m_signerInfos) {
        RSignerInfo signer;
        if (signer.fromASN1Object(der, Copy::No) != 0) return fail(2, "signerInfo", signer);
        // The first signer that fails ends the loop: the message is accepted only when all its
        // signatures verify.
        if (const int site = verifySigner(signer, hashing)) return site;
    }
    return 0;
}

// Every signature here is over the content itself (RFC 2315, 11.1): each takes its hashing from the message's.
int PSignedAndEnvelopedDataProcess::verifySigner(RSignerInfo& signer, ContentHashing& hashing) {
    if (const int version = versionOf(signer.m_version); version > 1) {
        return fail(3, "nVersion", formatText("The SignerInfo version(%d) is not supported.", version));
    }
    if (signer.m_sid.m_ucBitMask != RSignerIdentifier::kIssuerAndSerialNumber) {
        return fail(4, "pSid", "Wrong SignerInfo format.");
    }
    const RIssuerAndSerialNumber& identifier = signer.m_sid.m_issuerAndSerialNumber;
    SignatureScheme scheme;
    // The parameters of RSASSA-PSS and the hash named in them share the code 9.
    constexpr SchemeSites kSites{.digest = 7, .signatureOid = 8, .pssParameters = 9, .pssHash = 9};
    if (const int site = readSignatureScheme(signer, kSites, scheme)) return site;

    NvEncrypt engine;
    ByteString signature;
    // The signature was encrypted under the content key, so it has to be decrypted before it can
    // be verified. A wrong content key may show here or only as a signature that does not match.
    if (!decrypt(engine, signer.m_signature.getValue(), signature)) return fail(12, "encrypt.DecryptData()", engine);
    Certificate* cert = nullptr;
    if (findSignerCertificate(identifier, cert) != 0) return fail(13, "this", *this);
    // The allowance is drawn on before the hashing is done, not after.
    if (!hashing.take(m_bsContent.size())) return fail(15, "m_bsContent", kTooMuchHashingText);
    PPublicKey key;
    // The key is decoded at the first signer under it and kept, as is its failure. A key that is not taken ends the
    // message, so that one kept has been taken.
    if (!cert->verificationKey && cert->keyFailure.empty()) {
        ByteString publicKeyInfo;
        if (key.getPublicKeyInfoFromCert(cert->der, publicKeyInfo) == 0 && key.checkKeyTaken(publicKeyInfo) != 0)
            return fail(kUnsupportedKey, "pubKey", key);
        // An empty publicKeyInfo means that it could not be read from the certificate, and
        // decoding is skipped. The optional is filled to give the decoder a target and emptied
        // again if it fails, so that a value in it means a decoded key.
        if (!publicKeyInfo.empty() && key.decodeVerificationKey(publicKeyInfo, cert->verificationKey.emplace()) != 0)
            cert->verificationKey.reset();
        if (!cert->verificationKey) cert->keyFailure = key.errorText();
    }
    // A second signer under a certificate whose key failed ends here with the text kept from the
    // first attempt.
    if (!cert->verificationKey) return fail(14, "pubKey", cert->keyFailure);
    // Tested for each signer and not kept with the key, because two signers under one certificate
    // can use different schemes.
    if (key.checkSchemeTaken(*cert->verificationKey, scheme) != 0) return fail(kUnsupportedKey, "pubKey", key);
    const int verified = key.verifySignature(*cert->verificationKey, m_bsContent, signature, scheme);
    return verified == 0 ? 0 : fail(14, "pubKey", key);
}

// The certificates are indexed by serial and prepared issuer once, at the first signer, so that signers and
// certificates add up rather than multiply; of two that match one signer, the first in the message is taken.
int PSignedAndEnvelopedDataProcess::findSignerCertificate(const RIssuerAndSerialNumber& signer, Certificate*& cert) {
    enter();
    if (!m_signerIndex) {
        auto& index = m_signerIndex.emplace();
        for (Certificate& candidate : m_certs) {
            const RTBSCertificate& tbs = candidate.decoded.m_certificate.m_tbsCertificate;
            // try_emplace leaves an existing entry alone, which is what makes the first of two
            // equal certificates win.
            index.try_emplace(issuerAndSerialKey(tbs.getSerialNumber(), PreparedName(tbs.m_issuer)), &candidate);
        }
    }
    const auto found =
        m_signerIndex->find(issuerAndSerialKey(signer.m_serialNumber.getMagnitude(), PreparedName(signer.m_issuer)));
    if (found == m_signerIndex->end()) return fail(5, "bExist", kNoSignerCert);
    cert = found->second;
    // Marks the certificate for getSignerCnt and getSignerCert, which look at nothing else to tell
    // signers from the other certificates.
    cert->isSigner = true;
    return 0;
}

}  // namespace Halyard
