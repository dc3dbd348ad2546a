/*
 * Keys and certificates on a PKCS#11 token, whose module LARK_MEDIA_Load has loaded.
 *
 * A key ID, the CKA_ID of a key pair's objects, names a key; LARK_PKCS11_GetCertInfo tells it. Whatever uses a private
 * key or changes the token needs a login. Most functions may give LARK_ERR_TOKEN_NO_SESSION,
 * LARK_ERR_TOKEN_NOT_LOGGED_IN, LARK_ERR_TOKEN_NO_OBJECT, or a LARK_ERR_TOKEN_* status with the module's CKR_ code in
 * its message.
 *
 * A certificate on the token is a public object, which anyone may delete and write in a session without a PIN: what
 * the token holds under a key ID says nothing of who issued it. The token's CMP exports (cmp.h) take it for the
 * caller's word for its CA only through the CA certificate that the caller gave, a trusted root or one in
 * LARK_CERT_SetCaPubs (a trusted root above it does not do), and otherwise give LARK_ERR_CMP_UNTRUSTED_ANSWER before
 * anything is sent: give the CA certificate in LARK_CERT_SetCaPubs first.
 */
#ifndef LARK_PKCS11_H
#define LARK_PKCS11_H

#include "lark/types.h"

/** The entries of a slot list. A module with more tokens than this is refused. */
#define LARK_PKCS11_MAX_SLOTS 5

/** The texts keep the token's trailing blanks. A figure that is too large, or unavailable, is 0xFFFFFFFF. */
typedef struct LarkTokenInfo {
    char label[33];
    char model[17];
    unsigned int ulTotalPublicMemory;
    unsigned int ulFreePublicMemory;
    unsigned int ulTotalPrivateMemory;
    unsigned int ulFreePrivateMemory;
} LarkTokenInfo;

/** What a key pair is for. */
enum LarkTokenKeyType { LARK_TOKEN_SIGNING = 1, LARK_TOKEN_KEY_MANAGEMENT = 2 };

/*
 * Slots and sessions. A handle has one session at a time. The handles of a process share each module: the first that
 * needs it initialises it, with CKF_OS_LOCKING_OK, and the last that lets it go finalises it. A module that answers
 * CKR_CANT_LOCK, or that another part of the process initialised, gets the library's calls one at a time. Closing,
 * listing the slots anew, unloading and finishing end only the handle's own session.
 */

/** The pReserved of C_Initialize, for the next time that the module is initialised, with no mutex functions. */
LARK_EXPORT int LARK_PKCS11_SetInitArgs(LarkApiContext* ctx, unsigned long long pReserved);

/** ERASES the token in the first slot, and sets its PINs. */
LARK_EXPORT int LARK_PKCS11_InitToken(LarkApiContext* ctx, const char* pszSoPIN, const char* pszUserPIN);

/** The same for a slot of LARK_PKCS11_GetSlotList. The label may be null. */
LARK_EXPORT int LARK_PKCS11_InitTokenWithSlotID(LarkApiContext* ctx, unsigned int nSlotID, const char* pszSoPIN,
                                                const char* pszUserPIN, const char* pszLabel);

/**
 * Ends an open session, and fills LARK_PKCS11_MAX_SLOTS entries with the slots that hold a token. LARK_ERR_NO_CARD. A
 * module whose list keeps growing between its count and its entries is refused with LARK_ERR_TOKEN_SLOT_LIST.
 */
LARK_EXPORT int LARK_PKCS11_GetSlotList(LarkApiContext* ctx, unsigned int* pSlotList, unsigned int* pSlotCount);

/** Needs the slot list but no session: LARK_ERR_CRYPTOKI_NOT_READY. */
LARK_EXPORT int LARK_PKCS11_GetTokenInfo(LarkApiContext* ctx, unsigned int nSlotID, LarkTokenInfo* pTokenInfo);

/**
 * Opens a session on the first slot and, given a PIN, logs in. After LARK_ERR_TOKEN_WRONG_PIN the session is open;
 * after LARK_ERR_TOKEN_OPEN_SESSION the one before is, as it was, with a signature begun in it.
 */
