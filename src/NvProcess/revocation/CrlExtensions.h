#pragma once

#include <algorithm>
#include <iterator>

#include "ASN1Pkix/Oids.h"
#include "Platform/ByteView.h"

namespace Halyard {

/// Where an extension of a CRL stands.
enum class CrlPart { List, Entry };

/// An extension that the processing of a CRL acts on, and what it does with it.
struct CrlExtensionUse {
    const char* oid;
    CrlPart part;
    const char* use;
};

/// Every CRL extension and CRL entry extension that is acted on (RFC 5280, 5.2 and 5.3). Any other, marked critical,
/// refuses the whole list before any entry is read: a CRL with a critical extension that the application cannot
/// process must not be used (RFC 5280, 5.2), for it may not cover the certificate at all (a scope, a delta, a
/// referral). One not marked critical is passed over. docs/security.md lists the same.
inline constexpr CrlExtensionUse kCrlExtensionsActedOn[] = {
    {oid::kAuthorityKeyIdentifier, CrlPart::List, "matched with the issuer's subjectKeyIdentifier, name and serial"},
    {oid::kIssuerAltName, CrlPart::List, "matched with the issuer's subjectAltName"},
    {oid::kCrlNumber, CrlPart::List, "required by the profile"},
    {oid::kDeltaCrlIndicator, CrlPart::List, "refuses the list, critical or not: no delta CRL is read"},
    {oid::kIssuingDistributionPoint, CrlPart::List, "the scope: the point, the reasons, the kind of certificate"},
    {oid::kReasonCode, CrlPart::Entry, "the reason reported, and certificateHold as on hold"},
    {oid::kCertificateIssuer, CrlPart::Entry, "the issuer of the entries that follow in an indirect CRL"},
};

inline bool isActedOn(ByteView id, CrlPart part) {
    return std::any_of(std::begin(kCrlExtensionsActedOn), std::end(kCrlExtensionsActedOn),
                       [&](const CrlExtensionUse& row) { return row.part == part && id == row.oid; });
}

}  // namespace Halyard
