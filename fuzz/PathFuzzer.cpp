// Paths with constraints and policies. The input is a SEQUENCE of the extensions of a CA and those of its user; both
// certificates are signed here, so that validation gets past their signatures. The input is also tried as a CA list.

#include <cstdlib>

#include "ASN1/ASN1Sequence.h"
#include "NvProcess/path/PRFC3280_PathValidation.h"
#include "support/CaPubs.h"
#include "support/peers/Libcrypto.h"

namespace Halyard::test {
namespace {

constexpr size_t kIssuer = 3;
constexpr size_t kSubject = 5;
constexpr size_t kExtensions = 7;

/// All certificates share the smallest key, which signs fastest.
ByteString certificateWith(ByteView issuer, ByteView extensions) {
    static const Identity& model = TestPki::rsa1024();
    static const auto key = libcryptoPrivateKey(model.key);
    ByteString tbs = derReplace(derAt(model.certificate, {0}), {kIssuer}, issuer);
    tbs = derReplace(tbs, {kExtensions}, tlv(0xA3, {extensions}));

    u8 signature[128];
    size_t size = sizeof signature;
    const auto context = own<EVP_MD_CTX_free>(EVP_MD_CTX_new());
    requireLibcrypto(EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1 &&
                     EVP_DigestSign(context.get(), signature, &size, tbs.data(), tbs.size()) == 1);
    return tlv(0x30, {tbs, derAt(model.certificate, {1}), tlv(0x03, {hex("00"), signature})});
}

void validateExtensions(ByteView ofCa, ByteView ofUser, u8 settings) {
    static const ByteString name = derAt(TestPki::rsa1024().certificate, {0, kSubject});
    PRFC3280_PathValidation validator;
    validator.m_isStrict = (settings & 1) != 0;
    if ((settings & 2) != 0) validator.explicit_policy = 0;
    if ((settings & 4) != 0) validator.addUser_initial_policy(TestPki::kPolicy);
    const ByteString ca = certificateWith(name, ofCa);
    validator.setComposedCertPath(certificateWith(name, ofUser), caPubsOf({TestPki::rsa1024().certificate, ca, ca}));
    if (validator.verifyCert() != 0 && validator.errorText().empty()) std::abort();
}

void fuzz(ByteView input) {
    PRFC3280_PathValidation validator;
    if (validator.composeCertPath(TestPki::alice().certificate, input) == 0) validator.verifyCert();

    ASN1Sequence parts;
    if (parts.fromASN1Object(input, Copy::No) == 0 && parts.count() >= 2) {
        validateExtensions(parts[0], parts[1], input.back());
    }
}

}  // namespace
}  // namespace Halyard::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Halyard::test::fuzz({data, size});
    return 0;
}
