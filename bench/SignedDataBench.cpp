// DER in and out on both sides: certificate and key are decoded at every call.

#include <openssl/cms.h>

#include "Bench.h"
#include "NvCrypto/NvHash.h"
#include "NvProcess/keys/PPrivateKey.h"
#include "Util/ByteBuilder.h"
#include "support/Api.h"
#include "support/Der.h"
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

/// About `size` octets of indefinite-length BER: a SEQUENCE of small OCTET STRINGs, each of which a decoder has to
/// walk to find where the whole ends.
ByteString indefiniteBer(size_t size) {
    const ByteString piece = tlv(0x04, {ByteString("ber")});
    ByteBuilder pieces;
    for (size_t i = 0; i < size / piece.size(); ++i) pieces += piece;
    return indefiniteTlv(0x30, {pieces.take()});
}

ByteString alicesSignature(ByteView data) {
    ByteString signature;
    require(PPrivateKey().genSignature(TestPki::alice().key, {alg::kSha256}, data, signature) == 0);
    return signature;
}

/// Alice's SignerInfo: over `data` itself, or over these signed attributes; each of `counterSigners` counter-signs it.
ByteString alicesSignerInfo(ByteView data, ByteView signedAttributes = {}, size_t counterSigners = 0) {
    const ByteString& alice = TestPki::alice().certificate;
    const ByteString attributes = signedAttributes.empty() ? ByteString() : tlv(0xA0, {signedAttributes});
    const ByteString signature =
        alicesSignature(signedAttributes.empty() ? ByteString(data) : tlv(0x31, {signedAttributes}));
    ByteString counterSignatures;
    if (counterSigners != 0) {
        const ByteString counterSigner = alicesSignerInfo(signature);
        ByteBuilder values;
        for (size_t i = 0; i < counterSigners; ++i) values += counterSigner;
        counterSignatures = tlv(0xA1, {tlv(0x30, {derOid("1.2.840.113549.1.9.6"), tlv(0x31, {values.take()})})});
    }
    return tlv(0x30, {derInteger(1), tlv(0x30, {derAt(alice, {0, 3}), derAt(alice, {0, 1})}),
                      tlv(0x30, {derOid("2.16.840.1.101.3.4.2.1")}), attributes,
                      tlv(0x30, {derOid("1.2.840.113549.1.1.1")}), tlv(0x04, {signature}), counterSignatures});
}

/// A PKCS#7 signedData in its ContentInfo: `count` copies of `signer`, over `content` of `type`, with `certificate`.
ByteString signedDataOf(const char* type, ByteView content, ByteView certificate, ByteView signer, size_t count) {
    ByteBuilder signerInfos;
    for (size_t i = 0; i < count; ++i) signerInfos += signer;
    const ByteString signedData = tlv(0x30, {derInteger(1), tlv(0x31, {tlv(0x30, {derOid("2.16.840.1.101.3.4.2.1")})}),
                                             tlv(0x30, {derOid(type), tlv(0xA0, {content})}), tlv(0xA0, {certificate}),
                                             tlv(0x31, {signerInfos.take()})});
    return tlv(0x30, {derOid("1.2.840.113549.1.7.2"), tlv(0xA0, {signedData})});
}

void timeVerifying(Table& table, const std::string& work, const ByteString& message) {
    const Handle handle;
    table.time({.work = "LARK_CMS_ProcessSignedData, " + work,
                .ours =
                    [&] {
                        Out content;
                        int found = 0;
                        require(LARK_CMS_ProcessSignedData(handle, LARK_CMS_PKCS7, In(message), content, &found) ==
                                    LARK_OK &&
                                found > 0);
                    },
                .limitSeconds = 0.5,
                .runs = 3});
}

/// Alice's certificate whose key's AlgorithmIdentifier has `size` octets of indefinite-length BER for parameters.
ByteString withIndefiniteKeyParameters(size_t size) {
    return derReplace(TestPki::alice().certificate, {0, 6, 0, 1}, indefiniteBer(size));
}

std::string mebibytes(size_t size) {
    return std::to_string(size / kMiB) + " MiB";
}

/// `count` signers without signed attributes, each with `counterSigners` counter-signers, all under one certificate
/// of `size` octets of indefinite-length key parameters. The key is decoded once, not once a signature.
void signersOfOneKeyWithIndefiniteParameters(Table& table, size_t count, size_t counterSigners, size_t size) {
    const ByteString content = tlv(0x04, {ByteString("content")});
    const std::string counted = counterSigners == 0 ? "" : " counter-signed " + std::to_string(counterSigners) + "x";
    timeVerifying(table,
                  std::to_string(count) + " SignerInfos" + counted + " x one certificate of " + mebibytes(size) +
                      " of indefinite-length key parameters",
                  signedDataOf("1.2.840.113549.1.7.1", content, withIndefiniteKeyParameters(size),
                               alicesSignerInfo("content", {}, counterSigners), count));
}

