// DER in and out on both sides: certificate and key are decoded at every call.

#include <openssl/cms.h>

#include "Bench.h"
#include "support/Api.h"
#include "support/TestPki.h"
#include "support/peers/Libcrypto.h"

namespace Halyard::bench {
namespace {

using namespace test;

void sign(const Handle& handle, ByteView content, Out& message) {
    const Identity& alice = TestPki::alice();
    require(LARK_CMS_MakeSignedData(handle, LARK_CMS_CONTENT_INFO, In(alice.certificate), In(alice.key), In(content),
                                    nullptr, message) == LARK_OK);
}

void verify(const Handle& handle, ByteView message) {
    Out content;
    int signers = 0;
    require(LARK_CMS_ProcessSignedData(handle, 0, In(message), content, &signers) == LARK_OK);
}

void signWithOpenSsl(ByteView content) {
    const auto cert = libcryptoCertificate(TestPki::alice().certificate);
    const auto key = libcryptoPrivateKey(TestPki::alice().key);
    const auto in = own<BIO_free>(BIO_new_mem_buf(content.data(), static_cast<int>(content.size())));
    const auto message =
        own<CMS_ContentInfo_free>(CMS_sign(cert.get(), key.get(), nullptr, in.get(), CMS_BINARY | CMS_NOSMIMECAP));
    u8* der = nullptr;
    require(i2d_CMS_ContentInfo(message.get(), &der) > 0);
    OPENSSL_free(der);
}

void verifyWithOpenSsl(ByteView der) {
    const auto message = fromDer<d2i_CMS_ContentInfo, CMS_ContentInfo_free>(der);
    const auto out = own<BIO_free>(BIO_new(BIO_s_mem()));
    require(CMS_verify(message.get(), nullptr, nullptr, nullptr, out.get(), CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) ==
            1);
}

void compare(Table& table, const std::string& label, size_t size, double signing, double verifying) {
    const Handle handle;
    const ByteString content = ByteString::zeros(size);
    const size_t bytes = size >= kMiB ? size : 0;
    const auto signOnce = [&] {
        Out fresh;
        sign(handle, content, fresh);
    };
    table.compare({"CMS sign, " + label, signOnce, [&] { signWithOpenSsl(content); }, bytes, signing});
    if (bytes != 0) table.peakMemory({"CMS sign, " + label + ", peak memory", signOnce, size, 4});

    Out message;
    sign(handle, content, message);
    const auto verifyOnce = [&] { verify(handle, message); };
    table.compare({"CMS verify, " + label, verifyOnce, [&] { verifyWithOpenSsl(message); }, bytes, verifying});
    if (bytes != 0) table.peakMemory({"CMS verify, " + label + ", peak memory", verifyOnce, size, 4});
}

const Suite kSuite("SignedData", [](Table& table) {
    compare(table, "1 KiB", kKiB, 1.0, 2.0);
    compare(table, "64 MiB", 64 * kMiB, 0.7, 0.7);
});

}  // namespace
}  // namespace Halyard::bench
