/*
 * Whether a certificate belongs to the holder of an identification number (IDN): by its virtual identifier (VID, after
 * RFC 4683), or by asking the identity-verification service.
 */
#ifndef LARK_IDENTITY_H
#define LARK_IDENTITY_H

#include "lark/types.h"

/** The random number behind the VID, from a PrivateKeyInfo. LARK_ERR_BAD_PRIVATE_KEY, LARK_ERR_NO_VID_RANDOM. */
LARK_EXPORT int LARK_VID_GetRandomFromPriKey(LarkApiContext* ctx, const LarkBinStr* PrivateKey, LarkBinStr* pRandom);

/**
 * The first of the VID's two hashes, which proves the identity without showing the number. LARK_ERR_NO_VID;
 * LARK_ERR_BAD_CERT, also for a Random of fewer than 20 bytes.
 */
LARK_EXPORT int LARK_VID_HashOfIDN_R(LarkApiContext* ctx, const LarkBinStr* Cert, const LarkBinStr* Random,
                                     const char* IDN, LarkBinStr* pHash);

/**
 * Checks the VID, though not the certificate that carries it. Without an IDN, Random is the result of
 * LARK_VID_HashOfIDN_R. LARK_ERR_VID_MISMATCH, LARK_ERR_NO_VID, LARK_ERR_BAD_CERT.
 */
LARK_EXPORT int LARK_VID_Verify(LarkApiContext* ctx, const LarkBinStr* Cert, const LarkBinStr* Random, const char* IDN);

/**
 * Asks the service whether Cert is valid; MyCert tells it who is asking. The settings come from the file ConfFilePath
 * alone, which may be NULL: IP, PORT and SVR_KM_CERT_URL of section IVS, and TIME_OUT and MAX_ANSWER_MB of section
 * LARK_OPTION, which bound every fetch of the call (the LDAP read of the service's certificates included) in place of
 * the handle's.
 *
 * The service's own certificates are read over plain LDAP and cached in the work directory. Once the handle trusts a
 * root (LARK_CERT_AddTrustedCert) they need a valid path to one; until then the directory is the only source of trust.
 *
 * The service's signed answer binds the nonce alone, not the question: its verdict is the service's about some
 * question with that nonce, not necessarily this one, and someone on the path may have changed the question (the
 * certificate asked about, the encrypted IDN). On a path that is not trusted, use LARK_CERT_Verify and
 * LARK_VID_Verify, which decide locally.
 *
 * LARK_ERR_IVS_*, LARK_ERR_TIMEOUT, or the verdict: LARK_ERR_CERT_REVOKED, LARK_ERR_CERT_EXPIRED, LARK_ERR_PATH_*...
 */
LARK_EXPORT int LARK_CERT_VerifyByIVS(LarkApiContext* ctx, const char* ConfFilePath, const LarkBinStr* Cert,
                                      const LarkBinStr* MyCert);

/**
 * Like LARK_VID_Verify when there is a Random and pCert has a VID. Otherwise the IDN goes, encrypted, to the service,
 * as described for LARK_CERT_VerifyByIVS. LARK_ERR_VID_MISMATCH either way.
 */
LARK_EXPORT int LARK_VID_VerifyByIVS(LarkApiContext* ctx, const char* ConfFilePath, const LarkBinStr* pCert,
                                     const LarkBinStr* Random, const char* IDN, const LarkBinStr* pMyCert);

#endif /* LARK_IDENTITY_H */
