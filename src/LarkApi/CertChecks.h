#pragma once

#include "LarkApi/ApiCall.h"

// What several export families ask of a caller's certificate. Each check reports its own failure and returns the
// status.

namespace Halyard {

enum class CertPurpose { Any, Signing, Encryption };

/// Signing takes digitalSignature, encryption keyEncipherment or keyAgreement; a certificate without a key usage serves
/// every purpose. LARK_ERR_BAD_CERT, LARK_ERR_NOT_SIGNING_CERT, LARK_ERR_NOT_ENCRYPTION_CERT.
int checkCertKeyUsage(ApiCall& call, CertPurpose purpose, ByteView cert);

/// The toolkit's code of the hash that the certificate was signed with. No certificate gives LARK_HASH_SHA1, which is
/// not such a code. LARK_ERR_BAD_CERT, LARK_ERR_UNSUPPORTED_HASH.
int hashAlgFromSigAlg(ApiCall& call, ByteView cert, int& hash);

/// LARK_ERR_KEY_PAIR_MISMATCH, before anything is signed, written or sent, when the private key is readable and is not
/// the certificate's, or the certificate's key does not read to its end (PCryptUtil::verifyKeyPairsWithCert: no
/// private-key operation). A key or a certificate that cannot be read is left to the operation that uses it, which
/// reports it as before. Every export that signs with a caller's certificate and key asks this.
int refuseForeignKey(ApiCall& call, ByteView cert, ByteView privateKeyInfo);

/// Reports a signing with `privateKeyInfo` that failed in `cause`. When no signature is made with a key of its
/// algorithm or size, the text says so, naming the key, in place of `otherwise`; the status stays the caller's.
int failSigning(ApiCall& call, int status, ByteView privateKeyInfo, Cause cause, Message otherwise = {});

/// The hash of LARK_API_SetHashAlgo or, when none was chosen, the one above.
int chooseHash(ApiCall& call, ByteView cert, int& hash);

}  // namespace Halyard
