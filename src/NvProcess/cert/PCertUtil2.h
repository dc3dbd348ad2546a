#pragma once

#include <memory>

#include "NvProcess/cert/CertReaderBase.h"

namespace Halyard {

/// Reads single fields of a certificate, without looking at its extensions unless one is asked for.
///
/// Each getter reads the certificate that it is given, or else the one kept by setCertificate. Status 1 when that is
/// malformed or missing, 2 for a field that cannot be read.
class PCertUtil2 : public CertReaderBase {
public:
    PCertUtil2() : CertReaderBase("PCertUtil2", kNameFailure) {}

    /// 1 for a malformed certificate, which leaves the one before in place.
    int setCertificate(ByteView certDer);

    /// Without a leading 00 or FF, so for display only: it does not tell 00 FF 01 from a negative number.
    const ByteString& getSerialNo(ByteView certDer);
    /// The content octets with their sign, as a message has to carry them.
    const ByteString& getRawSerialNo(ByteView certDer);
    const ByteString& getRawSerialNo();

    const ByteString& getSignatureAlgorithm(ByteView certDer);
    const ByteString& getIssuerDN(ByteView certDer);
    const ByteString& getIssuerDN();
    const ByteString& getSubject(ByteView certDer);
    const ByteString& getSubject();
    const ByteString& getSubjectDN(ByteView certDer);
    const ByteString& getSubjectDN();
    const ByteString& getSubjectPublicKeyInfo(ByteView certDer);
    const ByteString& getSubjectPublicKeyInfo();
    const ByteString& getPublicKeyAlgorithm(ByteView certDer);
    const ByteString& getSubjectPublicKey();

    /// The value of the first extension with this identifier. Status kNotExist when there is none, or it is empty.
    const ByteString& getExtensionValue(ByteView certDer, ByteView oid);
    const ByteString& getExtensionValue(ByteView oid);

    /// Seconds since 1970. Returns the code, and leaves the status at 0.
    int getValidityNotAfter_value(ByteView certDer, i64& notAfter);
    /// Seconds since 1970. They return the status.
    int getValidityNotBefore_value(i64& notBefore);
    int getValidityNotAfter_value(i64& notAfter);

private:
    static constexpr NameFailure kNameFailure{"UDNSettings::RDN2Str()", "Wrong RDNSequence form."};

    // Each starts the calling getter, and is false after reporting that there is no certificate to read.
    bool enterGiven(ByteView certDer, RCertificate& cert, Site site = {});
    bool enterKept(Site site = {});

    RTBSCertificate& kept() { return m_pCert->m_tbsCertificate; }
    const ByteString& firstExtension(const RExtensions& extensions, ByteView oid);

    std::unique_ptr<RCertificate> m_pCert;
};

}  // namespace Halyard
