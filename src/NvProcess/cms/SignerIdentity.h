#pragma once

#include "Util/ErrorTrace.h"

// How a message names the holder of a certificate, be it a signer or a recipient.

namespace Halyard {

class RIssuerAndSerialNumber;
class RTBSCertificate;

/// Fills in the certificate's issuer, and its serial number with the sign.
void nameByIssuerAndSerial(const RTBSCertificate& cert, RIssuerAndSerialNumber& name);

/// Whether `name` is the certificate's. Serial numbers compare without a leading 00 or FF, as some senders write them.
bool isNamedBy(const RTBSCertificate& cert, const RIssuerAndSerialNumber& name);

/// Finds the key identifier of a certificate: that of its extension, or else the SHA-1 of its key (RFC 5280, 4.2.1.2).
class KeyIdentifier {
public:
    explicit KeyIdentifier(RTBSCertificate& cert);

    ByteString value;
    /// When the certificate is malformed: a code from 2 to 5, what failed, and why.
    int failure = 0;
    const char* what = "";
    ByteString cause;

private:
    void readExtension(const RTBSCertificate& cert);
    void fail(int code, const char* failed, const ErrorTrace& record);
};

}  // namespace Halyard
