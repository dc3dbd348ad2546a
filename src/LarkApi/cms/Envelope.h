#pragma once

#include "LarkApi/ApiCall.h"
#include "NvProcess/keys/KeyTypes.h"

// What the exports that encrypt and open messages share, whether the private key is the caller's or a token's. Each
// step reports its own failure and returns the status.

namespace Halyard {

struct ContentCipher;
class PEnvelopedDataProcess;

namespace msg {

inline constexpr char kNeedRecipientCert[] = "수신자의 인증서를 지정해 주세요.";
inline constexpr char kBadRecipientCert[] = "잘못된 수신자의 인증서입니다.";

}  // namespace msg

/// Copies the handle's session. LARK_ERR_NO_SESSION_KEY.
int takeSession(ApiCall& call, ContentCipher& cipher);
/// Makes the cipher of a message the handle's session.
void keepAsSession(ApiCall& call, const ContentCipher& cipher);

/// PKCS#1 v1.5, or OAEP with the hash of chooseHash.
int chooseKeyTransport(ApiCall& call, ByteView cert, EncryptionScheme& scheme);

struct EnvelopeRequest {
    unsigned option;
    int apiCipher;
    ByteView recipients;
    bool isList;  ///< whether `recipients` is an object set of certificates, or one
    ByteView content;
    const char* contentType;
};

/// Sets the session too.
int buildEnvelopedData(ApiCall& call, const EnvelopeRequest& request, ByteString& message);

/// Finds the receiver that `reader` was given. LARK_ERR_NOT_A_RECIPIENT, LARK_ERR_BAD_ENVELOPED_DATA.
int parseEnvelopedData(ApiCall& call, PEnvelopedDataProcess& reader, ByteView message);

}  // namespace Halyard
