/*
 * Private keys under a password: PKCS#8 key files (RFC 5208) and PKCS#12 files (RFC 7292). All values are DER, and a
 * private key is an unencrypted PKCS#8 PrivateKeyInfo unless it is called encrypted.
 */
#ifndef LARK_KEYFILE_H
#define LARK_KEYFILE_H

#include "lark/types.h"

/* The sizes of the buffers that LARK_PRIKEY_GetPriKeyInfo fills. */
#define LARK_PRIKEY_ALGORITHM_SIZE 128
#define LARK_PRIKEY_KEYLEN_SIZE 20

/* Beside the cipher of LARK_PRIKEY_Encrypt: the function of PBKDF2. The default is HMAC-SHA1. */
#define LARK_PRIKEY_PRF_HMAC_SHA1 0x100
#define LARK_PRIKEY_PRF_HMAC_SHA256 0x400

/* The options of a PFX. */
#define LARK_PFX_WITH_CA_CERTS 0x08  /**< add the chain of the (last) certificate, found as for LARK_CERT_Verify */
#define LARK_PFX_ENCRYPTED_KEYS 0x10 /**< the keys are given, or wanted (every one), as EncryptedPrivateKeyInfo */

/** Writes "RSA", "KCDSA" or "Unknown", and a size such as "2048 Bits" or "Unknown". LARK_ERR_BAD_PRIVATE_KEY. */
LARK_EXPORT int LARK_PRIKEY_GetPriKeyInfo(LarkApiContext* ctx, const LarkBinStr* PrivateKeyInfo, char* Algorithm,
                                          char* KeyLen);

/**
 * Encrypts with a LARK_CIPHER_* code, to which a LARK_PRIKEY_PRF_* may be added: PBES2 with 1,024 iterations and a
 * random salt, or PBES1 for single DES. LARK_ERR_UNSUPPORTED_CIPHER, LARK_ERR_UNSUPPORTED_MAC,
 * LARK_ERR_BAD_PRIVATE_KEY, also for a key that LARK_PRIKEY_Decrypt would not give back: nothing is written that the
 * same password does not open.
 */
LARK_EXPORT int LARK_PRIKEY_Encrypt(LarkApiContext* ctx, unsigned int SymAlg, const char* Passwd,
                                    const LarkBinStr* PrivateKey, LarkBinStr* pEncPriKey);

/**
 * Every failure to decrypt, or to read what was decrypted, is LARK_ERR_WRONG_KEY_PASSWORD with one text: it opens only
 * to a complete RSA or KCDSA private key whose parts agree, in DER with nothing in it unread (no component after its
 * attributes, no octet after its RSAPrivateKey). Parameters that cannot be used are
 * LARK_ERR_BAD_ENCRYPTED_KEY: an iteration count below 1 or above 10,000,000, a PBKDF2 keyLength that is not the
 * cipher's, PBES1 with RC2 (a 64-bit key), an unknown scheme.
 */
LARK_EXPORT int LARK_PRIKEY_Decrypt(LarkApiContext* ctx, const char* Passwd, const LarkBinStr* EncPriKey,
                                    LarkBinStr* pPriKey);

/** Encrypts anew with the same cipher and iteration count. Fails as LARK_PRIKEY_Decrypt does. */
LARK_EXPORT int LARK_PRIKEY_ChangePasswd(LarkApiContext* ctx, const char* OldPasswd, const char* NewPasswd,
                                         const LarkBinStr* EncPriKey, LarkBinStr* pNewPriKey);

/** 0 when the key belongs to the certificate: its public values are the certificate's (RSA n and e, KCDSA p, q and g,
 *  by value) and a KCDSA x gives the certificate's y under them. Else LARK_ERR_KEY_PAIR_MISMATCH. */
LARK_EXPORT int LARK_PRIKEY_CheckKeyPair(LarkApiContext* ctx, const LarkBinStr* Cert, const LarkBinStr* PriKey);

/**
 * Writes a PFX with the key under triple DES, the certificates under 40-bit RC2, and a MAC with SHA-1, each with a
 * salt drawn from the generator. Option takes LARK_PFX_* bits. Each key must be one that the import opens
 * (LARK_ERR_BAD_PRIVATE_KEY otherwise: DER, its parts agreeing) and its certificate's (LARK_ERR_KEY_PAIR_MISMATCH);
 * one given encrypted must open under Passwd (LARK_ERR_BAD_PRIVATE_KEY otherwise). LARK_ERR_PFX_EXPORT, also when
 * the generator fails.
 */
