#pragma once

#include <vector>

#include "ASN1Pkix/x509/extensions/RDistributionPoint.h"
#include "NvProcess/ProcessBase.h"

namespace Halyard {

class DisplayText;
class RGeneralNames;

/// Reads cRLDistributionPoints and freshestCRL (RFC 5280, 4.2.1.13 and 4.2.1.15).
class PCRLDistPointsUtil : public ProcessBase {
public:
    static constexpr size_t kMaxLocations = 3;

    PCRLDistPointsUtil() : ProcessBase("PCRLDistPointsUtil") {}

    /// Gives the display text, and keeps the locations, each with what its own point says of it: its reasons and its
    /// CRL issuer (RFC 5280, 6.3.3). 1 for a malformed extension; 3 for a malformed point, or one whose cRLIssuer
    /// leaves the issuer's directory name unknown.
    int parseCRLDistributionPoint(ByteView extnValue, ByteString& text);

    /// For each of m_bsURL, the last directory name in the cRLIssuer of its point, as text; empty where its point
    /// names none, and the certificate's issuer issues its CRLs.
    const std::vector<ByteString>& crlIssuers() const { return m_crlIssuers; }
    /// The same as the DER of the Name.
    const std::vector<ByteString>& crlIssuerNames() const { return m_crlIssuerNames; }
    /// For each of m_bsURL, the DER of its DistributionPoint.
    const std::vector<ByteString>& points() const { return m_points; }
    /// For each of m_bsURL, the DER of the Name where it is a directory name; else empty.
    const std::vector<ByteString>& directoryNames() const { return m_directoryNames; }
    /// For each of m_bsURL, what to connect to: a URI as written, NULs included, where m_bsURL shows them as '?'.
    const std::vector<ByteString>& addresses() const { return m_addresses; }
    /// For each of m_bsURL, the reasons that a list from there speaks for: those its point names, or every one.
    const std::vector<ReasonMask>& reasons() const { return m_reasons; }

    /// The first kMaxLocations full names, as GeneralNameText values: a URI as written, a directory name as text.
    std::vector<ByteString> m_bsURL;

private:
    int makeDistributionPointMessage(int number, ByteView der, DisplayText& text);
    int addFullName(const RGeneralNames& names, DisplayText& text);
    int addReasons(RDistributionPoint& point, DisplayText& text);
    int addCrlIssuer(const RGeneralNames& names, DisplayText& text);

    ByteString m_bsCRLIssuer;    ///< of the point being read
    ByteString m_crlIssuerName;  ///< of the point being read
    std::vector<ByteString> m_crlIssuers;
    std::vector<ByteString> m_crlIssuerNames;
    std::vector<ByteString> m_points;
    std::vector<ByteString> m_directoryNames;
    std::vector<ByteString> m_addresses;
    std::vector<ReasonMask> m_reasons;
    ReasonMask m_pointReasons = kEveryReason;  ///< of the point being read
    bool m_hasCrlIssuer = false;               ///< the name may be an empty one
};

}  // namespace Halyard
