/*
 * Loads the input as a certificate into a handle that is kept between inputs, then calls the
 * getters on it. An input that does not load ends the call there, so the getters run only on a
 * certificate that parsed.
 */
#include "support/Api.h"
#include "support/CertGetters.h"

using namespace Halyard;

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    static const test::Handle handle;
    test::In cert({data, size});
    if (LARK_CERT_Load(handle, cert) != LARK_OK) return 0;

    char text[4096] = "";
    for (const test::TextGetter& getter : test::kTextGetters) getter.get(handle, sizeof text, text);
    LARK_UNI_ViewCert(handle, cert, sizeof text, text);

    // LARK_CERT_GetPubKey2 reads this buffer as well as writing it, so it must hold a terminated
    // text even if LARK_CERT_GetPubKey wrote nothing.
    char algorithm[LARK_CERT_ALGORITHM_SIZE] = "";
    char keyLength[LARK_CERT_KEYLEN_SIZE];
    char times[2][LARK_CERT_TIME_SIZE];
    unsigned seconds[2];
    int number = 30;
    test::Out bytes;
    LARK_CERT_GetRemainDays(handle, cert, &number);
    LARK_CERT_GetVersion(handle, &number);
    LARK_CERT_GetValidity(handle, times[0], times[1]);
    LARK_CERT_GetValidity2(handle, &seconds[0], &seconds[1]);
    LARK_CERT_GetPubKey(handle, sizeof text, algorithm, text);
    LARK_CERT_GetPubKey2(handle, algorithm, keyLength, bytes);
    LARK_CERT_GetSerialNum2(handle, bytes);
    LARK_CERT_GetSignature2(handle, bytes);
    LARK_CERT_GetSubjectName_DERFormat(handle, bytes);
    return 0;
}
