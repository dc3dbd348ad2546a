/*
 * Times the decoding of one certificate and the reading of its names, serial number and validity,
 * by the library and by OpenSSL.
 */
#include <openssl/x509.h>

#include "Bench.h"
#include "support/Api.h"
#include "support/TestPki.h"

namespace Halyard::bench {
namespace {

const Suite kSuite("Certificates", [](Table& table) {
    const test::Handle handle;
    const ByteString& der = test::TestPki::alice().certificate;
    char text[256];
    const auto ours = [&] {
        require(LARK_CERT_Load(handle, test::In(der)) == LARK_OK);
        for (const auto get : {LARK_CERT_GetSubjectName, LARK_CERT_GetIssuerName, LARK_CERT_GetSerialNum}) {
            require(get(handle, sizeof text, text) == LARK_OK);
        }
        // The two times share text, the second starting LARK_CERT_TIME_SIZE in, so both have to
        // fit in its 256 characters.
        require(LARK_CERT_GetValidity(handle, text, text + LARK_CERT_TIME_SIZE) == LARK_OK);
    };
    const auto openssl = [&] {
        // d2i_X509 moves the pointer it is given past what it read, so every call needs a fresh
        // one.
        const u8* next = der.data();
        X509* cert = d2i_X509(nullptr, &next, der.length());
        require(cert && X509_NAME_oneline(X509_get_subject_name(cert), text, sizeof text) &&
                X509_NAME_oneline(X509_get_issuer_name(cert), text, sizeof text) &&
                ASN1_INTEGER_get(X509_get0_serialNumber(cert)) > 0);
        tm time{};
        require(ASN1_TIME_to_tm(X509_get0_notBefore(cert), &time) && ASN1_TIME_to_tm(X509_get0_notAfter(cert), &time));
        X509_free(cert);
    };
    // No bytes are given, so the row shows calls a second; 5 asks for five times OpenSSL's rate.
    table.compare({.work = "Load; read names, serial and validity", .ours = ours, .openssl = openssl, .required = 5});
});

}  // namespace
}  // namespace Halyard::bench
