#pragma once

#include <vector>

#include "LarkApi/ApiCall.h"

// Signed messages below the exports. Each function reports its own failure and returns the status.

namespace Halyard {

class PSignedData;

namespace msg {
inline constexpr char kNeedSignerCert[] = "서명자의 인증서를 지정해 주세요.";
inline constexpr char kNeedSignerKey[] = "서명자의 개인키를 지정해 주세요.";
inline constexpr char kNeedSignedData[] = "서명 메시지를 지정해 주세요.";
}  // namespace msg

/// The signers of the message processed last. Each certificate is kept once, however many signers it has: a copy for
/// each would make many signers of one large certificate cost their number times its length.
struct SignerRecords {
    struct Signer {
        size_t cert = 0;      ///< in certs
        i64 signingTime = 0;  ///< 0 when the signer names none
    };

    std::vector<Signer> signers;
    std::vector<ByteString> certs;
    ByteString otherCerts;  ///< a SEQUENCE OF Certificate, or empty
};

struct SigningRequest {
    unsigned option;  ///< LARK_CMS_* bits
    ByteView content;
    ByteView cert;
    ByteView privateKey;
    const char* signTime = nullptr;
    /// A message to add to, in place of a new one.
    ByteView reopened;
    /// The result is about to be encrypted: it is bare, carries its content, and stays out of the log.
    bool forEnvelope = false;
};

int buildSignedData(ApiCall& call, const SigningRequest& request, ByteString& signedData);

/// Adds the CA certificates above `cert`.
int addCaCertificates(ApiCall& call, PSignedData& builder, ByteView cert);

/// The three EXAM lines that open the trace of a message.
void logMessageHeading(const ApiCall& call, const char* title, Site site = {});

}  // namespace Halyard