LARK_EXPORT int LARK_PKCS11_OpenSession(LarkApiContext* ctx, const char* pszPIN);

/** The same: no name is compared. A module kind of 0 is the one that the file name of the module tells. */
LARK_EXPORT int LARK_PKCS11_OpenSessionWithTokenName(LarkApiContext* ctx, const char* pszPIN, unsigned int nModuleKind);

/** The same for a slot of LARK_PKCS11_GetSlotList. */
LARK_EXPORT int LARK_PKCS11_OpenSessionWithSlotID(LarkApiContext* ctx, unsigned int nSlotID, const char* pszPIN,
                                                  unsigned int nModuleKind);

/**
 * LARK_ERR_TOKEN_WRONG_PIN, which leaves the handle's login as it was. A token logs in the whole process at once; a PIN
 * given while the process is logged in already is compared with the one that logged it in, so a wrong one is refused
 * on every handle. Where another part of the process logged in, or after five PINs in a row that the comparison alone
 * refused (the token counts none of them), the login is made anew when no other handle has a session on any token,
 * and the token judges; while one has, any PIN is refused with LARK_ERR_TOKEN_LOGIN until a logout. A road to a token
 * whose token info fails or names another serial number may lead to the same token, so it counts as the same.
 */
LARK_EXPORT int LARK_PKCS11_Login(LarkApiContext* ctx, const char* pszPIN);

/** Without a session there is nothing to do. It logs out every handle of the process on the token. */
LARK_EXPORT int LARK_PKCS11_Logout(LarkApiContext* ctx);

/**
 * Closes the session, and logs out first where no other handle has a session: the login of the process ends with the
 * last session. The module is finalised when no other handle uses it.
 */
LARK_EXPORT int LARK_PKCS11_CloseSession(LarkApiContext* ctx);

/** LARK_ERR_TOKEN_WRONG_PIN. */
LARK_EXPORT int LARK_PKCS11_ChangePIN(LarkApiContext* ctx, const char* pszOldPIN, const char* pszNewPIN);

/* Objects */

/** Counts the certificates, 100 at most. */
LARK_EXPORT int LARK_PKCS11_GetCertCnt(LarkApiContext* ctx, unsigned int* pCertCnt);

/** The LarkTokenKeyType, subject and key ID of a certificate, counted from 0. LARK_ERR_INDEX_OUT_OF_RANGE. */
LARK_EXPORT int LARK_PKCS11_GetCertInfo(LarkApiContext* ctx, unsigned int nIndex, unsigned int* pCertType,
                                        LarkBinStr* pCertDN, LarkBinStr* pKeyID);

/**
 * Needs no login. Of any size, up to 1 MiB. Every object that the token finds counts only once it shows the class and
 * key ID (or label) asked for itself; a key ID under which the token holds two certificates gives LARK_ERR_TOKEN_FIND,
 * as do two keys under one for the exports that use a key. Where the session sees the key ID's private key, a
 * certificate of another key is not the key ID's: LARK_ERR_TOKEN_NO_OBJECT. Without the login it is what the token
 * holds, which anyone may have put there without the PIN: validate it as any certificate.
 */
LARK_EXPORT int LARK_PKCS11_ReadCert(LarkApiContext* ctx, const LarkBinStr* pKeyID, LarkBinStr* pCert);

/** The identity random that was stored with a signing key: only a private object counts, which needs the login. */
LARK_EXPORT int LARK_PKCS11_ReadRandomForVID(LarkApiContext* ctx, const LarkBinStr* pKeyID, LarkBinStr* pRandom);

/**
 * Imports an unencrypted PKCS#8 key. LARK_ERR_KEY_PAIR_MISMATCH, LARK_ERR_TOKEN_KEY_ID_EXISTS, and
 * LARK_ERR_BAD_PRIVATE_KEY for a key that LARK_PRIKEY_Decrypt would not give back (not DER, or its parts disagreeing),
 * before the token is touched.
 */
LARK_EXPORT int LARK_PKCS11_WriteCertAndPriKey(LarkApiContext* ctx, const LarkBinStr* pCert, const LarkBinStr* pPriKey);

