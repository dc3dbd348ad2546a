/*
 * Builds and compares the two names a CMS message can give a certificate: issuer with serial
 * number, or key identifier. For issuers, equal octets are tried first and prepared names only
 * after that; issuerAndSerialKey puts the same match into a string for lookups.
 */
#include "NvProcess/cms/CertIdentifiers.h"

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/name/UDNSettings.h"
#include "ASN1Pkix/x509/RExtension.h"
#include "NvCrypto/AlgorithmCodes.h"
#include "NvCrypto/NvHash.h"

namespace Halyard {

RIssuerAndSerialNumber issuerAndSerialOf(const RTBSCertificate& cert) {
    RIssuerAndSerialNumber id;
    for (const ByteView rdn : cert.m_issuer) id.m_issuer.addEncoded(rdn);
    id.m_ucBitMask = RIssuerAndSerialNumber::kHasIssuer;
    id.m_serialNumber.setValue(cert.m_serialNumber.getValue());
    return id;
}

// `certIssuer` has to be prepared from this cert's issuer. The caller passes it in so that one
// preparation serves many comparisons; the id's issuer is prepared only when the octets differ.
bool sameIssuer(const RIssuerAndSerialNumber& id, const RTBSCertificate& cert, const PreparedName& certIssuer) {
    return identicalIssuer(id, cert) || PreparedName(id.m_issuer).compare(certIssuer) == 0;
}

bool identicalIssuer(const RIssuerAndSerialNumber& id, const RTBSCertificate& cert) {
    return id.m_issuer.elements().getValue() == cert.m_issuer.elements().getValue();
}

std::string issuerAndSerialKey(ByteView serialMagnitude, const PreparedName& issuer) {
    std::string key;
    // The length in front keeps the border between the parts clear: serial 01 02 with issuer key
    // 03 would otherwise equal serial 01 with issuer key 02 03. It is in the machine's byte order,
    // so the key is for use in memory, not for storing.
    const auto size = static_cast<u32>(serialMagnitude.size());
    key.reserve(sizeof size + serialMagnitude.size() + issuer.key().size());
    key.append(reinterpret_cast<const char*>(&size), sizeof size);
    key.append(serialMagnitude.text());
    key.append(issuer.key());
    return key;
}

bool sameSerial(const RIssuerAndSerialNumber& id, const RTBSCertificate& cert) {
    return id.m_serialNumber.getMagnitude() == cert.getSerialNumber();
}

ByteString publicKeyDigestOf(RSubjectPublicKeyInfo& key) {
    const ByteView bits = key.getSubjectPublicKey();
    ByteString digest;
    if (key.status() == 0) NvHash().DigestData(alg::kSha1, bits, digest);
    return digest;
}

ByteString keyIdentifierOf(RTBSCertificate& cert) {
    for (const ByteView element : cert.m_extensions) {
        RExtension extension;
        // An extension that cannot be decoded is passed over, not reported, so the search can
        // still end at the digest.
        if (extension.fromASN1Object(element, Copy::No) != 0) continue;
        if (extension.getExtensionID() != oid::kSubjectKeyIdentifier) continue;
        ASN1OctetString identifier;
        // The extension's value holds a further OCTET STRING, whose content is the identifier.
        if (identifier.fromASN1Object(extension.m_extnValue.getValue()) != 0) continue;
        if (!identifier.getValue().empty()) return identifier.takeValue();
    }
    return publicKeyDigestOf(cert.m_subjectPublicKeyInfo);
}

}  // namespace Halyard
