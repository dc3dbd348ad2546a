/*
 * Signed messages: CMS SignedData (RFC 5652) and PKCS#7 signedData (RFC 2315), in DER.
 *
 * Verifying a message proves that the holder of a certificate in it signed the content. It does NOT validate that
 * certificate: pass it to LARK_CERT_Verify before trusting the signer.
 */
#ifndef LARK_CMS_H
#define LARK_CMS_H

#include "lark/types.h"

/* The bits of Option. */
#define LARK_CMS_PKCS7 0x01           /**< the PKCS#7 form */
#define LARK_CMS_CONTENT_INFO 0x02    /**< wrap the result in a ContentInfo, as most other software expects */
#define LARK_CMS_DETACHED 0x04        /**< the content travels apart from the signature */
#define LARK_CMS_WITH_CA_CERTS 0x08   /**< carry the signer's CA certificates, found as for LARK_CERT_Verify */
#define LARK_CMS_OTHER_SIGNER_ID 0x20 /**< asks for a signer identifier that is not supported: signing fails */
#define LARK_CMS_SESSION_KEY 0x40     /**< envelope under the session key and IV, which must suit the cipher */
#define LARK_CMS_NO_SIGNER 0x80       /**< carry the content and the certificate, and sign nothing */
#define LARK_CMS_ANY_KEY_USAGE 0x200  /**< do not test the certificate's key usage */

/* The values of LARK_CMS_SetOption. */
#define LARK_CMS_OPTION_NONE 0
#define LARK_CMS_OPTION_BARE_TOKEN_MESSAGES 0x400 /**< what a token signs is not wrapped in a ContentInfo */
#define LARK_CMS_OPTION_RESERVED1 0x4000          /**< accepted, without effect */
#define LARK_CMS_OPTION_RESERVED2 0x8000          /**< likewise */

/**
 * Added to the index of LARK_CMS_GetSignerCert: count the message's other certificates, not its signers. It is also the
 * most SignerInfos that a message may hold, so that an index names one thing: a SignedData or SignedAndEnvelopedData
 * of more is refused (LARK_ERR_BAD_SIGNED_DATA, LARK_ERR_BAD_SIGNED_ENVELOPED) before any signature is checked.
 */
#define LARK_CMS_OTHER_CERTS 256
/** The size of the time buffer of LARK_CMS_GetSignerCert. */
#define LARK_CMS_SIGN_TIME_SIZE 20

/**
 * Signs Content, which may be null, with an unencrypted PKCS#8 key. SignTime is YYYYMMDDhhmmss, local or followed by
 * Z, or null for now. The hash is that of LARK_API_SetHashAlgo, or else the one that the certificate is signed with.
 * LARK_ERR_NOT_SIGNING_CERT, LARK_ERR_BAD_TIME, LARK_ERR_MAKE_SIGNED_DATA. Here and wherever a certificate and a key
 * sign together, a key that is not the certificate's, or a certificate whose key does not read to its end, is
 * LARK_ERR_KEY_PAIR_MISMATCH, with nothing written.
 */
LARK_EXPORT int LARK_CMS_MakeSignedData(LarkApiContext* ctx, unsigned int Option, const LarkBinStr* SignerCert,
                                        const LarkBinStr* SignerPriKey, const LarkBinStr* Content, const char* SignTime,
                                        LarkBinStr* pSignedData);
/** Another name for it. */
LARK_EXPORT int LARK_CMS_SignData(LarkApiContext* ctx, unsigned int Option, const LarkBinStr* SignerCert,
                                  const LarkBinStr* SignerPriKey, const LarkBinStr* Content, const char* SignTime,
                                  LarkBinStr* pSignedData);

/**
 * Adds the signer, or with LARK_CMS_NO_SIGNER only the certificate, to the message in pSignedData, which must then
 * have exactly one signer. Content is needed for a detached message. LARK_ERR_BAD_SIGNED_DATA, and as above.
 */
LARK_EXPORT int LARK_CMS_MakeSignedDataWithAddSigner(LarkApiContext* ctx, unsigned int Option,
                                                     const LarkBinStr* SignerCert, const LarkBinStr* SignerPriKey,
                                                     const LarkBinStr* Content, const char* SignTime,
                                                     LarkBinStr* pSignedData);
