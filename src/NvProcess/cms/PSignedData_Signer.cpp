// Adding a signer to a PSignedData.

#include <algorithm>
#include <vector>

#include "ASN1Pkix/cms/RSignerInfo.h"
#include "ASN1Pkix/cms/RSigningCertificate.h"
#include "ASN1Pkix/x509/LoggedData.h"
#include "ASN1Pkix/x509/RCertificate.h"
#include "NvCrypto/NvHash.h"
#include "NvProcess/cert/CertFieldLog.h"
#include "NvProcess/cert/PAlgorithmUtil.h"
#include "NvProcess/cms/CertIdentifiers.h"
#include "NvProcess/cms/PSignedData.h"
#include "NvProcess/keys/PPrivateKey.h"
#include "Platform/Clock.h"
#include "Util/Log.h"

namespace Halyard {
namespace {

/// For a type that is known to be sound.
ByteString attributeWith(const char* type, ByteView value) {
    RAttribute attribute;
    attribute.setAttrType(type);
    attribute.m_attrValues.addComponent(value);
    return attribute.takeASN1Object();
}

/// The order of a SET OF in DER (X.690, 11.6), which a verifier that re-encodes the attributes relies on.
void BER2DER(std::vector<ByteString>& attributes) {
    // Two complete DER encodings differ before the shorter one ends, unless they are equal, so
    // this plain comparison gives the same order as the zero padding of the standard.
    std::sort(attributes.begin(), attributes.end(), [](const ByteString& a, const ByteString& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
    });
}

}  // namespace

// m_nHashAlg is set first because addSignerInfo takes the hash from it; 0 selects SHA-1. Codes 1
// to 4 tell which step failed.
int PSignedData::addSignerCert(ByteView cert, ByteView privateKeyInfo, int hash) {
    enter();
    m_nHashAlg = hash != 0 ? hash : alg::kSha1;
    PAlgorithmUtil algorithms;
    ByteString digestOid;
    if (algorithms.code2oid(m_nHashAlg, digestOid) != 0) return fail(1, "algUtil", algorithms);
    processLog(LogLevel::Info).print("   +- 서명에 사용하는 해쉬 알고리즘 OID : %s", digestOid.c_str());
    if (addAlgToDigestAlgorithmIdentifiers(digestOid) != 0) return fail(2, "this", *this);
    if (addSignerInfo(cert, privateKeyInfo) != 0) return fail(3, "this", *this);
    return addCertificate(cert, m_pSignedData.m_certificates, 4);
}

// The attribute goes to signers added after this call, for addSignerInfo hands over what has been
// collected when it builds a signer. The value is wrapped as an OCTET STRING: 61 62 63 is stored
// as 04 03 61 62 63.
int PSignedData::addUnsignedAttribute(ByteView type, ByteView value) {
    enter();
    if (type.empty() || value.empty()) return fail(1, "SignedAttribute", "empty input!");
    enter("makeAttribute");
    RAttribute attribute;
    if (attribute.setAttrType(type) != 0) {
        fail(2, "pAttr", attribute);
        return fail(2, "this", *this);
    }
    attribute.m_attrValues.addComponent(ASN1OctetString::derOf(value));
    m_pUnsignedAttrs.add(attribute);
    return 0;
}

// Leaves behind what the later steps read: the signer's certificate, the signed attributes and the
// hash. For a signature made elsewhere, call this, sign toBeSigned and pass the result to
// composeSignedData, with no other signer in between.
int PSignedData::getTBSData(ByteView cert, ByteString& toBeSigned, int hash) {
    enter();
    m_bsSignerCert = cert;
    // Otherwise the attributes of an earlier signer could be attached to this one, since
    // addSignerInfo goes by their count alone.
    m_pSignedAttrs.clear();
    ByteView data = m_bsContent.view();
    ASN1Object inner;
    if (hasOption(kPkcs7Form) && m_bsContentType != oid::kData) {  // RFC 2315, 9.3
        if (inner.fromASN1Object(data, Copy::No) != 0) return fail(2, "asnObj", "The content is not asn.1 format.");
        data = inner.getValue();
    }

    m_nHashAlg = hash != 0 ? hash : alg::kSha1;
    NvHash hashes;
    // kSigningTime alone does not bring in attributes: with just that flag, toBeSigned is the data
    // itself and the time is left out.
    const bool withAttributes = (m_ucSignedAttrFlags & (kTypeAndDigest | kSigningCertificate)) != 0;
    ByteString digest;
    // Without attributes the digest is not used, and just an empty view is hashed; a hash that
    // NvHash refuses still ends here with code 3.
    if (hashes.DigestData(m_nHashAlg, withAttributes ? data : ByteView(), digest) != 0)
        return fail(3, "hash.DigestData()", hashes);
    if (withAttributes) {
        if (makeSignedAttrs(digest) != 0) return fail(4, "this", *this);
        toBeSigned = m_pSignedAttrs.takeASN1Object();
        logData(processLog(LogLevel::Info), "   +- 서명 속성 (SignedAttribute) ", toBeSigned);
    } else {
        toBeSigned = data;
    }
    processLog(LogLevel::Info).length("   +- 서명 할 원본 데이터 ", data.size());
    return 0;
}

int PSignedData::composeSignedData(ByteView signature, ByteString& message) {
    enter();
    PAlgorithmUtil algorithms;
    ByteString digestOid;
    if (algorithms.code2oid(m_nHashAlg, digestOid) != 0) return fail(1, "algUtil", algorithms);
    if (addAlgToDigestAlgorithmIdentifiers(digestOid) != 0) return fail(2, "this", *this);
    RCertificate cert;
    if (cert.fromASN1Object(m_bsSignerCert, Copy::No) != 0) return fail(3, "cert", cert);
    // The type of the first argument picks the overload: a decoded certificate goes with a
    // finished signature, an encoded one with a private key.
    if (addSignerInfo(cert.m_tbsCertificate, signature) != 0) return fail(4, "this", *this);
    if (const int result = addCertificate(m_bsSignerCert, m_pSignedData.m_certificates, 3)) return result;
    return makeSignedData(message) != 0 ? fail(8, "this", *this) : 0;
}

// contentType and messageDigest go in whichever flag asked for attributes, as CMS requires both as
// soon as there are any.
int PSignedData::makeSignedAttrs(ByteView digest) {
    enter();
    ASN1ObjectIdentifier type;
    if (type.setOID(m_bsContentType) != 0) return fail(2, "asnOID", type);
    std::vector<ByteString> attributes;
    attributes.push_back(attributeWith(oid::kContentType, type.toASN1Object()));
    attributes.push_back(attributeWith(oid::kMessageDigest, ASN1OctetString::derOf(digest)));

    if ((m_ucSignedAttrFlags & kSigningTime) != 0) {
        // 0 means that no time was set. The clock's time is kept in the member, so later signers
        // get the same one.
        if (m_tSigningTime == 0) m_tSigningTime = platform::now();
        logCertField("   +- 서명 시간", m_tSigningTime);
        RTime time;
        time.setTime(m_tSigningTime);
        attributes.push_back(attributeWith(oid::kSigningTime, time.toASN1Object()));
        if (time.status() != 0) return fail(6, "asnUTCTime", time);
    }
    if ((m_ucSignedAttrFlags & kSigningCertificate) != 0) {
        ByteString value;
        if (const int result = makeSigningCertificate(value)) return result;
        attributes.push_back(attributeWith(oid::kSigningCertificate, value));
    }

    // With content type data, SHA-256 and a UTCTime, the encodings begin with 30 18 for
    // contentType, 30 2F for messageDigest and 30 1C for signingTime, so signingTime moves ahead
    // of messageDigest. Sorting has to come before signing, because the stored attributes must be
    // the very octets signed.
    BER2DER(attributes);
    for (const ByteString& attribute : attributes) m_pSignedAttrs.addEncoded(attribute);
    return 0;
}

// RFC 2634, 5.4
int PSignedData::makeSigningCertificate(ByteString& value) {
    NvHash hash;
    ByteString certHash;
    if (hash.DigestData(alg::kSha1, ASN1Object::firstElement(m_bsSignerCert), certHash) != 0) {
        return fail(13, "hash.DigestData", hash);
    }
    RCertificate cert;
    if (cert.fromASN1Object(m_bsSignerCert, Copy::No) != 0) return fail(13, "cert.fromASN1Object", cert);
    RGeneralName issuer;
    if (issuer.setDirectoryName(cert.m_tbsCertificate.m_issuer) != 0)
        return fail(13, "genName.setDirectoryName", issuer);

    RESSCertID id;
    id.m_certHash.setValue(certHash);
    id.m_issuerSerial.m_issuer.add(issuer);
    id.m_issuerSerial.m_serialNumber.setValue(cert.m_tbsCertificate.m_serialNumber.getValue());
    // issuerSerial is optional in an ESSCertID; the bit marks it as present.
    id.m_ucBitMask = RESSCertID::kHasIssuerSerial;
    RSigningCertificate attribute;
    if (attribute.addCert(id) != 0) return fail(13, "signingCert.addCert", attribute);
    value = attribute.takeASN1Object();
    return 0;
}

// getTBSData has to run first, since it sets the attributes that the other overload puts beside
// the signature.
int PSignedData::addSignerInfo(ByteView cert, ByteView privateKeyInfo) {
    enter();
    ByteString toBeSigned;
    if (getTBSData(cert, toBeSigned, m_nHashAlg) != 0) return fail(1, "this", *this);
    RCertificate record;
    if (record.fromASN1Object(cert, Copy::No) != 0) return fail(2, "cert", record);
    RTBSCertificate& tbs = record.m_tbsCertificate;

    PPrivateKey key;
    ByteString signature;
    const auto publicKey = PublicKeySource::publicKeyInfo(tbs.m_subjectPublicKeyInfo.toASN1Object());
    if (key.genSignature(privateKeyInfo, {m_nHashAlg, hasOption(kPss)}, toBeSigned, signature, publicKey) != 0) {
        return fail(4, "privateKey", key);
    }
    processLog(LogLevel::Info).print("   +- 서명에 사용한 개인키");
    logData(processLog(LogLevel::Info), "   +- 생성된 서명값", signature);
    return addSignerInfo(tbs, signature) != 0 ? fail(5, "this", *this) : 0;
}

int PSignedData::addSignerInfo(RTBSCertificate& cert, ByteView signature) {
    enter();
    RSignerInfo signer;
    if (const int result = identifySigner(cert, signer)) return result;
    if (const int result = nameAlgorithms(cert, signer)) return result;
    if (m_pSignedAttrs.count() > 0) signer.setSignedAttres(m_pSignedAttrs);
    signer.m_signature.setValue(signature);
    if (m_pUnsignedAttrs.count() > 0 && !m_reopened) signer.setUnsignedAttrs(m_pUnsignedAttrs);

    RSignerInfos& signers = m_pSignedData.m_signerInfos;
    return signers.add(signer) != 0 ? fail(23, "pSignerInfos", signers) : 0;
}

// The version follows the identifier: 1 for issuer and serial number, 3 for a key identifier (RFC
// 5652, 5.3). One signer of version 3 is enough to affect the version of the whole message, hence
// m_needsVersion3.
int PSignedData::identifySigner(RTBSCertificate& cert, RSignerInfo& signer) {
    if (m_nSignerIdMethod == kByIssuerAndSerial) {
        signer.setVersion(1);
        signer.m_sid.m_issuerAndSerialNumber = issuerAndSerialOf(cert);
        signer.m_sid.m_ucBitMask = RSignerIdentifier::kIssuerAndSerialNumber;
        return 0;
    }
    const ByteString identifier = keyIdentifierOf(cert);
    if (identifier.empty()) return fail(2, "pSubjectPublicKeyInfo", cert.m_subjectPublicKeyInfo);
    signer.setVersion(3);
    signer.m_sid.setSubjectKeyIdentifier(identifier);
    m_needsVersion3 = true;
    return 0;
}

int PSignedData::nameAlgorithms(RTBSCertificate& cert, RSignerInfo& signer) {
    PAlgorithmUtil algorithms;
    ByteString digestOid;
    if (algorithms.code2oid(m_nHashAlg, digestOid) != 0) return fail(12, "signerInfo", algorithms);
    if (makeSignedDataDigestAlgID(algorithms, digestOid, signer.m_digestAlgorithm) != 0) {
        return fail(13, "signerInfo", algorithms);
    }

    RAlgorithmIdentifier& keyAlgorithm = cert.m_subjectPublicKeyInfo.m_algorithm;
    const ByteView keyOid = signingKeyOid(keyAlgorithm.getAlgorithm(), hasOption(kPss));
    // An error in reading the key's algorithm shows in status(), so it is tested before keyOid is
    // used to choose a signature algorithm.
    if (keyAlgorithm.status() != 0) return fail(16, "pAlgId", keyAlgorithm);
    // PKCS#7 has a digestEncryptionAlgorithm where CMS has a signatureAlgorithm, so the same field
    // is filled by a different function.
    if (hasOption(kPkcs7Form)) {
        return algorithms.makeDigestEncAlgID(keyOid, m_nHashAlg, signer.m_signatureAlgorithm) != 0
                   ? fail(17, "algUtil", algorithms)
                   : 0;
    }
    return algorithms.makeSignAlgID(keyOid, m_nHashAlg, signer.m_signatureAlgorithm) != 0
               ? fail(18, "algUtil", algorithms)
               : 0;
}

}  // namespace Halyard
