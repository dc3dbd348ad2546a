/*
 * Encrypted messages: EnvelopedData and EncryptedData (RFC 5652), and data that is signed and enveloped. Certificates
 * are DER, and private keys unencrypted PKCS#8. The openers take a message bare or inside a ContentInfo.
 *
 * Every message that is enveloped or opened leaves its cipher, key and IV as the session key of the handle: see
 * LARK_CRYPT_GetKeyAndIV. Encryption alone does not protect a message against changes.
 */
#ifndef LARK_ENVELOPE_H
#define LARK_ENVELOPE_H

#include "lark/cms.h"

/**
 * Encrypts Content, which may be null, with a LARK_CIPHER_* for the holder of an RSA certificate.
 * Option takes LARK_CMS_CONTENT_INFO, LARK_CMS_SESSION_KEY and LARK_CMS_ANY_KEY_USAGE;
 * LARK_CRYPT_SetRSAVersion chooses OAEP. LARK_ERR_BAD_CERT, LARK_ERR_NOT_ENCRYPTION_CERT, LARK_ERR_UNSUPPORTED_CIPHER,
 * LARK_ERR_NO_SESSION_KEY, LARK_ERR_MAKE_ENVELOPED_DATA. The second is another name for the first, as in all the pairs
 * below. Every export of this header that cannot make or open a message for want of random bytes (the content key,
 * PKCS#1 padding, the blinding of RSA) fails with LARK_ERR_RANDOM.
 */
LARK_EXPORT int LARK_CMS_MakeEnvelopedData(LarkApiContext* ctx, unsigned int Option, const LarkBinStr* RecCert,
                                           const LarkBinStr* Content, int SymAlg, LarkBinStr* pEnvelopedData);
LARK_EXPORT int LARK_CMS_EncryptData(LarkApiContext* ctx, unsigned int Option, const LarkBinStr* RecCert,
                                     const LarkBinStr* Content, int SymAlg, LarkBinStr* pEnvelopedData);

/** The same for an object set (LARK_UTIL_AddObject) of certificates. LARK_ERR_BAD_CERT_IN_SET. */
LARK_EXPORT int LARK_CMS_MakeEnvelopedDataWithMultiRecipients(LarkApiContext* ctx, unsigned int Option,
                                                              const LarkBinStr* RecCert, const LarkBinStr* Content,
                                                              int SymAlg, LarkBinStr* pEnvelopedData);
LARK_EXPORT int LARK_CMS_EncryptDataWithMultiReps(LarkApiContext* ctx, unsigned int Option, const LarkBinStr* RecCert,
                                                  const LarkBinStr* Content, int SymAlg, LarkBinStr* pEnvelopedData);

/**
 * Decrypts an EnvelopedData by the caller's own RecipientInfo, past any others. LARK_ERR_NOT_A_RECIPIENT,
 * LARK_ERR_BAD_ENVELOPED_DATA; LARK_ERR_DECRYPT alike for a wrong private key, a damaged content and an IV that is
 * not one block of the cipher. A key block that the private key refuses gives a decoy key, derived from the
 * block under a secret of the private key's own, that decrypts the content as a wrong key would, so that the answer
 * tells an attacker nothing, on this handle or another (RFC 3218, 2.3.2).
 */
LARK_EXPORT int LARK_CMS_ProcessEnvelopedData(LarkApiContext* ctx, const LarkBinStr* MyCert, const LarkBinStr* MyPriKey,
                                              const LarkBinStr* EnvData, LarkBinStr* pData);
LARK_EXPORT int LARK_CMS_DecryptData(LarkApiContext* ctx, const LarkBinStr* MyCert, const LarkBinStr* MyPriKey,
                                     const LarkBinStr* EnvData, LarkBinStr* pData);

/** Counts the recipients, which must all be named by certificates, and keeps their names in the handle. */
LARK_EXPORT int LARK_CMS_GetEnvDataRecipCnt(LarkApiContext* ctx, const LarkBinStr* EnvData, unsigned int* pCnt);

