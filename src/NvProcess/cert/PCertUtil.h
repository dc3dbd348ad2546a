#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "ASN1Pkix/x509/extensions/RCertificatePolicies.h"
#include "NvProcess/cert/CertReaderBase.h"
#include "NvProcess/cert/KeyUsage.h"

namespace Halyard {

/// Decodes a certificate once, and answers for its fields and extensions.
///
/// A ByteView that a getter returns points into the certificate, and holds until the next parse, even when the reader
/// is moved. A ByteString holds until the next call. Without a certificate the field getters give status 1.
class PCertUtil : public CertReaderBase {
public:
    struct Extension {
        ByteString oid;  ///< empty when malformed
        bool critical;
        ByteString value;  ///< the DER of the extension's own syntax
    };

    PCertUtil() : CertReaderBase("PCertUtil", kDnStringFailure) {}

    /// Copies and decodes a certificate, in place of the one before. 3 when it is malformed, 8 when an extension is.
    int parseCertificate(ByteView certDer);

    // Direct access, which needs a successful parse and cannot fail.

    RCertificate& record() { return *m_pCert; }
    const RCertificate& record() const { return *m_pCert; }
    RTBSCertificate& tbs() { return m_pCert->m_tbsCertificate; }
    const RTBSCertificate& tbs() const { return m_pCert->m_tbsCertificate; }
    /// What was given to parseCertificate.
    ByteView der() const { return m_certData; }
    /// The TBSCertificate as it was received, which is what the signature covers.
    ByteView tbsDer() const;
    /// 1 for v1, 3 for v3.
    int version() const;
    /// The content octets, sign included.
    ByteView serial() const { return tbs().m_serialNumber.getValue(); }
    const RRDNSequence& issuer() const { return tbs().m_issuer; }
    const RRDNSequence& subject() const { return tbs().m_subject; }
    i64 notBefore() const { return tbs().m_validity.m_notBefore.m_time; }
    i64 notAfter() const { return tbs().m_validity.m_notAfter.m_time; }
    /// The same as a text shows them: the dates as written, before 1970 and after 2038 too.
    i64 printedNotBefore() const { return tbs().m_validity.m_notBefore.printedTime(); }
    i64 printedNotAfter() const { return tbs().m_validity.m_notAfter.printedTime(); }
    /// All of them, known or not, in the certificate's order.
    const std::vector<Extension>& extensions() const { return m_extensions; }
    /// The last extension with this identifier, or null.
    const Extension* findExtension(ByteView oid) const;

    // The fields. Status 2 for one that cannot be read.

    /// The identifier of the outer signatureAlgorithm.
    const ByteString& getCertSignatureAlgorithmValue(ByteString& displayName);
    ByteView getCertSignatureValue();
    /// Unless `raw`, without the 00 that keeps a number positive. A serial that goes into a message has to be raw.
    ByteView getSerialNumber(bool raw);
    const ByteString& getIssuer();
    const ByteString& getSubject();
    const ByteString& getIssuerDN();
    const ByteString& getSubjectDN();
    const ByteString& getSubjectPublicKeyInfo();
    /// The display name of the key's algorithm. Either output may be null.
    const ByteString& getSubjectPublicKeyAlgorithm(ByteString* oid, ByteString* parameters);
    /// In spite of the name, the key itself: for RSA an RSAPublicKey.
    ByteView getSubjectPublicKeyAlgorithm();

    // The DER of an extension's own syntax. Status kNotExist when the certificate lacks it.

    ByteView getAuthorityKeyIdentifier();
    ByteView getCertPolicy();
    ByteView getploicyMapping();
    ByteView getSubjectAltNames();
    ByteView getIssuerAltNames();
    ByteView getBasicConstraints();
    ByteView getNameConstraints();
    ByteView getploicyConstraints();
    ByteView getExtendedKeyUsage();
    ByteView getCRLDistributionPoints();
    ByteView getAuthorityInformationAccess();
    ByteView getFreshestCRL();
    ByteView getSubjectInfoAccess();
    /// With `skipCerts` the number is decoded as well; status 2 when it is malformed.
    ByteView getInhibitAnyPolicy(int* skipCerts = nullptr);

    // The contents of an extension. Status kNotExist when the certificate lacks it, 2 or more when it is malformed.

    const ByteString& get_SubjectKeyIdentifier_value();
    /// The flag octets: see KeyUsage.h.
    const ByteString& get_KeyUsage_value(unsigned* leftoverBits = nullptr);
    /// The keyUsage as every decision reads it: absent (status kNotExist), or present with its flags, an empty one
    /// too; none when it is malformed.
    std::optional<KeyUsage> getKeyUsage();
    const ByteString& getPolicyIdentifier(int index);

    // These return that code, and leave the status at 0.

    int getcertPolicyCNT(int& count);
    /// True for DER's TRUE alone.
    int getBasicConstraints_cA(bool& isCa);
    /// Also kNotExist when the extension sets no limit.
    int getBasicConstraints_pathLenConstraint(int& pathLength);

private:
    /// An extension that has a getter, and how its absence is reported.
    struct Slot;

    // Each starts the calling getter, and is false after reporting what it lacks.
    bool enterCert(Site site = {});
    bool enterTbs(Site site = {});

    /// Starts the calling getter and looks up its extension.
    ByteView extensionValue(const Slot& slot, Site site = {});
    /// The same, and decodes the value. Returns the code and leaves the status at 0.
    int decodeExtension(const Slot& slot, ASN1Value& syntax, const char* what, Site site = {});
    /// The same into m_pPolicies, once: a caller walks that list by index.
    int decodePolicies(Site site = {});
    /// Ends a getter with a failure whose frame is written.
    const ByteString& noResult(int code);

    ByteString m_certData;
    std::unique_ptr<RCertificate> m_pCert;  ///< views m_certData; null unless it decoded
    std::vector<Extension> m_extensions;
    std::unique_ptr<RCertificatePolicies> m_pPolicies;  ///< views m_extensions
};

}  // namespace Halyard
