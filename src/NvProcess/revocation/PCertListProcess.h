#pragma once

#include <array>
#include <optional>
#include <vector>

#include "ASN1Pkix/name/PreparedName.h"
#include "ASN1Pkix/x509/RCertificate.h"
#include "ASN1Pkix/x509/RCertificateList.h"
#include "ASN1Pkix/x509/extensions/RCRLDistPointsSyntax.h"
#include "ASN1Pkix/x509/extensions/RDistributionPoint.h"
#include "NvProcess/ProcessBase.h"

namespace Halyard {

class RExtension;
class RGeneralName;
class RGeneralNames;
class RIssuingDistributionPoint;

/// The CRLReason of a suspension (RFC 5280, 5.3.1).
inline constexpr int kCertificateHold = 6;

/// Checks one CRL against its issuer and against the certificate in question (RFC 5280, 6.3.3), and then looks serial
/// numbers up in it. Delta CRLs and relative distribution point names are refused. The times are the caller's to judge.
class PCertListProcess : public ProcessBase {
public:
    /// An entry of the list. What it lacks is 0 or empty.
    struct Entry {
        ByteString serialNumber;
        i64 revocationDate = 0;  ///< as written, before 1970 as after
        int reasonCode = 0;
        ByteString holdInstructionCode;
        i64 invalidityDate = 0;
        ByteString certificateIssuer;  ///< as text; not inherited from the entries before
    };

    PCertListProcess() : ProcessBase("PCertListProcess") {}

    /// Once for each object; `crl` must outlive it. A certificate that is not given skips the checks that need it.
    int parseCertList(ByteView crl, std::optional<ByteView> issuerCert, std::optional<ByteView> subjectCert);

    /// Looks for a serial number by its value, given without its sign octet: zero octets that lead it on either side
    /// do not count. On an indirect CRL only the entries of the subject's
    /// issuer count. 1 to 5: a malformed entry; kSomeReasonsOnly: not listed, but the list leaves some reasons to
    /// another, so that the status is not known (RFC 5280, 6.3.3).
    int isRevoked(ByteView serialNumber, bool& revoked, int* index = nullptr);
    int getRevokedCertificate(int index, Entry& entry);

    /// How far checkEntry decodes an entry.
    enum class EntryReading : u8 {
        Usual,  ///< as parseCertList's survey of the entries: no more when that finds nothing to bar the list
        Full,
    };
    /// Whether one entry of revokedCertificates lets the list be used (RFC 5280, 5.3): 0, 51 when it does not decode,
    /// 52 when it carries a critical extension that is not understood. The readings can differ only on the content of
    /// a serial number or a time, which the usual one leaves to isRevoked and getRevokedCertificate.
    int checkEntry(ByteView entry, EntryReading reading);

    static constexpr int kSomeReasonsOnly = 6;

    /// Demands a version, an authority key identifier, a CRL number and reason codes, and decodes every entry in full.
    bool m_bMandatory = false;
    /// The reasons of the distribution point that the list was reached through, before parseCertList: a list speaks
    /// for those that both its point and its issuingDistributionPoint name (RFC 5280, 6.3.3 d).
    ReasonMask m_pointReasons = kEveryReason;
    /// The DER of that distribution point, before parseCertList, where the list was reached through one of the
    /// certificate's: the list answers to its cRLIssuer (RFC 5280, 6.3.3), never to another point's, and its
    /// issuingDistributionPoint may name only the points of that same issuer. Without it, every point is weighed.
    std::optional<ByteString> m_point;

    ByteString m_bsWarning;
    i64 m_tThisUpdate = 0;
    i64 m_tNextUpdate = 0;
    /// The same as a text shows them: the dates as written, before 1970 as after.
    i64 m_printedThisUpdate = 0;
    i64 m_printedNextUpdate = 0;
    ByteString m_bsSignatureAlgorithm;
    ByteString m_bsIssuerDN;

private:
    static constexpr int CRL_EXTENSION_MAX_CNT = 15;
    /// The slots that are looked at again; the others follow them in m_pCrlExtensions.
    enum Slot : int { kKeyIdentifier, kAuthorityCertIssuer, kAuthorityCertSerialNumber, kIssuerAltName, kCrlNumber };

    struct Subject {
        RCertificate cert;
        /// Those that the list may speak for: of m_point's issuer, or every one of the certificate's.
        std::vector<ByteString> distributionPoints;
        bool namesCrlIssuer = false;
        bool isCa = false;
    };
    /// A GeneralName of a distribution point, decoded once and, a directoryName, prepared once: each is compared with
    /// every name of the other side.
    struct PointName {
        u8 kind = 0;
        ByteString value;  ///< of any kind but a directoryName
        PreparedName directoryName;
    };
    struct Issuer {
        RCertificate cert;
        ByteString keyIdentifier;
        ByteString subjectAltName;
    };

    // PCertListProcess.cpp
    int checkVersion();
    int readSubject(ByteView der);
    int checkCrlIssuerNames(ByteView point);
    /// The cRLIssuer of a DistributionPoint, each GeneralName's DER in turn; none where it names none. False when
    /// the point does not decode.
    static bool crlIssuerOf(ByteView point, std::optional<ByteString>& issuer);
    int checkIssuer(ByteView der);
    int checkSignature();
    int readIssuerExtension(RExtension& extension);
    int requireProfile();

    // PCertListProcess_Extensions.cpp
    int checkExtensions();
    int checkExtension(ByteView id, const RExtension& extension);
    int setExtension(int slot, ByteView value);
    int checkAuthorityKeyIdentifier(ByteView extnValue);
    int checkAuthorityCertIssuer(RGeneralNames& names);
    int checkIssuingDistributionPoint(ByteView extnValue);
    int matchDistributionPoint(const RIssuingDistributionPoint& scope);
    int existMatchName(const RGeneralNames& ofCrl, const RGeneralNames& ofCert, bool& isMatch);
    int readPointName(ByteView der, bool isOfCrl, PointName& name);
    static bool isSameName(const PointName& ofCrl, const PointName& ofCert);
    int refuseAsDirect(Site site = {});

    // PCertListProcess_Entries.cpp
    int checkEntryExtensions();
    static bool mayBeSubjectIssuer(const RRDNSequence& name, const PreparedName& subjectIssuer);
    int followCertificateIssuer(const RExtensions& extensions, const PreparedName& subjectIssuer,
                                bool& isOfSubjectIssuer);
    int readEntryExtension(RExtension& extension, Entry& entry);
    int readCertificateIssuer(ByteView extnValue, ByteString& dnText);

    RTBSCertList& tbs() { return m_certList.m_tbsCertList; }
    static void trace(const char* text, Site site = {});
    static bool traceVerdict(bool passed, Site site = {});

    RCertificateList m_certList;
    std::optional<Subject> m_subject;
    std::optional<Issuer> m_issuer;
    bool m_isIndirect = false;
    ReasonMask m_coveredReasons = kEveryReason;
    int m_nIndex = 0;  ///< how many values were recorded, those that replaced another included
    std::array<std::optional<ByteString>, CRL_EXTENSION_MAX_CNT> m_pCrlExtensions;
};

}  // namespace Halyard
