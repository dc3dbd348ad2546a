#pragma once

#include "LarkApi/ApiCall.h"
#include "NvProcess/containers/PPKCS8.h"

// What the exports that handle key files share. Each reports its own failure and returns the status.

namespace Halyard {

/// The scheme that protects a key under a LARK_CIPHER_* code. LARK_ERR_UNSUPPORTED_CIPHER.
int mapSymmetricAlgorithm(ApiCall& call, unsigned apiCode, Pkcs8Scheme& scheme);

/// Encrypts with the scheme that `file` has: the one place where every writer of a key file (the PRIKEY exports, disk,
/// card) asks decryptKeyFile's question first. LARK_ERR_BAD_PRIVATE_KEY, for a key that would not open again too;
/// LARK_ERR_KEY_ENCRYPT.
int encryptKeyFile(ApiCall& call, PPKCS8& file, ByteView password, ByteView privateKeyInfo, ByteString& encrypted);

/// LARK_ERR_BAD_PRIVATE_KEY unless `privateKeyInfo` is a key that a key file's reader opens (PPrivateKey::isSound):
/// DER, read to its end, its parts agreeing. Asked by every writer of a key before anything is written.
int refuseUnsoundKey(ApiCall& call, ByteView privateKeyInfo);

/// LARK_ERR_WRONG_KEY_PASSWORD, LARK_ERR_BAD_ENCRYPTED_KEY.
int decryptKeyFile(ApiCall& call, PPKCS8& file, ByteView password, ByteView encrypted, ByteString& privateKeyInfo);

/// Whether `privateKeyInfo` is a key whose parts agree (PPrivateKey::isSound) and the key of `cert`
/// (PCryptUtil::verifyKeyPairsWithCert), which needs no random bytes. WTLS certificates are carried, not read: a sound
/// key passes with one.
bool keyBelongsToCert(ByteView cert, ByteView privateKeyInfo);

}  // namespace Halyard
