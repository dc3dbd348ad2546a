/*
 * Decodes an EncryptedData, reads its cipher and IV, and decrypts it in a single call with the key
 * already in m_bsKey.
 */
#include "NvProcess/cms/PEncryptedDataProcess.h"

#include "ASN1Pkix/cms/REncryptedData.h"
#include "NvCrypto/NvEncrypt.h"

namespace Halyard {

int PEncryptedDataProcess::parseEncryptedData(ByteView der) {
    enter();
    ByteView bare;
    if (const int site = unwrapMessage(kEncryptedDataKind, der, bare)) return site;
    REncryptedData message;
    if (message.fromASN1Object(bare, Copy::No) != 0) return fail(5, "encryptedData", message);
    if (versionOf(message.m_version) != 0) return fail(6, "encryptedData", "Only support version 0.");

    REncryptedContentInfo& info = message.m_encryptedContentInfo;
    m_bsContentType = info.getContentType();
    RAlgorithmIdentifier& algorithm = info.m_contentEncryptionAlgorithm;
    const ByteView cipher = algorithm.getAlgorithm();
    if (algorithm.status() != 0) return fail(7, "pContentEncryptionAlgId", algorithm);
    // RC2 is let through to readCipher, which reports on its parameters under a site of its own.
    if (algorithm.getParameters().empty() && cipher != oid::kRc2Cbc) return fail(12, "m_bsIV", kNoIv);
    constexpr CipherSites kSites{.rc2Parameters = 8, .parametersLabel = "asnParam", .parameters = 13, .algorithm = 15};
    if (const int site = readCipher(cipher, algorithm.getParameters(), kSites)) return site;

    // The encrypted content is optional in the syntax, so a message without it still decodes.
    if (!info.has(REncryptedContentInfo::kHasEncryptedContent)) return fail(16, "pEncryptedContentInfo", kNoContent);
    NvEncrypt engine;
    // Success does not prove the key right: under a wrong one the last octet comes out as a valid
    // padding of 1 about once in 256 times.
    return decrypt(engine, info.getEncryptedContent(), m_bsContent) ? 0 : fail(17, "encrypt", engine);
}

}  // namespace Halyard