/** Destroys whatever the token holds under the key ID, two objects of a kind as well, which may be nothing. */
LARK_EXPORT int LARK_PKCS11_DeleteCertAndPriKey(LarkApiContext* ctx, const LarkBinStr* pKeyID);

/** Generates a LARK_KEYPAIR_* pair for a LarkTokenKeyType. KCDSA is for signing only. */
LARK_EXPORT int LARK_PKCS11_GenKeyPair(LarkApiContext* ctx, unsigned int AsymAlg, unsigned int KeyType,
                                       LarkBinStr* pKeyID);

/*
 * Signatures: RSA with PKCS#1 v1.5, or KCDSA, over SHA-1 or SHA-256. The hash is that of LARK_API_SetHashAlgo, else the
 * one that the key's certificate is signed with. Messages come in a ContentInfo unless LARK_CMS_SetOption says
 * otherwise. Every export that signs with the key's certificate (the SignData, SignAndEnvData and Tessel exports, and
 * the token's CMP requests) refuses one whose key does not read to its end, or is not the token's key by value (an
 * RSA key's modulus and exponent as the private key shows them, else the key ID's public key), with
 * LARK_ERR_KEY_PAIR_MISMATCH before the token signs or anything is sent.
 */

/**
 * A key without a certificate signs over SHA-1, unless a hash is set. An RSA signature that the token gives in another
 * length than the modulus's, or an empty one, is LARK_ERR_SIGN, here and in every signing export.
 */
LARK_EXPORT int LARK_PKCS11_Sign(LarkApiContext* ctx, const LarkBinStr* pKeyID, const LarkBinStr* pData,
                                 LarkBinStr* pSignature);

/**
 * LARK_ERR_BAD_SIGNATURE. The public key that verifies, as the one that LARK_PKCS11_Encrypt encrypts to, is the pair of
 * the key ID's private key, by value or, where the private key shows no numbers, by the token's own verification of
 * what it signs: anyone may create and delete public keys and certificates without the PIN. Two public keys under the
 * key ID give LARK_ERR_TOKEN_FIND; one of another key is not used. Only the login shows the private key: without it,
 * LARK_ERR_TOKEN_NOT_LOGGED_IN.
 */
LARK_EXPORT int LARK_PKCS11_Verify(LarkApiContext* ctx, const LarkBinStr* pKeyID, const LarkBinStr* pData,
                                   const LarkBinStr* pSignature);

/** Makes a CMS SignedData with the current time. */
LARK_EXPORT int LARK_PKCS11_SignData(LarkApiContext* ctx, const LarkBinStr* pKeyID, const LarkBinStr* pData,
                                     LarkBinStr* pSignedData);

/** The same, without the content in it. */
LARK_EXPORT int LARK_PKCS11_SignData_NoContent(LarkApiContext* ctx, const LarkBinStr* pKeyID, const LarkBinStr* pData,
                                               LarkBinStr* pSignedData);

/* Encryption */

/**
 * With a key ID, RSA with PKCS#1 v1.5. With a null one, the handle's session key: triple DES, SEED or ARIA-128 in CBC
 * mode, for results of up to 2,048 bytes.
 */
LARK_EXPORT int LARK_PKCS11_Encrypt(LarkApiContext* ctx, const LarkBinStr* pKeyID, const LarkBinStr* pPlainText,
                                    LarkBinStr* pCipherText);

/** The reverse. With RSA, never let a stranger learn whether it failed (RFC 3218, 2.3). */
LARK_EXPORT int LARK_PKCS11_Decrypt(LarkApiContext* ctx, const LarkBinStr* pKeyID, const LarkBinStr* pCipherText,
                                    LarkBinStr* pPlainText);

/**
 * Opens a CMS EnvelopedData, whose key becomes the session key. Where the token offers raw RSA (CKM_RSA_X_509) for
 * the key, the block is opened so and unpadded here in constant time, PKCS#1 v1.5 or RSAES-OAEP over SHA-1 or SHA-256
 * (its mask's hash too); elsewhere it goes to the token as CKM_RSA_PKCS or CKM_RSA_PKCS_OAEP. pPlainText may be null;
 * a message without content then loads its key alone. A key block that is refused, by us or by any failure of
 * C_Decrypt, or that is empty or longer than the modulus, gives a decoy key derived from the block under a secret that
 * only the token's key gives, with content or without: the call does not tell them apart, and one block loads one key
 * on every handle (RFC 3218, 2.3.2). LARK_ERR_NOT_A_RECIPIENT, LARK_ERR_BAD_ENVELOPED_DATA.
 */
