#pragma once

#include "LarkApi/ApiCall.h"
#include "LarkApi/PKCS11/NvCryptoki.h"

// The steps that the token exports share. Each reports its own failure and returns the status.

namespace Halyard {

namespace msg {
inline constexpr char kNeedKeyId[] = "Input certificate ID (pKeyID).";
inline constexpr char kNeedDataToSign[] = "Input data for signing.";
}  // namespace msg

/// This family words a null output in English.
int failNullOutput(ApiCall& call, const char* parameter, Site site = {});

/// LARK_ERR_TOKEN_NO_SESSION. After a success, tokenOf may be called.
int requireSession(ApiCall& call, Site site = {});
/// The same, and LARK_ERR_TOKEN_NOT_LOGGED_IN.
int requireLogin(ApiCall& call, Site site = {});

inline NvCryptoki& tokenOf(const ApiCall& call) {
    return *call.ctx.pCryptoki;
}

/// Passes on what an operation of the handle's token returned, storing a failure with the token's text.
int checkToken(ApiCall& call, int status, Site site = {});

/// Generates a pair of a LARK_KEYPAIR_* kind. LARK_ERR_UNSUPPORTED_KEY_ALGORITHM, or a status of the token.
int generateOnToken(ApiCall& call, unsigned algorithm, TokenKeyUsage usage, ByteString& keyId);

/// LARK_ERR_KEY_PAIR_MISMATCH, before anything is signed, made or sent, when the certificate's key does not read to
/// its end or is not the token's key that signs, compared by value (NvCryptoki::readSignerPublicKeyInfo): what it
/// signed, nobody would verify. `privateKey` as there. A certificate that does not decode is left to the operation that
/// uses it. Every export that signs with a certificate on the token asks this.
int refuseForeignTokenKey(ApiCall& call, ByteView keyId, ByteView cert,
                          ck::CK_OBJECT_HANDLE privateKey = ck::CK_INVALID_HANDLE);

/// The first half of a split signature, with its lines of the log, and refuseForeignTokenKey of the chosen key.
int startSplitSignature(ApiCall& call, const char* pin, const void* mechParam, NvCryptoki::ChosenKey& key);

}  // namespace Halyard
