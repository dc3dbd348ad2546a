/*
 * Builds the message in one run from recipients, signers and certificates gathered beforehand. The
 * content key is settled first, since it is wrapped for the recipients and also encrypts both the
 * signatures and the content. A signer whose key lies elsewhere goes through the same run:
 * getTBSData registers it without a private key, and composeSignedAndEnvelopedData stores the
 * finished signature before the message is made.
 */
#include "NvProcess/cms/PSignedAndEnvelopedData.h"

#include "ASN1Pkix/cms/RKeyTransRecipientInfo.h"
#include "ASN1Pkix/cms/RSignedAndEnvelopedData.h"
#include "ASN1Pkix/cms/RSignerInfo.h"
#include "ASN1Pkix/x509/RCertificate.h"
#include "NvCrypto/NvEncrypt.h"
#include "NvCrypto/NvHash.h"
#include "NvProcess/cert/PAlgorithmUtil.h"
#include "NvProcess/cms/CertIdentifiers.h"
#include "NvProcess/keys/PPrivateKey.h"

namespace Halyard {

int PSignedAndEnvelopedData::addSigner(ByteView privateKey, ByteView cert, int hash) {
    enter();
    // The certificate is kept twice: with the signer, to describe and sign for it, and in the
    // message's own certificates, where a reader looks for it.
    m_signers.push_back({ByteString(cert), ByteString(privateKey), hash != 0 ? hash : alg::kSha1});
    return addCertificate(cert, m_certificates, 10);
}

int PSignedAndEnvelopedData::addCaPubs(ByteView caPubs) {
    enter();
    return addCertificates(caPubs, m_certificates, 2, 4);
}

int PSignedAndEnvelopedData::makeSignedAndEnvelopedData(ByteString& der) {
    enter();
    if (!m_keyGiven && generateSymmetricKey() != 0) return fail(5, "this", *this);
    RSignedAndEnvelopedData message;
    message.m_version.setValue(1);
    // The helpers' codes pass through unchanged and can coincide: 1 comes back for a missing
    // recipient as well as for a missing signer.
    if (const int site = collectRecipientInfo(message)) return fail(site, "this", *this);
    if (const int site = collectSignerInfo(message)) return fail(site, "this", *this);
    if (makeEncryptedContentInfo(message.m_encryptedContentInfo) != 0) return fail(7, "this", *this);
    if (message.setCertificates(m_certificates) != 0) return fail(11, "signedAndEnvelopedData", message);
    if (encodeMessage(kSignedAndEnvelopedDataKind, message, m_wrapped, der)) return 0;
    return fail(14, "signedAndEnvelopedData", message);
}

int PSignedAndEnvelopedData::getTBSData(ByteView cert, int hash, ByteView& toBeSigned) {
    enter();
    if (addSigner({}, cert, hash) != 0) return fail(1, "this", *this);
    // This is a view of m_bsContent, not a copy. The content must stay as it is until
    // composeSignedAndEnvelopedData has run, because the outside signature covers exactly these
    // octets.
    toBeSigned = m_bsContent;
    return 0;
}

int PSignedAndEnvelopedData::composeSignedAndEnvelopedData(ByteView signature, ByteString& der) {
    enter();
    m_bsSignature = signature;
    const int result = makeSignedAndEnvelopedData(der);
    // Called for the record alone: the caller gets the code of makeSignedAndEnvelopedData, so that
    // kBadRecipientCert can still be recognised.
    if (result != 0) fail(1, "this", *this);
    return result;
}

int PSignedAndEnvelopedData::generateSymmetricKey() {
    enter();
    return drawKey("m_nSymmetricAlg");
}

int PSignedAndEnvelopedData::collectRecipientInfo(RSignedAndEnvelopedData& message) {
    enter();
    // Without a recipient nobody could recover the content key, so an empty list is an error
    // rather than an empty set.
    if (m_recipients.empty()) return fail(1, "m_pRecipients", "Add Recipient!");
    for (const ByteString& der : m_recipients) {
        RCertificate cert;
        if (cert.fromASN1Object(der, Copy::No) != 0) return fail(kBadRecipientCert, "cert", cert);
        RSubjectPublicKeyInfo& key = cert.m_tbsCertificate.m_subjectPublicKeyInfo;
        if (const int site = requireRsaKey(key)) return site;

        RKeyTransRecipientInfo recipient;
        // Version 0 goes with a recipient named by issuer and serial number, which is the form set
        // below.
        recipient.setVersion(0);
        RIssuerAndSerialNumber identifier = issuerAndSerialOf(cert.m_tbsCertificate);
        recipient.m_rid.setIssuerAndSerialNumber(identifier);
        // 13 and 16 only tell in a failure which padding was in use, OAEP or the older one.
        if (const int site = transportKey(key, m_keyTransport, recipient, m_keyTransport.oaep ? 13 : 16)) return site;
        message.m_recipientInfos.addEncoded(recipient.toASN1Object());
    }
    return 0;
}

int PSignedAndEnvelopedData::collectSignerInfo(RSignedAndEnvelopedData& message) {
    enter();
    if (m_signers.empty()) return fail(1, "m_pSigners", "Add Signer!");
    for (const Signer& signer : m_signers) {
        ByteString encrypted;
        if (const int site = makeEncryptedDigest(signer, encrypted)) return site;
        RSignerInfo info;
        if (const int site = describeSigner(signer, info)) return site;
        info.m_signature.adoptValue(std::move(encrypted));
        if (message.m_signerInfos.add(info) != 0) return fail(19, "m_pSignerInfos", message.m_signerInfos);
        // Taken from the finished SignerInfo, so the message's list of digests names the
        // algorithms its signers carry.
        addOnce(info.m_digestAlgorithm.toASN1Object(), message.m_digestAlgorithms);
    }
    return 0;
}

int PSignedAndEnvelopedData::makeEncryptedDigest(const Signer& signer, ByteString& encrypted) {
    // A signature from outside must not go under a hash that nobody here could verify it with.
    NvHash hash;
    if (!hash.open(signer.hash)) return fail(6, "hash.DigestData()", hash);

    ByteString signature = m_bsSignature;
    // A signer with a private key signs here even when m_bsSignature is set. One without a key
    // takes m_bsSignature, the same for every such signer, hence the limit to one outside signer.
    // With neither, genSignature is still called, and its error is the one reported.
    if (!signer.privateKey.empty() || signature.empty()) {
        PPrivateKey key;
        const int result = key.genSignature(signer.privateKey, {signer.hash, m_pss}, m_bsContent, signature,
                                            PublicKeySource::certificate(signer.cert));
        // The code of genSignature is kept, not replaced by a local one, so that a bad private key
        // can be told from other failures.
        if (result != 0) return fail(result, "privateKey", key);
    }
    NvEncrypt engine;
    // What goes into the SignerInfo is the signature encrypted under the content key, so the key
    // must be in place before any signer is handled.
    return encrypt(engine, signature, encrypted) ? 0 : fail(8, "encrypt", engine);
}

int PSignedAndEnvelopedData::describeSigner(const Signer& signer, RSignerInfo& info) {
    RCertificate cert;
    if (cert.fromASN1Object(signer.cert, Copy::No) != 0) return fail(9, "cert", cert);
    info.setVersion(1);
    RIssuerAndSerialNumber identifier = issuerAndSerialOf(cert.m_tbsCertificate);
    if (info.m_sid.setIssuerAndSerialNumber(identifier) != 0) return fail(11, "signerId", info.m_sid);

    PAlgorithmUtil algorithms;
    if (makeNullDigestAlgID(algorithms, signer.hash, info.m_digestAlgorithm) != 0) {
        return fail(13, "algUtil", algorithms);
    }
    RAlgorithmIdentifier& keyAlgorithm = cert.m_tbsCertificate.m_subjectPublicKeyInfo.m_algorithm;
    // The status is read after the getter because a failure to read the algorithm shows there, not
    // in the returned view.
    const ByteView keyOid = keyAlgorithm.getAlgorithm();
    if (keyAlgorithm.status() != 0) return fail(15, "pKeyAlg", keyAlgorithm);
    // The signature algorithm depends on three things: the certificate's key type, m_pss and the
    // signer's hash.
    if (algorithms.makeDigestEncAlgID(signingKeyOid(keyOid, m_pss), signer.hash, info.m_signatureAlgorithm) != 0) {
        return fail(16, "digestEncryptionAlgorithm", info.m_signatureAlgorithm);
    }
    return 0;
}

int PSignedAndEnvelopedData::makeEncryptedContentInfo(REncryptedContentInfo& info) {
    enter();
    if (const int site = describeContent(info, {1, "m_pEncryptedContentInfo"}, {2, "algUtil"})) return site;
    // The lengths are tested before the cipher is run. Both failures give 4 and differ only in the
    // recorded text.
    if (!hasExactLengths()) return fail(4, "encrypt", kUnsuitedKey);
    NvEncrypt engine;
    return encryptContent(engine, info) ? 0 : fail(4, "encrypt", engine);
}

}  // namespace Halyard