LARK_EXPORT int LARK_PKCS11_DecryptData(LarkApiContext* ctx, const LarkBinStr* pKeyID, const LarkBinStr* pEnvelopedData,
                                        LarkBinStr* pPlainText);

/** Makes a PKCS#7 signedAndEnvelopedData under the session key. LARK_ERR_NO_SESSION_KEY. */
LARK_EXPORT int LARK_PKCS11_SignAndEnvData(LarkApiContext* ctx, const LarkBinStr* pKeyID,
                                           const LarkBinStr* pRecipientCert, const LarkBinStr* pData,
                                           LarkBinStr* pSignedAndEnvelopedData);

/**
 * Opens one, whose key becomes the session key, with the decoy key of LARK_PKCS11_DecryptData for a refused block. The
 * signer's certificate is NOT validated. LARK_ERR_BAD_SIGNED_ENVELOPED, LARK_ERR_NO_SIGNER_CERT.
 */
LARK_EXPORT int LARK_PKCS11_VerifyAndDecData(LarkApiContext* ctx, const LarkBinStr* pKeyID,
                                             const LarkBinStr* pSignedAndEnvlopedData, LarkBinStr* pPlainText,
                                             LarkBinStr* pSignerCert);

/*
 * Split signing, for modules that choose the RSA key themselves and write its handle through the last argument of
 * C_SignInit. A standard module cannot serve. mechParam is 104 bytes that only the module understands; the login
 * follows the choice, then the certificate of the chosen key is read, and pKeyID receives the ID of that key.
 */

#define OPT_TESSEL_SIGNINIT_ONLY 0x1000 /**< stop once the key is chosen */
#define OPT_TESSEL_SIGN_ONLY 0x2000     /**< go on from there, in the same session, with pKeyID as an input */

/** Without data, signs the subject of the chosen certificate as "/C=../O=../OU=../CN=..". */
LARK_EXPORT int LARK_PKCS11_Sign4Tessel(LarkApiContext* ctx, const char* pin, const LarkBinStr* pData,
                                        const void* mechParam, LarkBinStr* pKeyID, LarkBinStr* pSignature);

/** signTime is YYYYMMDDhhmmss, local or followed by Z, or null for now. */
LARK_EXPORT int LARK_PKCS11_SignData4Tessel(LarkApiContext* ctx, const char* pin, const LarkBinStr* pData,
                                            const char* signTime, const void* mechParam, LarkBinStr* pKeyID,
                                            LarkBinStr* pSignedData);

/** The option takes the two bits above and LARK_CMS_CONTENT_INFO. */
LARK_EXPORT int LARK_PKCS11_SignAndEnvData4Tessel(LarkApiContext* ctx, unsigned int option, const char* pin,
                                                  const LarkBinStr* pRecipientCert, const LarkBinStr* pData,
                                                  const void* mechParam, LarkBinStr* pKeyID,
                                                  LarkBinStr* pSignedAndEnvelopedData);

/**
 * Checks a token's driver files, given as paths between commas, against their signed list, before they are loaded. The
 * caller vouches for the certificate. Give each the absolute path that LARK_MEDIA_Load is then given: a bare file name
 * is read here from the current folder, while LARK_MEDIA_Load seeks one along the loader's search path, so the two
 * could be different files. LARK_ERR_BAD_DRIVER_INFO, LARK_ERR_DRIVER_NOT_LISTED, LARK_ERR_DRIVER_INTEGRITY,
 * LARK_ERR_DRIVER_FILES_MISSING, LARK_ERR_FILE_READ.
 */
LARK_EXPORT int LARK_PKCS11_VerifySignatureValue(LarkApiContext* ctx, const char* pszLibPaths,
                                                 const LarkBinStr* pSignerCert, const LarkBinStr* pSignatureToken);

#endif /* LARK_PKCS11_H */
