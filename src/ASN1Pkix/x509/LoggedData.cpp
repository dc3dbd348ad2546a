/*
 * Decides whether a log line shows bytes or just their length, by trying to decode them as a
 * certificate, a CRL or a list of certificates. logData asks isKnownPublic, which stops at the
 * first trial that succeeds.
 */
#include "ASN1Pkix/x509/LoggedData.h"

#include "ASN1/ASN1Object.h"
#include "ASN1Pkix/x509/RCertificate.h"
#include "ASN1Pkix/x509/RCertificateList.h"

namespace Halyard {
namespace {

constexpr u8 kSequence = 0x30;

bool isCertificate(ByteView der) {
    RCertificate cert;
    return cert.fromWholeASN1Object(der, Copy::No) == 0;
}

// SEQUENCE OF Certificate (RFC 4210, 5.3.4), every element whole and nothing between them.
bool isCertificates(ByteView der) {
    if (der.empty() || der[0] != kSequence || !ASN1Object::isOneElement(der)) return false;
    ByteView rest = ASN1Object::contentOf(der);
    // Without this test an empty SEQUENCE, 30 00, would skip the loop and count as public.
    if (rest.empty()) return false;
    while (!rest.empty()) {
        const ByteView element = ASN1Object::firstElement(rest);
        // An empty element must end the loop: a step of 0 would never shorten rest.
        if (element.empty() || !isCertificate(element)) return false;
        rest = rest.from(element.size());
    }
    return true;
}

}  // namespace

bool isKnownPublic(ByteView der) {
    if (der.empty() || der[0] != kSequence) return false;
    RCertificateList crl;
    return isCertificate(der) || crl.fromWholeASN1Object(der, Copy::No) == 0 || isCertificates(der);
}

void logData(const LogLine& line, std::string_view label, ByteView bytes) {
    if (!line) return;
    if (isKnownPublic(bytes)) {
        line.dumpPublic(label, bytes);
    } else {
        line.length(label, bytes.size());
    }
}

}  // namespace Halyard
