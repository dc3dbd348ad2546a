/*
 * Makes trust lists for the tests by writing the DER by hand and having the openssl command sign
 * it as CMS. TrustListOrder describes a good list by default, and a test overrides the fields that
 * it wants different before issueTrustList turns the order into bytes.
 */
#pragma once

#include "support/Der.h"
#include "support/TestPki.h"
#include "support/peers/Issuer.h"
#include "support/peers/OpenSsl.h"

namespace Halyard::test {

/// A root that no handle trusts by itself.
inline const Identity& foreignRoot() {
    // Issued at the first call and shared afterwards, so comparisons within one run see the same
    // certificate. It reuses alice's key.
    static const Identity root = issueCertificate({.subject = "/C=KR/CN=Foreign Root",
                                                   .issuer = std::nullopt,
                                                   .key = TestPki::alice().key,
                                                   .extensions = caExtensions()});
    return root;
}

/// A list that holds through 2021 and names one certificate.
struct TrustListOrder {
    ByteString subject = foreignRoot().certificate;
    Identity signer = TestPki::root();
    // Picks the hash that openssl computes, while digestOid is what the list claims. Neither is
    // derived from the other: a good list needs both changed together.
    std::string digest = "sha1";
    std::string digestOid = "1.3.14.3.2.26";
    std::string usage = "1.2.410.200004.8.1.1.1";
    u64 version = 1;
    u64 sequence = 7;
    std::string thisUpdate = "210101000000Z";  ///< UTCTime
    std::string nextUpdate = "220101000000Z";
    // Goes into the openssl command as it stands; a replacement that leaves out -econtent_type
    // changes the type of the signed content.
    std::string options = "-econtent_type 1.3.6.1.4.1.311.10.1";
    /// A certificate that the message carries besides the signer's, unsigned.
    ByteString carried = {};
    /// The list's Extensions, a SEQUENCE, after its trusted subjects; none when empty.
    ByteString extensions = {};
};

inline ByteString issueTrustList(const TrustListOrder& order) {
    const OpenSsl openssl;
    openssl.put("subject", order.subject);
    const ByteString hash = openssl.bytes("dgst -binary -" + order.digest + " subject");
    // The subject's hash comes second, behind the entry "another", so a reader that stops at the
    // first entry misses it. Empty extensions add no bytes.
    openssl.put("list", tlv(0x30, {derInteger(order.version), tlv(0x30, {derOid("1.2.3"), derOid(order.usage)}),
                                   derInteger(order.sequence), tlv(0x17, {order.thisUpdate}),
                                   tlv(0x17, {order.nextUpdate}), tlv(0x30, {derOid(order.digestOid)}),
                                   tlv(0x30, {tlv(0x30, {tlv(0x04, {"another"})}), tlv(0x30, {tlv(0x04, {hash})})}),
                                   order.extensions}));
    openssl.putIdentity("signer", order.signer);
    std::string carrying;
    if (!order.carried.empty()) {
        openssl.put("carried.der", order.carried);
        openssl.put("carried.pem", openssl.bytes("x509 -inform DER -in carried.der"));
        carrying = " -certfile carried.pem";
    }
    // -nodetach puts the list inside the message, and -binary keeps openssl from translating line
    // endings in the DER.
    return openssl.bytes("cms -sign -nodetach -binary -in list -signer signer.pem -inkey signer.key -outform DER " +
                         order.options + carrying);
}

}  // namespace Halyard::test
