#pragma once

#include <string>

#include "ASN1Pkix/name/PreparedName.h"
#include "ASN1Pkix/name/RIssuerAndSerialNumber.h"
#include "ASN1Pkix/x509/RTBSCertificate.h"

// The two ways in which a message names the certificate of a signer or recipient (RFC 5652, 5.3 and 6.2.1).

namespace Halyard {

/// The serial number keeps its octets, so a negative one stays negative.
RIssuerAndSerialNumber issuerAndSerialOf(const RTBSCertificate& cert);

/// Whether the issuers are the same octets, or match by UDNSettings::CompareByRDN.
bool sameIssuer(const RIssuerAndSerialNumber& id, const RTBSCertificate& cert, const PreparedName& certIssuer);
/// The cheap half of that.
bool identicalIssuer(const RIssuerAndSerialNumber& id, const RTBSCertificate& cert);
/// A key equal for two serials and issuers exactly when sameSerial and sameIssuer hold for them: for an index.
std::string issuerAndSerialKey(ByteView serialMagnitude, const PreparedName& issuer);
/// A sign octet does not count, since some senders add or drop one.
bool sameSerial(const RIssuerAndSerialNumber& id, const RTBSCertificate& cert);

/// The SHA-1 of the subjectPublicKey (RFC 5280, 4.2.1.2). Empty when that is malformed, which `key` then tells.
ByteString publicKeyDigestOf(RSubjectPublicKeyInfo& key);
/// The subjectKeyIdentifier extension or, where there is no usable one, the digest above.
ByteString keyIdentifierOf(RTBSCertificate& cert);

}  // namespace Halyard
