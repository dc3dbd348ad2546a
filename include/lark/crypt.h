/* Bare cryptography: ciphers, signatures, hashes, MACs, random bytes and key pairs. The codes are in algorithms.h.
 *
 * A private key is an unencrypted PKCS#8 PrivateKeyInfo. A public key is a SubjectPublicKeyInfo or a certificate, which
 * is not validated. All are DER, and RSA or KCDSA of 1,024 or 2,048 bits. */
#ifndef LARK_CRYPT_H
#define LARK_CRYPT_H

#include "lark/algorithms.h"
#include "lark/types.h"

/* Options. They last as long as the handle. */

/** Takes LARK_RSA_* bits; a scheme that is not named stays as it was. The CMS functions follow it too. */
LARK_EXPORT int LARK_CRYPT_SetRSAVersion(LarkApiContext* ctx, unsigned int rsaVersion);

/** Takes a LARK_PADDING_* code. Any other fails, and leaves LARK_PADDING_PKCS5. */
LARK_EXPORT int LARK_CRYPT_SetPaddingType(LarkApiContext* ctx, int paddingType);

/** Starts the change-IV chain, for good: each message encrypted or decrypted from now on takes the last block of the
 *  ciphertext before it as its IV. */
LARK_EXPORT int LARK_CRYPT_SetEnvChangeIV(LarkApiContext* ctx);

/* The session: the handle's cipher, key and IV. A CMS function that encrypts or decrypts a content leaves its own
 * there. A new session starts the change-IV chain afresh. */

/** Draws a key and an IV for a LARK_CIPHER_*. LARK_ERR_UNSUPPORTED_CIPHER. */
LARK_EXPORT int LARK_CRYPT_GenKeyAndIV(LarkApiContext* ctx, unsigned int symAlg);

/** The lengths must be exact. LARK_ERR_UNSUPPORTED_CIPHER, LARK_ERR_BAD_KEY_LENGTH, LARK_ERR_BAD_IV_LENGTH. */
LARK_EXPORT int LARK_CRYPT_SetKeyAndIV(LarkApiContext* ctx, unsigned int symAlg, const LarkBinStr* pKey,
                                       const LarkBinStr* pIV);

/** LARK_ERR_NO_SESSION_KEY; LARK_ERR_UNSUPPORTED_CIPHER when a message left a cipher that has no LARK_CIPHER_*. */
LARK_EXPORT int LARK_CRYPT_GetKeyAndIV(LarkApiContext* ctx, unsigned int* pSymAlg, LarkBinStr* pKey, LarkBinStr* pIV);

/** Wipes the session and the change-IV chain. */
LARK_EXPORT int LARK_CRYPT_ClearKeyAndIV(LarkApiContext* ctx);

/** Saves where the change-IV chain stands. pKey gets an expanded key that only this library reads, and that is as
 * secret as the key; it names the cipher, key length and mode that made it. LARK_ERR_NO_SESSION_KEY before the
 * chain's first message. */
LARK_EXPORT int LARK_CRYPT_GetChangedKeyAndIV(LarkApiContext* ctx, LarkBinStr* pKey, LarkBinStr* pIV);

/** Restores what LARK_CRYPT_GetChangedKeyAndIV gave, in any handle. Decrypting needs a session as well: set that first.
 *  A state is taken only as the cipher, key length and mode (CBC) that it names, and its round keys must be sound for
 *  that cipher: LARK_ERR_BAD_KEY_LENGTH, with nothing changed, for a state made by another cipher or key length (DES's
 *  and SEED's among them, which are of one length, whatever name the state is given: DES round keys pass only as
 *  the schedule of a DES key, and never as another cipher's), for one that is not whole, and when a session is set
 *  for another cipher or key length; LARK_ERR_BAD_IV_LENGTH for an IV of another length than the cipher's block. */
LARK_EXPORT int LARK_CRYPT_SetChangedKeyAndIV(LarkApiContext* ctx, unsigned int symAlg, const LarkBinStr* pKey,
                                              const LarkBinStr* pIV);

/** Encrypts under the session; a null plaintext is the empty one. Outside the change-IV chain every message starts from
 *  the same IV. LARK_ERR_NO_SESSION_KEY, LARK_ERR_ENCRYPT. */
LARK_EXPORT int LARK_CRYPT_Encrypt(LarkApiContext* ctx, const LarkBinStr* pPlainText, LarkBinStr* pCipherText);

/** Nothing but the padding is checked: success does not prove the key. LARK_ERR_NO_SESSION_KEY, LARK_ERR_DECRYPT. */
LARK_EXPORT int LARK_CRYPT_Decrypt(LarkApiContext* ctx, const LarkBinStr* pCipherText, LarkBinStr* pPlainText);

/* Generators. */

/** LARK_ERR_RANDOM, also for a length that a LarkBinStr cannot hold. */
LARK_EXPORT int LARK_CRYPT_GenRandom(LarkApiContext* ctx, unsigned int length, LarkBinStr* pRandom);