/// The same for the signers of a SignedAndEnvelopedData to Bob: Alice's SignerInfo `count` times.
void sealedSignersOfOneKeyWithIndefiniteParameters(Table& table, size_t count, size_t size) {
    const Handle handle;
    Out made;
    require(LARK_CMS_MakeSignedAndEnvData(handle, LARK_CMS_PKCS7 | LARK_CMS_CONTENT_INFO,
                                          In(TestPki::alice().certificate), In(TestPki::alice().key),
                                          In(TestPki::bob().certificate), In("content"), LARK_CIPHER_SEED,
                                          made) == LARK_OK);
    const ByteString bare = derContents(derAt(made.copy(), {1}));
    const ByteString signer = derAt(bare, {5, 0});
    ByteBuilder signerInfos;
    for (size_t i = 0; i < count; ++i) signerInfos += signer;
    const ByteString sealed = derReplace(derReplace(bare, {5}, tlv(0x31, {signerInfos.take()})), {4},
                                         tlv(0xA0, {withIndefiniteKeyParameters(size)}));
    const ByteString message = tlv(0x30, {derOid("1.2.840.113549.1.7.4"), tlv(0xA0, {sealed})});
    const Identity& bob = TestPki::bob();
    table.time({.work = "LARK_CMS_ProcessSignedAndEnvData, " + std::to_string(count) +
                        " SignerInfos x one certificate of " + mebibytes(size) + " of indefinite-length key parameters",
                .ours =
                    [&] {
                        Out content;
                        Out cert;
                        require(LARK_CMS_ProcessSignedAndEnvData(handle, LARK_CMS_PKCS7, In(bob.certificate),
                                                                 In(bob.key), In(message), content, cert) == LARK_OK);
                    },
                .limitSeconds = 0.5,
                .runs = 3});
}

/// `count` signers with signed attributes over a content that is not data, `size` octets of indefinite-length BER of
/// which only the contents octets are signed (RFC 2315, 9.3). They are taken out once, not once a signer.
void signersOverIndefiniteContent(Table& table, size_t count, size_t size) {
    const char* type = "1.2.840.113549.1.9.16.1.4";
    const ByteString content = indefiniteBer(size);
    const ByteString signedOctets(ByteView(content).sub(2, content.size() - 4));
    ByteString digest;
    require(NvHash().DigestData(alg::kSha256, signedOctets, digest) == 0);
    const auto attribute = [](const char* oid, ByteView value) { return tlv(0x30, {derOid(oid), tlv(0x31, {value})}); };
    const ByteString attributes = ByteString::concat(
        {attribute("1.2.840.113549.1.9.3", derOid(type)), attribute("1.2.840.113549.1.9.4", tlv(0x04, {digest}))});
    timeVerifying(table,
                  std::to_string(count) + " SignerInfos with attributes over " + mebibytes(size) +
                      " of indefinite-length content",
                  signedDataOf(type, content, TestPki::alice().certificate, alicesSignerInfo({}, attributes), count));
}

const Suite kSuite("SignedData", [](Table& table) {
    compare(table, "1 KiB", kKiB, 1.0, 2.0);
    compare(table, "64 MiB", 64 * kMiB, 0.7, 0.7);
    // Each shape at twice the signers over twice the octets: the time doubles with them, not fourfold. A message
    // holds at most 256 SignerInfos; 400 signatures are 200 signers counter-signed once each.
    signersOfOneKeyWithIndefiniteParameters(table, 128, 0, kMiB);
    signersOfOneKeyWithIndefiniteParameters(table, 256, 0, 2 * kMiB);
    signersOfOneKeyWithIndefiniteParameters(table, 100, 1, kMiB);
    signersOfOneKeyWithIndefiniteParameters(table, 200, 1, 2 * kMiB);
    sealedSignersOfOneKeyWithIndefiniteParameters(table, 128, kMiB);
    sealedSignersOfOneKeyWithIndefiniteParameters(table, 256, 2 * kMiB);
    signersOverIndefiniteContent(table, 128, kMiB);
    signersOverIndefiniteContent(table, 256, 2 * kMiB);
});

}  // namespace
}  // namespace Halyard::bench