/** Another name for it. */
LARK_EXPORT int LARK_CMS_AddSigner(LarkApiContext* ctx, unsigned int Option, const LarkBinStr* SignerCert,
                                   const LarkBinStr* SignerPriKey, const LarkBinStr* Content, const char* SignTime,
                                   LarkBinStr* pSignedData);

/**
 * Gives the one signer of a message that carries its content an unsigned attribute: an object identifier as text, and
 * a value that goes into an OCTET STRING. The result is always in a ContentInfo.
 */
LARK_EXPORT int LARK_CMS_AddUnsignedAttr(LarkApiContext* ctx, const char* attrType, const LarkBinStr* attrValue,
                                         LarkBinStr* pSignedData);

/**
 * For a key that lives elsewhere: gives the bytes to hash and sign, and keeps the rest of the message in the handle,
 * in place of the message before only once the bytes are given: a call that fails keeps that one. Of Option only
 * LARK_CMS_PKCS7, LARK_CMS_CONTENT_INFO and LARK_CMS_WITH_CA_CERTS count.
 */
LARK_EXPORT int LARK_CMS_MakeTBSData(LarkApiContext* ctx, unsigned int Option, const LarkBinStr* SignerCert,
                                     const LarkBinStr* Content, const char* SignTime, LarkBinStr* pTBSData);
/** Completes that message with the signature, which is not checked. LARK_ERR_NO_TBS_DATA, LARK_ERR_SPLIT_SIGNING. */
LARK_EXPORT int LARK_CMS_ComposeSignedData(LarkApiContext* ctx, const LarkBinStr* Signature, LarkBinStr* pSignedData);

/**
 * Verifies every signature of a message, bare or wrapped, and gives the content in pData; with LARK_CMS_DETACHED it
 * takes the content from there. LARK_ERR_BAD_SIGNED_DATA (also for more than LARK_CMS_OTHER_CERTS SignerInfos, or
 * more than as many counter-signatures at every depth together), LARK_ERR_NO_SIGNER_CERT; after LARK_ERR_BAD_SIGNATURE
 * the content and the signers are delivered all the same, unproven. A signer (or counter-signer) whose key is of an
 * algorithm or size that is not supported (only RSA and KCDSA of 1,024 or 2,048 bits are) gives
 * LARK_ERR_UNSUPPORTED_KEY_ALGORITHM, with a text that names the key, before any signature is checked; then nothing
 * is delivered. Signers without signed attributes hash the whole content each: together they may hash sixteen times
 * the message and the detached content, and 16 MiB besides, or the message gives LARK_ERR_BAD_SIGNED_DATA. The same
 * allowance covers a signature that many counter-signers hash, and a certificate that many signingCertificate
 * attributes do.
 */
LARK_EXPORT int LARK_CMS_ProcessSignedData(LarkApiContext* ctx, unsigned int Option, const LarkBinStr* SignedData,
                                           LarkBinStr* pData, int* pSignerCertCnt);
/** Another name for it. */
LARK_EXPORT int LARK_CMS_VerifyData(LarkApiContext* ctx, unsigned int Option, const LarkBinStr* SignedData,
                                    LarkBinStr* pData, int* pSignerCertCnt);

/**
 * A signer of the message processed last, counted from 0, and its claimed signing time as local YYYYMMDDhhmmss (empty
 * without one). See also LARK_CMS_OTHER_CERTS. LARK_ERR_INDEX_OUT_OF_RANGE, LARK_ERR_NO_DATA.
 */
LARK_EXPORT int LARK_CMS_GetSignerCert(LarkApiContext* ctx, int nIndex, LarkBinStr* pSignerCert, char* szSignTime);
/** The same with the time in seconds since 1970, or 0; held within 0 and 0xFFFFFFFF as LARK_CERT_GetValidity2 holds
 * its times. The text of LARK_CMS_GetSignerCert is the date as written. */
LARK_EXPORT int LARK_CMS_GetSignerCert1(LarkApiContext* ctx, int nIndex, LarkBinStr* pSignerCert,
                                        unsigned int* signTimeValue);

/** Sets one LARK_CMS_OPTION_* value in place of the one before. A refused value leaves none set. */
LARK_EXPORT int LARK_CMS_SetOption(LarkApiContext* ctx, unsigned int Option);

#endif /* LARK_CMS_H */