/** Takes a LARK_KEYPAIR_* code; pPubKey gets a SubjectPublicKeyInfo. KCDSA keys share built-in domain parameters.
 *  LARK_ERR_UNSUPPORTED_KEY_ALGORITHM, LARK_ERR_GENERATE_KEY_PAIR. */
LARK_EXPORT int LARK_CRYPT_GenKeyPair(LarkApiContext* ctx, unsigned int algorithm, LarkBinStr* pPriKey,
                                      LarkBinStr* pPubKey);

/* Public-key operations. */

/** Hashes the content with a LARK_HASH_* and signs it. RSA takes MD5, SHA-1, SHA-256 and SHA-512, under PSS the middle
 *  two. KCDSA takes SHA-1, with 2,048 bits SHA-256 too, and needs publicKey, which may otherwise be null.
 *
 *  With LARK_HASH_PREHASHED the content is the digest, and with LARK_HASH_DEFAULT it is signed as it stands: both are
 *  for RSA alone, and always PKCS#1 v1.5. LARK_ERR_UNSUPPORTED_HASH, LARK_ERR_NOT_RSA_KEY, LARK_ERR_SIGN.
 *
 *  A v1.5 signature whose block holds a bare digest, without its DigestInfo, verifies here and in every verifier of
 *  the library, for older signers write it so. A key whose signatures others verify must therefore never sign a
 *  caller-chosen value with LARK_HASH_DEFAULT (nor encrypt one with LARK_KEY_PRIVATE in LARK_CRYPT_AsymEncrypt): 32
 *  such octets are the SHA-256 of some document, message or certificate, which would then count as signed. */
LARK_EXPORT int LARK_CRYPT_Sign(LarkApiContext* ctx, const LarkBinStr* publicKey, const LarkBinStr* privateKey,
                                unsigned int hashAlg, const LarkBinStr* content, LarkBinStr* pSignature);

/** The counterpart of LARK_CRYPT_Sign: 0 for a valid signature, as a rule LARK_ERR_BAD_SIGNATURE otherwise. A PKCS#1
 *  v1.5 block of the bare digest verifies too: see LARK_CRYPT_Sign. */
LARK_EXPORT int LARK_CRYPT_Verify(LarkApiContext* ctx, const LarkBinStr* publicKey, unsigned int hashAlg,
                                  const LarkBinStr* content, const LarkBinStr* signature);

/** RSA on one block, with LARK_KEY_PUBLIC or LARK_KEY_PRIVATE; the latter always pads as a signature does, and so
 *  signs the block: never with a key whose signatures others verify (see LARK_CRYPT_Sign). OAEP takes
 *  the hash of LARK_API_SetHashAlgo, else the one that the certificate was signed with, else SHA-1.
 *  LARK_ERR_UNSUPPORTED_KEY_TYPE, LARK_ERR_ENCRYPT. */
LARK_EXPORT int LARK_CRYPT_AsymEncrypt(LarkApiContext* ctx, unsigned int keyType, const LarkBinStr* key,
                                       const LarkBinStr* data, LarkBinStr* pEncData);

/** Undoes what the other half of the pair did. OAEP takes the hash of LARK_API_SetHashAlgo, else SHA-1.
 *  LARK_ERR_UNSUPPORTED_KEY_TYPE, LARK_ERR_DECRYPT. */
LARK_EXPORT int LARK_CRYPT_AsymDecrypt(LarkApiContext* ctx, unsigned int keyType, const LarkBinStr* key,
                                       const LarkBinStr* encData, LarkBinStr* pData);

/* Hashes and MACs. Null data is the empty message. */

/** Takes one of the five hashes, without flags. LARK_ERR_UNSUPPORTED_HASH. */
LARK_EXPORT int LARK_CRYPT_Hash(LarkApiContext* ctx, unsigned int hashAlg, const LarkBinStr* data, LarkBinStr* pDigest);

/** Takes a LARK_MAC_* code. The password is the key as it stands; LARK_MAC_DES takes its first 8 bytes and needs as
 *  many. LARK_ERR_UNSUPPORTED_MAC, LARK_ERR_MAKE_MAC. */
LARK_EXPORT int LARK_CRYPT_GenMAC(LarkApiContext* ctx, unsigned int macAlg, const char* password,
                                  const LarkBinStr* data, LarkBinStr* pMAC);

/** The same with a password of any bytes. */
LARK_EXPORT int LARK_CRYPT_GenMAC2(LarkApiContext* ctx, unsigned int macAlg, const LarkBinStr* password,
                                   const LarkBinStr* data, LarkBinStr* pMAC);

/** Compares the whole MAC, in constant time. LARK_ERR_UNSUPPORTED_MAC, LARK_ERR_BAD_MAC. */
LARK_EXPORT int LARK_CRYPT_VerifyMAC(LarkApiContext* ctx, unsigned int macAlg, const char* password,
                                     const LarkBinStr* data, const LarkBinStr* mac);

/** The same with a password of any bytes. */
LARK_EXPORT int LARK_CRYPT_VerifyMAC2(LarkApiContext* ctx, unsigned int macAlg, const LarkBinStr* password,
                                      const LarkBinStr* data, const LarkBinStr* mac);

#endif /* LARK_CRYPT_H */