/**
 * Names a recipient of the message last counted, from 0: by issuer and serial number, or by key identifier. Each of
 * the three buffers has Size bytes; numbers are hexadecimal, and what does not apply is empty.
 * LARK_ERR_NO_RECIPIENT_INFOS, LARK_ERR_INDEX_OUT_OF_RANGE, LARK_ERR_BUFFER_TOO_SMALL.
 */
LARK_EXPORT int LARK_CMS_GetEnvDataRecipInfo(LarkApiContext* ctx, int Index, int Size, char* pszIssuerName,
                                             char* pszSerialNum, char* pszSubjectKeyID);

/**
 * Signs and then envelopes: a SignedData inside an EnvelopedData or, with LARK_CMS_PKCS7, a SignedAndEnvelopedData
 * (RFC 2315). It takes the signing options too, but always carries the content. Fails as signing and enveloping do, or
 * with LARK_ERR_MAKE_SIGNED_ENVELOPED.
 */
LARK_EXPORT int LARK_CMS_MakeSignedAndEnvData(LarkApiContext* ctx, unsigned int Option, const LarkBinStr* SignerCert,
                                              const LarkBinStr* SignerPriKey, const LarkBinStr* RecipCert,
                                              const LarkBinStr* Content, int SymAlg,
                                              LarkBinStr* pSignedAndEnvlopedData);
LARK_EXPORT int LARK_CMS_SignAndEncData(LarkApiContext* ctx, unsigned int Option, const LarkBinStr* SignerCert,
                                        const LarkBinStr* SignerPriKey, const LarkBinStr* RecipCert,
                                        const LarkBinStr* Content, int SymAlg, LarkBinStr* pSignedAndEnvlopedData);

/**
 * Decrypts and verifies the form that LARK_CMS_PKCS7 names, and gives the first signer's certificate. That is NOT
 * validated: pass it to LARK_CERT_Verify. LARK_ERR_NO_SIGNER_CERT; LARK_ERR_BAD_SIGNED_ENVELOPED in the PKCS#7 form;
 * in the other, LARK_ERR_BAD_SIGNED_DATA and the statuses of LARK_CMS_ProcessEnvelopedData. A refused key block gives
 * a decoy key in both, as there. A message of more than LARK_CMS_OTHER_CERTS SignerInfos is refused as bad before any
 * signature is checked. Each signer hashes the whole content: together they may hash sixteen times the
 * message and 16 MiB besides, or the message is refused as bad.
 */
LARK_EXPORT int LARK_CMS_ProcessSignedAndEnvData(LarkApiContext* ctx, unsigned int Option, const LarkBinStr* MyCert,
                                                 const LarkBinStr* MyPriKey, const LarkBinStr* SignedAndEnvData,
                                                 LarkBinStr* pData, LarkBinStr* pSignerCert);
LARK_EXPORT int LARK_CMS_VerifyAndDecData(LarkApiContext* ctx, unsigned int Option, const LarkBinStr* MyCert,
                                          const LarkBinStr* MyPriKey, const LarkBinStr* SignedAndEnvData,
                                          LarkBinStr* pData, LarkBinStr* pSignerCert);

/** Encrypts under the session key. Any Option but 0 asks for a ContentInfo. LARK_ERR_NO_SESSION_KEY. */
LARK_EXPORT int LARK_CMS_MakeEncryptedData(LarkApiContext* ctx, unsigned int Option, const LarkBinStr* Content,
                                           LarkBinStr* pEncryptedData);

/**
 * Decrypts with the caller's key, and the cipher and IV of the message. The key is of that cipher's length: a longer
 * one is refused, never cut to fit. LARK_ERR_BAD_ENCRYPTED_DATA.
 */
LARK_EXPORT int LARK_CMS_ProcessEncryptedData(LarkApiContext* ctx, const LarkBinStr* pKey,
                                              const LarkBinStr* EncryptedData, LarkBinStr* pData);

#endif /* LARK_ENVELOPE_H */
