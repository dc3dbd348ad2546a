/*
 * Builds and compares the two names by which a signer's certificate is picked out: issuer with
 * serial number, and subject key identifier. KeyIdentifier takes the identifier from the
 * certificate's extension and falls back on SHA-1 over the public key. Its constructor reports
 * errors through its fields, so `failure` has to be looked at before `value` is used.
 */
#include "NvProcess/cms/SignerIdentity.h"

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/name/RIssuerAndSerialNumber.h"
#include "ASN1Pkix/name/UDNSettings.h"
#include "ASN1Pkix/x509/RExtension.h"
#include "ASN1Pkix/x509/RTBSCertificate.h"
#include "NvCrypto/AlgorithmCodes.h"
#include "NvCrypto/NvHash.h"

namespace Halyard {

void nameByIssuerAndSerial(const RTBSCertificate& cert, RIssuerAndSerialNumber& name) {
    name.m_issuer = cert.m_issuer;
    name.m_ucBitMask = RIssuerAndSerialNumber::kHasIssuer;
    name.m_serialNumber.setValue(cert.m_serialNumber.getValue());
}

bool isNamedBy(const RTBSCertificate& cert, const RIssuerAndSerialNumber& name) {
    return name.m_serialNumber.getMagnitude() == cert.m_serialNumber.getMagnitude() &&
           UDNSettings::CompareByRDN(name.m_issuer, cert.m_issuer) == 0;
}

KeyIdentifier::KeyIdentifier(RTBSCertificate& cert) {
    if (cert.has(RTBSCertificate::kHasExtensions)) readExtension(cert);
    if (failure != 0 || !value.empty()) return;

    const ByteView key = cert.m_subjectPublicKeyInfo.getSubjectPublicKey();
    if (cert.m_subjectPublicKeyInfo.status() != 0) {
        fail(5, "pPubKeyInfo", cert.m_subjectPublicKeyInfo);
    } else {
        NvHash().DigestData(alg::kSha1, key, value);
    }
}

void KeyIdentifier::readExtension(const RTBSCertificate& cert) {
    for (const ByteView der : cert.m_extensions) {
        RExtension extension;
        if (extension.fromASN1Object(der, Copy::No) != 0) return fail(2, "extension", extension);
        const bool found = extension.getExtensionID() == oid::kSubjectKeyIdentifier;
        // Tested before `found` is used, since an unreadable ID would otherwise pass for some
        // other extension and be skipped.
        if (extension.status() != 0) return fail(3, "extension", extension);
        if (!found) continue;
        // An empty extension is not a failure: `value` stays empty, and the constructor goes on to
        // hash the key.
        if (extension.m_extnValue.getValue().empty()) return;

        ASN1OctetString identifier;
        if (identifier.fromASN1Object(extension.m_extnValue.getValue(), Copy::No) != 0)
            return fail(4, "asnObj", identifier);
        value = identifier.getValue();
        return;
    }
}

void KeyIdentifier::fail(int code, const char* failed, const ErrorTrace& record) {
    failure = code;
    what = failed;
    cause = record.errorText();
}

}  // namespace Halyard
