// Reading the message. The trace gives only the length of its content, which may have been encrypted.

#include "NvProcess/cms/PSignedDataProcess.h"

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/cms/RSignerInfo.h"
#include "ASN1Pkix/x509/LoggedData.h"
#include "ASN1Pkix/x509/RCertificates.h"
#include "ASN1Pkix/x509/RExtension.h"
#include "NvCrypto/AlgorithmCodes.h"
#include "NvCrypto/NvHash.h"
#include "NvProcess/cms/CertIdentifiers.h"
#include "Util/Format.h"
#include "Util/Log.h"

namespace Halyard {
namespace {

constexpr char kNoSignerCertText[] = "Can't verify signature. Because there is not signer certificate.";

}  // namespace

int PSignedDataProcess::parseSignedData(ByteView message, Copy copy) {
    enter();
    // The octets are taken over first because m_message is decoded as a view of m_encoding, not of
    // the caller's buffer.
    m_encoding.assign(message, copy);
    if (const int result = decodeMessage(m_encoding.view())) return result;
    if (isPkcs7Form()) {
        if (m_message.m_version.getVersion() != 1) return fail(1, "signedData", "Only v1 signedData is supported.");
        if (processContentInfo(m_message.m_contentInfo) != 0) return fail(6, "this", *this);
    } else if (processEncapContentInfo(m_message.m_encapContentInfo) != 0) {
        return fail(5, "this", *this);
    }

    // Signers are looked up among the message's certificates and the added ones, so a message
    // without certificates can go on only if addSignerCert was called before.
    if (m_message.has(RSignedData::kHasCertificates)) {
        if (processCertificateSet(m_message.m_certificates) != 0) return fail(7, "this", *this);
    } else if (m_pAddedCerts.empty()) {
        return fail(kNoSignerCert, "pPubKeyInfo", kNoSignerCertText);
    }

    // Set before the signatures are checked, so that the getters still answer after a result such
    // as kBadSignature and a caller can find out who signed.
    m_parsed = true;
    if (const int result = processSignerInfos()) return fail(result, "this", *this);
    processLog(LogLevel::Info).print(" +- 서명 데이터 (SignedData) 검증 ... 성공 ");
    return 0;
}

int PSignedDataProcess::decodeMessage(ByteView message) {
    ByteView bare;
    if (const int result = unwrapMessage(kSignedDataKind, message, bare)) return result;
    processLog(LogLevel::Info, "parseSignedData").length("   +- 서명 데이터 (SignedData)", bare.size());
    if (m_message.fromASN1Object(bare, Copy::No) == 0) return 0;
    // The code tells the two forms apart: 5 when a ContentInfo had been taken off, 6 when the
    // message came bare.
    return fail(bare.data() != message.data() ? 5 : 6, "signedData", m_message);
}

int PSignedDataProcess::processEncapContentInfo(REncapsulatedContentInfo& info) {
    enter();
    m_bsContentType = info.getContentType();
    if (info.status() != 0) return fail(1, "pEncapContentInfo", info);
    // Without an eContent, m_bsContent keeps what setDetachedContent put there, and that is what
    // gets verified.
    if (info.has(REncapsulatedContentInfo::kHasEContent)) takeCarriedContent(info.getContent());
    return 0;
}

int PSignedDataProcess::processContentInfo(RContentInfo& info) {
    enter();
    m_bsContentType = info.getContentType();
    if (info.status() != 0) return fail(1, "pContentInfo", info);
    if (!info.has(RContentInfo::kHasContent)) return 0;
    // A type other than data need not hold an OCTET STRING, so the whole element is taken, tag and
    // length included.
    if (m_bsContentType != oid::kData) {
        takeCarriedContent(info.getContent());
        return 0;
    }
    ASN1OctetString octets;
    if (octets.fromASN1Object(info.getContent(), Copy::No) != 0) return fail(2, "octStr", octets);
    takeCarriedContent(octets.getValue());
    // `octets` is local and ends with this method, so m_bsContent takes its own copy of the value
    // while it still exists.
    m_bsContent.own();
    return 0;
}

int PSignedDataProcess::processCertificateSet(const RCertificateSet& certificates) {
    enter();
    // The list is filled anew from this set, so certificates of an earlier run are not searched
    // along with it. The added ones lie in their own list and stay.
    m_pCerts.clear();
    const LogLine trace = processLog(LogLevel::Info);
    printSignerCount(trace, certificates.count());
    for (int i = 0; i < certificates.count(); ++i) {
        RCertificateChoices choice;
        if (choice.fromASN1Object(certificates[i], Copy::No) != 0) return fail(1, "certChoices", choice);
        if (trace) logData(trace, formatText("   +- %d 번째 서명자 인증서", i), certificates[i]);
        // One extended certificate refuses the whole message, even if no signer names it.
        if (choice.m_ucBitMask == RCertificateChoices::kExtendedCertificate)
            return fail(2, "extenedCert", "extenedCert is not supported.");
        if (choice.m_ucBitMask == RCertificateChoices::kCertificate) {
            // Only the encoding is stored. decodeCertificate parses it when a look-up first needs
            // it, so a broken certificate shows up there and not here.
            m_pCerts.emplace_back(certificates[i]);
        } else if (const int result = addCertificationPath(certificates[i])) {
            return result;
        }
    }
    return 0;
}

/// Some senders put X.509's Certificates, a certificate and its path, under [1]. Anything else there is passed over.
int PSignedDataProcess::addCertificationPath(ByteView der) {
    ASN1Sequence components;
    // The context tag [1] stands in place of the SEQUENCE tag, so the decoder has to be told to
    // accept it.
    components.m_ucImplicit = true;
    if (components.fromASN1Object(der, Copy::No) != 0) return fail(1, "sequence", components);
    // A certificate with its path has two components, whereas an attribute certificate has three
    // (info, algorithm, signature). The count thus tells them apart before the stricter decoding
    // below.
    if (components.count() != 2) return 0;

    RCertificates certificates;
    certificates.m_ucImplicit = true;
    if (certificates.fromASN1Object(der, Copy::No) != 0) return fail(1, "certs", certificates);
    // The certificate goes in before its path, and this order is kept in the search, where the
    // first match wins.
    m_pCerts.emplace_back(components[0]);
    for (const ByteView cert : certificates.m_certificationPath) m_pCerts.emplace_back(cert);
    return 0;
}

// Looks the signer up in one of two indexes, by the kind of its identifier. `found` is written
// only when the result is 0.
int PSignedDataProcess::haveValidSignerIdentifier(const RSignerIdentifier& sid, Certificate*& found) {
    enter();
    if (sid.m_ucBitMask == RSignerIdentifier::kIssuerAndSerialNumber) {
        const RIssuerAndSerialNumber& id = sid.m_issuerAndSerialNumber;
        const SignerIndex& index = signerIndex();
        const auto named = index.byIssuerAndSerial.find(
            issuerAndSerialKey(id.m_serialNumber.getMagnitude(), PreparedName(id.m_issuer)));
        if (named != index.byIssuerAndSerial.end()) {
            found = named->second;
            return 0;
        }
        // The index ends at the first certificate that does not decode, so a miss may only mean
        // that the search stopped there. With certificates A, broken, B, a signer under A is
        // found, while one under B gets code 3 and not kNoSignerCert.
        if (index.undecodable) return decodeCertificate(*index.undecodable, 3);
        return fail(kNoSignerCert, "pPubKeyInfo", kNoSignerCertText);
    }
    const KeyIndex& index = keyIndex();
    const auto named = index.byKeyIdentifier.find(std::string(sid.m_subjectKeyIdentifier.getValue().text()));
    if (named != index.byKeyIdentifier.end()) {
        found = named->second;
        return 0;
    }
    if (Certificate* const stop = index.unidentified) {
        // Again, for its fault.
        if (const int result = decodeCertificate(*stop, 3)) return result;
        // The identifier itself is not used: the call is repeated so that its own code and error
        // text reach the caller.
        ByteString identifier;
        if (const int result = signerKeyIdentifier(stop->record->m_tbsCertificate, identifier)) return result;
    }
    return fail(kNoSignerCert, "pPubKeyInfo", kNoSignerCertText);
}

PSignedDataProcess::IndexStamp PSignedDataProcess::currentStamp() const {
    // isBuilt is true here and false in a default stamp, so an index that was never built differs
    // from the current stamp even when both lists are empty.
    return {
        .certs = m_pCerts.size(), .addedCerts = m_pAddedCerts.size(), .preferAdded = m_preferAdded, .isBuilt = true};
}

std::array<std::vector<PSignedDataProcess::Certificate>*, 2> PSignedDataProcess::searchOrder() {
    // The order decides between certificates of the same identifier, because both indexes keep the
    // first one they meet.
    if (m_preferAdded) return {&m_pAddedCerts, &m_pCerts};
    return {&m_pCerts, &m_pAddedCerts};
}

PSignedDataProcess::KeyIndex& PSignedDataProcess::keyIndex() {
    KeyIndex& index = m_keyIndex;
    if (index.stamp == currentStamp()) return index;
    // Stamped before it is filled, so an index that ends early also counts as built and is not
    // attempted again for every signer.
    index = {.stamp = currentStamp()};
    for (std::vector<Certificate>* list : searchOrder()) {
        for (Certificate& cert : *list) {
            ByteString identifier;
            // A failure here only ends the build. Whether it matters is decided in
            // haveValidSignerIdentifier, since the signer may be among the certificates already
            // indexed.
            if (decodeCertificate(cert, 3) != 0 ||
                signerKeyIdentifier(cert.record->m_tbsCertificate, identifier) != 0) {
                index.unidentified = &cert;
                return index;
            }
            // try_emplace leaves an existing entry alone, so a later certificate with the same
            // identifier cannot displace an earlier one.
            index.byKeyIdentifier.try_emplace(std::string(identifier.text()), &cert);
        }
    }
    return index;
}

PSignedDataProcess::SignerIndex& PSignedDataProcess::signerIndex() {
    SignerIndex& index = m_signerIndex;
    if (index.stamp == currentStamp()) return index;
    index = {.stamp = currentStamp()};
    for (std::vector<Certificate>* list : searchOrder()) {
        for (Certificate& cert : *list) {
            // Stopping, rather than skipping the certificate, keeps a later one from being matched
            // when the broken one might have come first.
            if (decodeCertificate(cert, 3) != 0) {
                index.undecodable = &cert;
                return index;
            }
            const RTBSCertificate& tbs = cert.record->m_tbsCertificate;
            index.byIssuerAndSerial.try_emplace(issuerAndSerialKey(tbs.getSerialNumber(), PreparedName(tbs.m_issuer)),
                                                &cert);
        }
    }
    return index;
}

/// The subjectKeyIdentifier or, where there is none or an empty one, the SHA-1 of the key (RFC 5280, 4.2.1.2). A
/// certificate whose extension does not decode names no key: it is malformed, and its key must not stand in for it.
int PSignedDataProcess::signerKeyIdentifier(RTBSCertificate& cert, ByteString& identifier) {
    for (const ByteView der : cert.m_extensions) {
        RExtension extension;
        if (extension.fromASN1Object(der, Copy::No) != 0) return fail(2, "extension", extension);
        const bool found = extension.getExtensionID() == oid::kSubjectKeyIdentifier;
        // Checked for each extension up to the one sought, so an unreadable one before it fails
        // the certificate. Those after it are not looked at.
        if (extension.status() != 0) return fail(3, "extension", extension);
        if (!found) continue;
        const ByteView value = extension.m_extnValue.getValue();
        // Leaving the loop leads to the hash of the key below, as for a certificate without the
        // extension.
        if (value.empty()) break;
        // The extension's value is itself an encoded OCTET STRING, so a second layer has to come
        // off: for an identifier of 20 octets, `value` has 22, the first two being tag 04 and
        // length 14 in hex.
        ASN1OctetString octets;
        if (octets.fromASN1Object(value, Copy::No) != 0) return fail(4, "asnObj", octets);
        if (octets.getValue().empty()) break;
        identifier = octets.getValue();
        return 0;
    }
    RSubjectPublicKeyInfo& key = cert.m_subjectPublicKeyInfo;
    // The hash covers the key bits alone, not the whole SubjectPublicKeyInfo with its algorithm,
    // and gives an identifier of 20 octets.
    const ByteView bits = key.getSubjectPublicKey();
    if (key.status() != 0) return fail(5, "pPubKeyInfo", key);
    NvHash hash;
    return hash.DigestData(alg::kSha1, bits, identifier) != 0 ? fail(6, "NvHash::DigestData", hash) : 0;
}

int PSignedDataProcess::decodeCertificate(Certificate& cert, int code) {
    if (cert.record) return 0;
    auto record = std::make_unique<RCertificate>();
    // The record views cert.der, which must therefore stay unchanged for as long as the record is
    // in use.
    if (record->fromASN1Object(cert.der, Copy::No) != 0) return fail(code, "cert", *record);
    // Stored only after a full decoding, so a record that is set can be used without another
    // check. After a failure it stays null, and the next call tries again under its own code.
    cert.record = std::move(record);
    return 0;
}

int PSignedDataProcess::failUnparsed(Site site) {
    return fail(1, "m_pSignerInfos", "First, Use parseSignedData().", site);
}

int PSignedDataProcess::decodeSigner(int index, RSignerInfo& signer) {
    if (!m_parsed) return failUnparsed();
    const ByteView der = m_message.m_signerInfos.get(index);
    // get reports through the status of the set, so `der` must not be used before this check.
    if (m_message.m_signerInfos.status() != 0) return fail(2, "m_pSignerInfos", m_message.m_signerInfos);
    return signer.fromASN1Object(der, Copy::No) != 0 ? fail(3, "signerInfo", signer) : 0;
}

int PSignedDataProcess::getSignerInfoCnt() {
    enter();
    if (!m_parsed) failUnparsed();
    return m_parsed ? m_message.m_signerInfos.count() : 0;
}

const ByteString& PSignedDataProcess::getSignerCert(int index) {
    enterGetter();
    RSignerInfo signer;
    m_nStatus = decodeSigner(index, signer);
    if (m_nStatus != 0) return m_bsResult;
    Certificate* cert = nullptr;
    // On success the reference is to the encoding held in the certificate list, and it is good
    // only until that list changes.
    return haveValidSignerIdentifier(signer.m_sid, cert) != 0 ? failResult(4, "this", *this) : cert->der;
}

int PSignedDataProcess::getSigningTime(int index, i64& time) {
    enter();
    time = 0;
    RSignerInfo signer;
    if (decodeSigner(index, signer) != 0) return fail(1, "index", *this);
    for (const ByteView der : signer.m_signedAttrs) {
        RAttribute attribute;
        if (attribute.fromASN1Object(der, Copy::No) != 0) return fail(2, "index", attribute);
        // The loop runs on after a match, so with several signingTime attributes the last one
        // gives the result.
        if (attribute.getAttrType() != oid::kSigningTime) continue;
        RTime value;
        if (value.fromASN1Object(attribute.getAttrValue(), Copy::No) != 0) return fail(3, "time", value);
        // A placeholder of zeros is no time of signing, and is not given out as another.
        if (!value.m_date) {
            // An earlier signingTime of the same signer may already have set it.
            time = 0;
            return fail(3, "time", "The signingTime is no date.");
        }
        time = value.printedTime();
    }
    return 0;
}

int PSignedDataProcess::getSignerAttributeTypes(int signerIndex, std::vector<ByteString>& types) {
    enter();
    types.clear();
    RSignerInfo signer;
    if (const int result = decodeSigner(signerIndex, signer)) return result;
    for (const ByteView der : signer.m_signedAttrs) {
        RAttribute attribute;
        if (attribute.fromASN1Object(der, Copy::No) != 0) return fail(5, "attr", attribute);
        // The type is appended before the status is read, so after code 6 the list ends with the
        // entry that failed, and after code 5 it holds those before it.
        types.emplace_back(attribute.getAttrType());
        if (attribute.status() != 0) return fail(6, "attr", attribute);
    }
    return 0;
}

int PSignedDataProcess::getCaPubs(ByteString& caPubs) {
    enter();
    if (!m_parsed) return fail(1, "m_pCerts", "You must processSignerInfos.");
    RPCaPubs others;
    for (Certificate& cert : m_pCerts) {
        // Only the message's own certificates are gone through, not the added ones. Of three with
        // one marked as a signer's, two are given out.
        if (cert.isSigner) continue;
        // The decoding serves as a check that the entry is a certificate. What is added below is
        // its encoding as received, since a re-encoding could break its signature.
        if (const int result = decodeCertificate(cert, 2)) return result;
        others.addEncoded(cert.der);
    }
    if (others.count() == 0) return fail(kNoCaPubs, "caPubs", "The CaPubs does not exist.");
    caPubs = others.takeASN1Object();
    return 0;
}

}  // namespace Halyard
