/*
 * Makes numbered pairs of certificates: a leaf that names an address for its issuer's certificate,
 * and that issuer. Both are built afresh from the number on each call, so they fit together only
 * through the shared name, the shared key of TestPki's CA and the number at the end of the
 * address. certificate() fills in the basic fields, addExtension() adds to them, and signedDer()
 * comes last because the signature covers all of it.
 */
#include "support/peers/UnknownIssuers.h"

#include <openssl/x509v3.h>

#include "support/TestPki.h"
#include "support/peers/Libcrypto.h"

namespace Halyard::test {
namespace {

using Certificate = Owned<X509, X509_free>;

/// A version 3 certificate of `subject`, with the key of TestPki's CA, signed by that key under `issuer`.
Certificate certificate(const std::string& subject, const std::string& issuer, long serial) {
    // The key serves as the public key here; the signature itself is added by signedDer(), once
    // the extensions are in place.
    const auto key = libcryptoPrivateKey(TestPki::ca().key);
    auto cert = own<X509_free>(X509_new());
    // The setters below copy the name, so the temporary one may be freed at the end of each
    // statement.
    const auto name = [](const std::string& commonName) {
        auto made = own<X509_NAME_free>(X509_NAME_new());
        requireLibcrypto(X509_NAME_add_entry_by_txt(made.get(), "CN", MBSTRING_UTF8,
                                                    reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                                                    0) == 1);
        return made;
    };
    requireLibcrypto(X509_set_version(cert.get(), X509_VERSION_3) == 1);
    requireLibcrypto(ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial) == 1);
    requireLibcrypto(X509_set_subject_name(cert.get(), name(subject).get()) == 1);
    requireLibcrypto(X509_set_issuer_name(cert.get(), name(issuer).get()) == 1);
    // Offsets in seconds from now: valid since a day ago, so a clock that is a little behind still
    // accepts it, and for 365 days to come.
    requireLibcrypto(X509_gmtime_adj(X509_getm_notBefore(cert.get()), -86400) != nullptr);
    requireLibcrypto(X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400L * 365) != nullptr);
    requireLibcrypto(X509_set_pubkey(cert.get(), key.get()) == 1);
    return cert;
}

// `value` is in the syntax of OpenSSL's configuration files. The context supplies what it refers
// to: "hash" is computed from the public key of `cert`, and "keyid" is taken from `issuer`, so
// both have to be filled in before.
void addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    const auto extension = own<X509_EXTENSION_free>(X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str()));
    requireLibcrypto(X509_add_ext(cert, extension.get(), -1) == 1);
}

ByteString signedDer(X509* cert) {
    // X509_sign() returns the length of the signature, not 1, when it succeeds.
    requireLibcrypto(X509_sign(cert, libcryptoPrivateKey(TestPki::ca().key).get(), EVP_sha256()) > 0);
    return toDer<i2d_X509>(cert);
}

std::string issuerName(int n) {
    return "Issuer " + std::to_string(n);
}

}  // namespace

ByteString UnknownIssuers::leaf(int n) const {
    // This issuer is not signed or returned. It exists so that the leaf can copy its key
    // identifier, which equals that of issuer(n) because the key is the same.
    const Certificate issuer = certificate(issuerName(n), issuerName(n), 1);
    addExtension(issuer.get(), issuer.get(), NID_subject_key_identifier, "hash");
    Certificate cert = certificate("Leaf " + std::to_string(n), issuerName(n), 2);
    // "always" makes this fail when the issuer has no subject key identifier, so the line that
    // adds one has to come first.
    addExtension(cert.get(), issuer.get(), NID_authority_key_identifier, "keyid:always");
    addExtension(cert.get(), issuer.get(), NID_key_usage, "critical,digitalSignature,nonRepudiation");
    // leaf(3) gets the address m_url followed by "3". A comma in m_url would end the entry, since
    // this syntax separates entries by commas.
    addExtension(cert.get(), issuer.get(), NID_info_access, "caIssuers;URI:" + m_url + std::to_string(n));
    return signedDer(cert.get());
}

// Self-signed under a name of its own. As all numbers share one key, their key identifiers are
// equal and only the names tell the issuers apart.
ByteString UnknownIssuers::issuer(int n) const {
    Certificate cert = certificate(issuerName(n), issuerName(n), 1);
    addExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash");
    // An OCTET STRING of zeros under an identifier of nobody's.
    const ByteString padding = ByteString::zeros(m_size);
    const auto value = own<ASN1_OCTET_STRING_free>(ASN1_OCTET_STRING_new());
    requireLibcrypto(ASN1_OCTET_STRING_set(value.get(), padding.data(), static_cast<int>(padding.size())) == 1);
    // An extension's value is itself an OCTET STRING around DER, so the zeros are wrapped twice:
    // for an m_size of 1000, `inner` has 1004 bytes, four of them the header. Setting a value
    // copies the bytes, so `value` can be used again.
    const ByteString inner = toDer<i2d_ASN1_OCTET_STRING>(value.get());
    requireLibcrypto(ASN1_OCTET_STRING_set(value.get(), inner.data(), static_cast<int>(inner.size())) == 1);
    const auto type = own<ASN1_OBJECT_free>(OBJ_txt2obj("1.3.6.1.4.1.32473.9", 1));
    // The 0 marks the extension as not critical; a verifier has to reject a critical one that it
    // does not know.
    const auto extension = own<X509_EXTENSION_free>(X509_EXTENSION_create_by_OBJ(nullptr, type.get(), 0, value.get()));
    requireLibcrypto(X509_add_ext(cert.get(), extension.get(), -1) == 1);
    return signedDer(cert.get());
}

}  // namespace Halyard::test
