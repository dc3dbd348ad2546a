// Takes the input for each kind of key that the engine loads, and for KCDSA domain parameters, and uses what loads.

#include <cstdlib>
#include <utility>

#include "CryptoCore/bignum/NumberBytes.h"
#include "CryptoCore/rsa/ZephRsaKey.h"
#include "support/PublicKeyEngine.h"

using namespace Halyard;
using namespace Halyard::test;
using enum AlgorithmId;

namespace {

void useAsRsaKey(ByteView der) {
    for (const AlgorithmId id : {Rsa512, RsaOaep1024Sha1}) engineEncrypt(der, id, CipherMode::PublicKey, "m");
    if (const std::optional<ZephRsaKey> key = ZephRsaKey::decodePublic(der)) {
        const NumberBytes signature = NumberBytes::of(key->modulus >> 1, key->length());
        for (const AlgorithmId id : {Rsa512Sha1, RsaPss1024Sha256}) (void)ZCRV_VerifyData(der, id, signature, "m");
    }
    if (const std::optional<ZephRsaKey> key = ZephRsaKey::decodePrivate(der)) {
        const NumberBytes ciphertext = NumberBytes::of(key->modulus >> 1, key->length());
        for (const AlgorithmId id : {Rsa1024, RsaOaep1024Sha1})
            engineDecrypt(der, id, CipherMode::PrivateKey, ciphertext);

        // However broken the key, a signature that comes out of it is valid under its public key, which is read as
        // the whole of its input: so only where the key is of the algorithm's size, whose DER is long enough for it.
        const ByteString publicKey = derBigNums({key->modulus, key->publicExponent});
        for (const auto& [id, length] : {std::pair{Rsa512Sha1, size_t{64}}, {RsaPss1024Sha1, size_t{128}}}) {
            const EngineOutput signature = engineSign(der, id, "m");
            if (signature.result == 0 && key->length() == length &&
                ZCRV_VerifyData(publicKey, id, signature.bytes, "m") != 0) {
                std::abort();
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    const ByteView der(data, size);
    useAsRsaKey(der);

    engineKeyPair(KcdsaGivenDomain, der);
    engineSign(der, Kcdsa1024Sha1Variant, "m");
    (void)ZCRV_VerifyData(der, Kcdsa1024Sha1, hex("30 07 03 02 00 01 02 01 01"), "m");

    for (const AlgorithmId id : {EcdsaSect163k1, EcdsaSecp224r1}) {
        engineSign(der, id, "m");
        (void)ZCRV_VerifyData(der, id, hex("30 06 02 01 01 02 01 01"), "m");
    }
    engineAgree(hex("04 01 05"), EcdhSecp160r1, der);
    return 0;
}
