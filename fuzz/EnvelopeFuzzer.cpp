/*
 * Feeds the input to the exports for enveloped, encrypted and signed-and-enveloped data, then
 * directly to the enveloped-data parser with a key-encryption key set. No result is checked, so an
 * input counts as a failure only if it crashes the process or trips a sanitizer.
 */
#include "NvProcess/cms/PEnvelopedDataProcess.h"
#include "lark/lark.h"
#include "support/Api.h"
#include "support/TestPki.h"

using namespace Halyard;

/// The seeds are messages of every encrypted kind, for Carol and under this key.
constexpr char kKey[] = "0123456789abcdef";

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    static const test::Handle handle;
    const test::Identity& carol = test::TestPki::rsa1024();
    const ByteView der(data, size);
    test::In message(der), cert(carol.certificate), key(carol.key);
    test::Out content;
    unsigned count = 0;
    LARK_CMS_GetEnvDataRecipCnt(handle, message, &count);
    LARK_CMS_ProcessEnvelopedData(handle, cert, key, message, content);
    LARK_CMS_ProcessEncryptedData(handle, test::In(kKey), message, content);
    for (const unsigned form : {0, LARK_CMS_PKCS7}) {
        LARK_CMS_ProcessSignedAndEnvData(handle, form, cert, key, message, content, test::Out());
    }

    // No export sets a key-encryption key.
    PEnvelopedDataProcess shared;
    shared.m_bsKEKId = "id";
    // Two copies of the 16 characters of kKey make a 32-byte key.
    shared.m_bsKEK = ByteString::concat({kKey, kKey});
    shared.parseEnvelopedData(der);
    return 0;
}