LARK_EXPORT int LARK_PFX_Export(LarkApiContext* ctx, unsigned int Option, const char* Passwd, const LarkBinStr* Cert,
                                const LarkBinStr* PriKey, LarkBinStr* pPFX);

/** The same with the caller's CA certificates, a SEQUENCE OF Certificate. */
LARK_EXPORT int LARK_PFX_Export2(LarkApiContext* ctx, const char* Passwd, const LarkBinStr* Cert,
                                 const LarkBinStr* PriKey, const LarkBinStr* CaPubs, LarkBinStr* pPFX);

/** These two take up to ten pairs, as two object sets (LARK_UTIL_AddObject) in the same order. */
LARK_EXPORT int LARK_PFX_ExportMultiPair(LarkApiContext* ctx, unsigned int Option, const char* Passwd,
                                         const LarkBinStr* Certs, const LarkBinStr* PriKeys, LarkBinStr* pPFX);
LARK_EXPORT int LARK_PFX_ExportMultiPair2(LarkApiContext* ctx, const char* Passwd, const LarkBinStr* Certs,
                                          const LarkBinStr* PriKeys, const LarkBinStr* CaPubs, LarkBinStr* pPFX);

/**
 * Opens a PFX of exactly one pair, protected by the PKCS#12 algorithms; a shrouded key may also be under PBES2 or
 * PBES1, as LARK_PFX_ENCRYPTED_KEYS passes one on. A key and a certificate are a pair by their localKeyId; a key that
 * has none takes the one certificate without localKeyId whose public key is the key's, as OpenSSL writes them with
 * -nocerts -certfile. A localKeyId that names no certificate, or no key, ties nothing: such a key is paired by its key
 * too, and such a certificate may be the one that holds a key. Keys are checked against at most 1,000 certificates in
 * all (LARK_ERR_PFX_IMPORT beyond).
 * pCaPubs gets the other certificates, in the file's order, and is left alone when there are none.
 * What is in the clear is checked first: its iteration counts must each lie from 1 to 10,000,000 and add up,
 * with the MAC's, to at most 30,000,000, and it may hold at most ten keys (LARK_ERR_PFX_IMPORT); a MAC must be
 * HMAC-SHA1 (LARK_ERR_UNSUPPORTED_MAC), and PBES2 around an EncryptedData, as OpenSSL 3 writes it without -legacy, is
 * LARK_ERR_UNSUPPORTED_CIPHER. Then the MAC is checked before anything is decrypted. A wrong MAC, and every failure
 * once anything has been decrypted (octets after the decrypted element, a key whose parts do not agree or that is not
 * the certificate of its localKeyId, a certificate bag that does not decode), is LARK_ERR_PFX_WRONG_PASSWORD with one
 * text. A file without MacData is accepted. LARK_ERR_KEY_PAIR_MISMATCH for such a key in a file that holds nothing
 * encrypted, and, whatever was decrypted, for a key without localKeyId that no certificate holds; LARK_ERR_PFX_IMPORT
 * for one that two different certificates hold, and for a malformed file.
 */
LARK_EXPORT int LARK_PFX_Import(LarkApiContext* ctx, const char* Passwd, const LarkBinStr* PFX, LarkBinStr* pCert,
                                LarkBinStr* pPriKey, LarkBinStr* pCaPubs);

/**
 * These two give every pair, as two object sets. Of Option only LARK_PFX_ENCRYPTED_KEYS counts: then every key given
 * is an EncryptedPrivateKeyInfo that LARK_PRIKEY_Decrypt opens under Passwd to that key. A shrouded key is given as
 * the file holds it (and opened all the same, to check it against its certificate); a key that the file holds in the
 * clear, in a keyBag, is encrypted as LARK_PRIKEY_Encrypt encrypts with LARK_CIPHER_SEED (PBES2, PBKDF2 with
 * HMAC-SHA1 and 1,024 iterations, a salt of its own), or the file is refused: LARK_ERR_KEY_ENCRYPT without random
 * bytes. Without the option every key is a PrivateKeyInfo.
 */
LARK_EXPORT int LARK_PFX_ImportMultiPair(LarkApiContext* ctx, const char* Passwd, const LarkBinStr* PFX,
                                         LarkBinStr* pCerts, LarkBinStr* pPriKeys, LarkBinStr* pCaPubs);
LARK_EXPORT int LARK_PFX_ImportMultiPair2(LarkApiContext* ctx, unsigned int Option, const char* Passwd,
                                          const LarkBinStr* PFX, LarkBinStr* pCerts, LarkBinStr* pPriKeys,
                                          LarkBinStr* pCaPubs);

#endif /* LARK_KEYFILE_H */
