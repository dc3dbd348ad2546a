#pragma once

#include "Util/ByteString.h"

namespace Halyard {

/// Selects the label of the BEGIN and END lines. Any other value counts as Bare.
enum class PemKind : int {
    Bare = 0,  ///< Base64 lines alone
    Certificate = 1,
    WtlsCertificate = 2,
    RsaPrivateKey = 3,
    PrivateKey = 4,
    EncryptedPrivateKey = 5,
    Crl = 6,
    Pkcs7 = 7,
    CertificateRequest = 8,
    Pkcs7Alternative = 9,  ///< labelled like Pkcs7
};

/// Lines of 64 characters joined by CR LF, with no line break after the last.
ByteString pemEncode(PemKind kind, ByteView der);

/// Decodes the first block with the kind's label. 0; 2 bad Base64; 3 no BEGIN line; 4 no END line after it.
/// A failure leaves `der` unchanged, and `pem` may lie in it.
int pemDecode(PemKind kind, ByteView pem, ByteString& der);

/// The same for the first block whatever its label, which its END line repeats, or for bare Base64 lines when the text
/// has no "-----".
int pemDecodeAny(ByteView pem, ByteString& der);

}  // namespace Halyard
