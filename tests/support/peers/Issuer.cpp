/*
 * Builds certificates and CRLs with OpenSSL from the orders' plain strings. Both builders work
 * alike: they fill in the names, times and serial numbers, load the extension lines as an OpenSSL
 * configuration, add the extensions in a context that knows the issuer, and sign last. The helpers
 * turn text into OpenSSL objects whose owners free them, and the results leave as DER.
 */
#include "support/peers/Issuer.h"

#include <openssl/conf.h>
#include <openssl/x509v3.h>

#include <sstream>

#include "support/peers/Libcrypto.h"

namespace Halyard::test {
namespace {

constexpr const char* kSection = "extensions";

// The subject key identifier stands first because a self-signed certificate is its own issuer, and
// its authority key identifier is taken from the one already added.
std::string commonExtensions() {
    return std::string("subjectKeyIdentifier = hash\nauthorityKeyIdentifier = keyid:always, issuer:always\n") +
           "certificatePolicies = " + TestPki::kPolicy + '\n';
}

// Splits at each '/', so a value cannot contain one. "/C=KR/O=Larkspur" gives an empty part, which
// is skipped, then "C=KR" and "O=Larkspur". The final -1 and 0 append each part as an RDN of its
// own, in the order written.
auto makeName(const std::string& text) {
    auto name = own<X509_NAME_free>(X509_NAME_new());
    std::istringstream parts(text);
    for (std::string part; std::getline(parts, part, '/');) {
        if (part.empty()) continue;
        const size_t equals = part.find('=');
        const ByteView value = ByteView(part).from(equals + 1);
        requireLibcrypto(X509_NAME_add_entry_by_txt(name.get(), part.substr(0, equals).c_str(), MBSTRING_UTF8,
                                                    value.data(), static_cast<int>(value.size()), -1, 0));
    }
    return name;
}

// The "0x" makes OpenSSL read the digits as hexadecimal: "2001" becomes 8193.
auto makeSerial(const std::string& digits) {
    return own<ASN1_INTEGER_free>(s2i_ASN1_INTEGER(nullptr, ("0x" + digits).c_str()));
}

// The X509 variant stores years up to 2049 as UTCTime and later ones as GeneralizedTime, as RFC
// 5280 demands, though the input has four-digit years either way.
auto makeTime(const std::string& text) {
    auto time = own<ASN1_TIME_free>(ASN1_TIME_new());
    requireLibcrypto(ASN1_TIME_set_string_X509(time.get(), text.c_str()));
    return time;
}

// The header puts the first lines into the section that the callers name; a [section] further down
// ends it. The BIO reads `text` in place, so the string has to outlive the parsing.
auto loadExtensions(const std::string& lines) {
    const std::string text = std::string("[") + kSection + "]\n" + lines + '\n';
    const auto source = own<BIO_free>(BIO_new_mem_buf(text.c_str(), -1));
    auto configuration = own<NCONF_free>(NCONF_new(nullptr));
    requireLibcrypto(NCONF_load_bio(configuration.get(), source.get(), nullptr) > 0);
    return configuration;
}

void addEntry(X509_CRL* crl, const CrlOrder::Entry& entry) {
    auto revoked = own<X509_REVOKED_free>(X509_REVOKED_new());
    // The setters copy what they are given, so the temporaries may die with the statement.
    X509_REVOKED_set_serialNumber(revoked.get(), makeSerial(entry.serial).get());
    X509_REVOKED_set_revocationDate(revoked.get(), makeTime(entry.date).get());
    if (entry.reason) {
        const auto reason = own<ASN1_ENUMERATED_free>(ASN1_ENUMERATED_new());
        ASN1_ENUMERATED_set(reason.get(), *entry.reason);
        X509_REVOKED_add1_ext_i2d(revoked.get(), NID_crl_reason, reason.get(), 0, 0);
    }
    if (!entry.extension.empty()) {
        const size_t equals = entry.extension.find('=');
        const std::string name = entry.extension.substr(0, entry.extension.find_last_not_of(' ', equals - 1) + 1);
        const std::string value = entry.extension.substr(entry.extension.find_first_not_of(' ', equals + 1));
        X509V3_CTX context;
        // Sets the database pointer to null, which X509V3_set_ctx leaves untouched.
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, nullptr, nullptr, nullptr, nullptr, 0);
        const auto extension =
            own<X509_EXTENSION_free>(X509V3_EXT_nconf(nullptr, &context, name.c_str(), value.c_str()));
        requireLibcrypto(X509_REVOKED_add_ext(revoked.get(), extension.get(), -1));
    }
    // The CRL takes ownership of the entry, hence release() and not get().
    X509_CRL_add0_revoked(crl, revoked.release());
}

}  // namespace

