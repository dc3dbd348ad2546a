// Enveloping and opening a large content, with DER in and out on both sides.

#include <openssl/cms.h>
#include <openssl/x509.h>

#include "Bench.h"
#include "lark/lark.h"
#include "support/Api.h"
#include "support/TestPki.h"
#include "support/peers/Libcrypto.h"

namespace Halyard::bench {
namespace {

using namespace test;

constexpr size_t kContentSize = 64 * kMiB;
constexpr double kRequiredRatio = 0.7;
// The content counts as one of the four, so a run may add at most 3 x 64 = 192 MiB to what was
// resident before it.
constexpr double kMemoryLimit = 4;

// The BIO reads the caller's memory without copying it, so the bytes have to outlive it. The size
// has to fit in an int, as 64 MiB does.
auto sourceOf(ByteView bytes) {
    return own<BIO_free>(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
}

auto certificateOf(const Identity& holder) {
    return own<X509_free>(d2i_X509_bio(sourceOf(holder.certificate).get(), nullptr));
}

void theyEnvelope(const Identity& recipient, ByteView content) {
    // CMS_PARTIAL leaves the structure open, so that the recipient can be added before CMS_final
    // encrypts the content.
    const auto cms =
        own<CMS_ContentInfo_free>(CMS_encrypt(nullptr, nullptr, EVP_aes_128_cbc(), CMS_BINARY | CMS_PARTIAL));
    require(CMS_add1_recipient_cert(cms.get(), certificateOf(recipient).get(), 0));
    require(CMS_final(cms.get(), sourceOf(content).get(), nullptr, CMS_BINARY));
    // A null pointer makes i2d_CMS_ContentInfo allocate the buffer, which is then ours to free.
    u8* der = nullptr;
    // The DER holds the whole ciphertext, so it has to be longer than the content; an error gives
    // a value of 0 or less and fails too.
    require(i2d_CMS_ContentInfo(cms.get(), &der) > static_cast<int>(content.size()));
    OPENSSL_free(der);
}

void theyOpen(const Identity& recipient, ByteView message) {
    // d2i_CMS_ContentInfo advances this copy of the pointer, not the message's own.
    const u8* der = message.data();
    const auto cms = own<CMS_ContentInfo_free>(d2i_CMS_ContentInfo(nullptr, &der, static_cast<long>(message.size())));
    const auto key = own<EVP_PKEY_free>(d2i_PrivateKey_bio(sourceOf(recipient.key).get(), nullptr));
    const auto content = own<BIO_free>(BIO_new(BIO_s_mem()));
    require(CMS_decrypt(cms.get(), key.get(), certificateOf(recipient).get(), nullptr, content.get(), CMS_BINARY));
}

const Suite kSuite("EnvelopedData", [](Table& table) {
    const Handle handle;
    const Identity& bob = TestPki::bob();
    const ByteString content = noise(kContentSize);
    const auto envelopeInto = [&](LarkBinStr* message) {
        require(LARK_CMS_MakeEnvelopedData(handle, LARK_CMS_CONTENT_INFO, In(bob.certificate), In(content),
                                           LARK_CIPHER_AES128, message) == LARK_OK);
    };
    // Adds two rows under one name, speed and then peak memory, so a filter selects both or
    // neither. Only our side has a memory limit.
    const auto measure = [&](const std::string& work, const Work& ours, const Work& openssl) {
        table.compare(
            {.work = work, .ours = ours, .openssl = openssl, .bytes = kContentSize, .required = kRequiredRatio});
        table.peakMemory({.work = work, .ours = ours, .contentBytes = kContentSize, .limit = kMemoryLimit});
    };
    measure(
        "Envelope, AES-128, 64 MiB", [&] { envelopeInto(Out()); }, [&] { theyEnvelope(bob, content); });

    // Made once, outside the measured work, and by our side: both sides open the same message.
    Out message;
    envelopeInto(message);
    const auto open = [&] {
        require(LARK_CMS_ProcessEnvelopedData(handle, In(bob.certificate), In(bob.key), message, Out()) == LARK_OK);
    };
    measure("Open an envelope, AES-128, 64 MiB", open, [&] { theyOpen(bob, message); });
});

}  // namespace
}  // namespace Halyard::bench
