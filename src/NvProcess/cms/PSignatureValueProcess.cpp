/*
 * Verifies a signed list against a given signer certificate and then serves the list's entries one
 * at a time. The decoded list is held in an optional that is set only while a check runs or after
 * one has succeeded, so the two getters take its presence as proof of verification.
 * processSignatureValue therefore has to succeed before either getter is of use.
 */
#include "NvProcess/cms/PSignatureValueProcess.h"

#include "ASN1Pkix/ctl/RSignatureToken.h"
#include "ASN1Pkix/name/UDNSettings.h"
#include "ASN1Pkix/x509/RCertificate.h"
#include "NvProcess/cert/PAlgorithmUtil.h"
#include "NvProcess/keys/PPublicKey.h"

namespace Halyard {

int PSignatureValueProcess::processSignatureValue(ByteView signatureValue, ByteView signerCert) {
    enter();
    // The list is decoded in place, inside the optional, and dropped again on failure. An earlier
    // list is replaced even when the new one is refused.
    const int result = check(m_pSignatureValue.emplace(), signatureValue, signerCert);
    if (result != 0) m_pSignatureValue.reset();
    return result;
}

int PSignatureValueProcess::check(RSignatureValue& list, ByteView signatureValue, ByteView signerCert) {
    constexpr char kOtherSigner[] = "This certificate is not signer certificate.";
    if (list.fromASN1Object(signatureValue) != 0) return fail(2, "m_pSignatureValue", list);
    RCertificate cert;
    if (cert.fromASN1Object(signerCert, Copy::No) != 0) return fail(3, "cert", cert);

    RIssuerAndSerialNumber& signer = list.m_signerAndSerialNumber;
    const RTBSCertificate& tbs = cert.m_tbsCertificate;
    // The list must name the certificate by both issuer and serial number before the signature is
    // tried. Either mismatch gives the same text, so only the codes 4 and 7 tell them apart.
    if (UDNSettings::CompareByRDN(signer.m_issuer, tbs.m_issuer) != 0)
        return fail(4, "UDNSettings::CompareByRDN", kOtherSigner);
    if (signer.m_serialNumber.getMagnitude() != tbs.m_serialNumber.getMagnitude())
        return fail(7, "SerialNumber", kOtherSigner);

    PAlgorithmUtil algorithms;
    SignatureScheme scheme;
    if (algorithms.getSignatureScheme(list.m_signatureAlgorithm, scheme) != 0) return fail(10, "algUtil", algorithms);
    PPublicKey key;
    if (key.verifySignatureWithCert(signerCert, list.m_toBeSigned.toASN1Object(), list.m_signature.getValue(),
                                    scheme) != 0) {
        return fail(11, "algUtil", key);
    }
    return 0;
}

int PSignatureValueProcess::getSignatureTokenCount() {
    enter();
    // The count has no room for an error code: 0 comes back both for an empty list and for an
    // unprocessed one, and only the recorded failure tells which.
    if (!m_pSignatureValue) failUnprocessed();
    return m_pSignatureValue ? m_pSignatureValue->m_toBeSigned.count() : 0;
}

int PSignatureValueProcess::getSignatureToken(int index, Token& token) {
    enter();
    if (!m_pSignatureValue) return failUnprocessed();
    // The index is not tested here; a bad one has to show in the list's status, which is why that
    // is read straight after the call.
    const ByteView der = m_pSignatureValue->getSignatureToken(index);
    if (m_pSignatureValue->status() != 0) return fail(2, "m_pSignatureValue", *m_pSignatureValue);
    RSignatureToken record;
    if (record.fromASN1Object(der, Copy::No) != 0) return fail(3, "signatureToken", record);

    const ByteString& hashOid = record.m_hashID.getAlgorithm();
    if (record.m_hashID.status() != 0) return fail(5, "pHashAlgId", record.m_hashID);
    PAlgorithmUtil algorithms;
    // The name and the hash value are filled in only after this succeeds, so after a failure they
    // still hold what the caller passed in.
    if (algorithms.oid2code(hashOid, token.hashAlg) != 0) return fail(6, "algUtil", algorithms);
    token.driverName = record.m_driverName.getValue();
    token.hashValue = record.m_hashValue.getValue();
    return 0;
}

int PSignatureValueProcess::failUnprocessed(Site site) {
    return fail(1, "m_pSignatureValue", "Process signatureValue first.", site);
}

}  // namespace Halyard