std::string userExtensions() {
    return commonExtensions() + "keyUsage = critical, digitalSignature, nonRepudiation, keyEncipherment\n";
}

std::string caExtensions() {
    return commonExtensions() + "keyUsage = critical, keyCertSign, cRLSign\nbasicConstraints = critical, CA:true\n";
}

Identity issueCertificate(const CertificateOrder& order) {
    const auto key = libcryptoPrivateKey(order.key);
    const auto owner = own<X509_free>(X509_new());
    X509* certificate = owner.get();
    const auto issuerOwner = order.issuer ? libcryptoCertificate(order.issuer->certificate) : nullptr;
    // Without an issuer the certificate stands in for it, so its subject must be set before the
    // issuer name is read from it.
    X509* issuer = order.issuer ? issuerOwner.get() : certificate;

    X509_set_version(certificate, X509_VERSION_3);
    X509_set_serialNumber(certificate, makeSerial(order.serial).get());
    X509_set_subject_name(certificate, makeName(order.subject).get());
    X509_set_issuer_name(certificate, X509_get_subject_name(issuer));
    X509_set1_notBefore(certificate, makeTime(order.notBefore).get());
    X509_set1_notAfter(certificate, makeTime(order.notAfter).get());
    X509_set_pubkey(certificate, key.get());

    // The extensions come after the public key, names and serial number, because the key
    // identifiers are derived from these.
    const auto extensions = loadExtensions(order.extensions);
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509V3_set_nconf(&context, extensions.get());
    requireLibcrypto(X509V3_EXT_add_nconf(extensions.get(), &context, kSection, certificate));

    // The signature covers all the fields above, so nothing may change after it. A self-signed
    // certificate uses its own key.
    const auto signingKey = libcryptoPrivateKey(order.issuer ? order.issuer->key : order.key);
    requireLibcrypto(X509_sign(certificate, signingKey.get(), EVP_get_digestbyname(order.digest.c_str())));
    const auto pkcs8 = own<PKCS8_PRIV_KEY_INFO_free>(EVP_PKEY2PKCS8(key.get()));
    return {toDer<i2d_X509>(certificate), toDer<i2d_PKCS8_PRIV_KEY_INFO>(pkcs8.get())};
}

ByteString issueCrl(const CrlOrder& order) {
    const auto issuer = libcryptoCertificate(order.issuer.certificate);
    const auto owner = own<X509_CRL_free>(X509_CRL_new());
    X509_CRL* crl = owner.get();

    X509_CRL_set_version(crl, X509_CRL_VERSION_2);
    X509_CRL_set_issuer_name(crl, X509_get_subject_name(issuer.get()));
    X509_CRL_set1_lastUpdate(crl, makeTime(order.thisUpdate).get());
    if (!order.nextUpdate.empty()) X509_CRL_set1_nextUpdate(crl, makeTime(order.nextUpdate).get());
    for (const CrlOrder::Entry& entry : order.revoked) addEntry(crl, entry);

    const auto extensions = loadExtensions(order.extensions);
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer.get(), nullptr, nullptr, crl, 0);
    X509V3_set_nconf(&context, extensions.get());
    requireLibcrypto(X509V3_EXT_CRL_add_nconf(extensions.get(), &context, kSection, crl));
    // Added apart from the configured extensions, but still before signing; std::nullopt gives a
    // CRL without a number.
    if (order.number) {
        const auto number = own<ASN1_INTEGER_free>(ASN1_INTEGER_new());
        ASN1_INTEGER_set(number.get(), *order.number);
        X509_CRL_add1_ext_i2d(crl, NID_crl_number, number.get(), 0, 0);
    }

    const auto signingKey = libcryptoPrivateKey(order.issuer.key);
    requireLibcrypto(X509_CRL_sign(crl, signingKey.get(), EVP_get_digestbyname(order.digest.c_str())));
    return toDer<i2d_X509_CRL>(crl);
}

}  // namespace Halyard::test
