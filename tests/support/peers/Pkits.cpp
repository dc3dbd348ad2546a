/*
 * Reads certificates, CRLs and signed mails from the PKITS folders and takes the mails apart.
 * Three Collection values say where each kind lies and how its file names are built, and the
 * public functions go through them. testCase() parses a mail with OpenSSL and gives back its
 * signer, its other certificates and its CRLs, each encoded again as DER.
 */
#include "support/peers/Pkits.h"

#include <openssl/pkcs7.h>

#include "support/Files.h"
#include "support/peers/Libcrypto.h"
#include "support/peers/Vectors.h"

namespace Halyard::test::pkits {
namespace {

/// Files of one kind: folder/<prefix><name><suffix>.
struct Collection {
    std::string folder;
    std::string prefix;
    std::string suffix;

    std::string directory() const { return vectorsPath("x509/PKITS_data/" + folder); }
    ByteString read(const std::string& name) const { return readFile(directory() + '/' + prefix + name + suffix); }

    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const std::string& file : listFiles(directory())) {
            // With prefix "Signed" and suffix ".eml", the 30 characters of
            // "SignedValidSignaturesTest1.eml" give substr(6, 20), which is
            // "ValidSignaturesTest1". The folder has to hold files of this pattern alone.
            result.push_back(file.substr(prefix.size(), file.size() - prefix.size() - suffix.size()));
        }
        // A test that loops over the names would otherwise pass without having checked anything.
        if (result.empty()) throw std::runtime_error("nothing in " + directory());
        return result;
    }
};

Collection certificates() {
    return {"certs", "", ".crt"};
}

Collection crls() {
    return {"crls", "", ".crl"};
}

Collection messages() {
    return {"smime", "Signed", ".eml"};
}

}  // namespace

std::vector<std::string> certificateNames() {
    return certificates().names();
}

std::vector<std::string> crlNames() {
    return crls().names();
}

std::vector<std::string> testNames() {
    return messages().names();
}

ByteString certificate(const std::string& name) {
    return certificates().read(name);
}

ByteString crl(const std::string& name) {
    return crls().read(name);
}

ByteString trustAnchor() {
    return certificate("TrustAnchorRootCertificate");
}

TestCase testCase(const std::string& name) {
    const ByteString mail = messages().read(name);
    // The BIO reads the bytes of `mail` in place, so `mail` has to outlive it.
    const auto source = own<BIO_free>(BIO_new_mem_buf(mail.data(), mail.length()));
    const auto message = own<PKCS7_free>(SMIME_read_PKCS7(source.get(), nullptr));
    const PKCS7_SIGNED& signedData = *message->d.sign;
    // The signer is known only by issuer and serial number; the lookup below finds its certificate
    // among those in the message.
    const PKCS7_ISSUER_AND_SERIAL& signerId = *sk_PKCS7_SIGNER_INFO_value(signedData.signer_info, 0)->issuer_and_serial;
    const X509* signer = X509_find_by_issuer_and_serial(signedData.cert, signerId.issuer, signerId.serial);
    requireLibcrypto(signer != nullptr);

    TestCase result{toDer<i2d_X509>(signer)};
    for (int i = 0; i < sk_X509_num(signedData.cert); ++i) {
        const X509* other = sk_X509_value(signedData.cert, i);
        // `signer` points into this same stack and is no copy, so comparing pointers is enough to
        // leave it out.
        if (other != signer) result.authorities.push_back(toDer<i2d_X509>(other));
    }
    // OpenSSL counts an absent stack as -1, so a message without CRLs skips the loop.
    for (int i = 0; i < sk_X509_CRL_num(signedData.crl); ++i) {
        result.crls.push_back(toDer<i2d_X509_CRL>(sk_X509_CRL_value(signedData.crl, i)));
    }
    return result;
}

}  // namespace Halyard::test::pkits
