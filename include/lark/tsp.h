/*
 * Time-stamps (RFC 3161) over HTTP.
 *
 * A token is checked against the authority's certificate that it carries, which must be meant for time-stamping. That
 * certificate is NOT validated: take it from LARK_TSP_GetTokenInfo and pass it to LARK_CERT_Verify.
 */
#ifndef LARK_TSP_H
#define LARK_TSP_H

#include "lark/types.h"

/** The value of bSignReq that has the request signed with pMyCert and pMyPriKey, which may otherwise be null. A key
 * that is not pMyCert's, or a pMyCert whose key does not read to its end, is LARK_ERR_KEY_PAIR_MISMATCH. */
#define LARK_TSP_SIGN_REQUEST 1

/** Gets a token in one call: LARK_TSP_MakeReqMsg, LARK_TSP_SendAndRecv and LARK_TSP_VerifyResMsg. Its request
 * becomes the handle's last once it is built: a call that fails before keeps the last request as it was. */
LARK_EXPORT int LARK_TSP_TimeStampData(LarkApiContext* ctx, const char* pszIP, unsigned int nPort,
                                       unsigned int nHashAlg, const char* pszPolicy, const LarkBinStr* pData,
                                       unsigned char bSignReq, const LarkBinStr* pMyCert, const LarkBinStr* pMyPriKey,
                                       LarkBinStr* pTimeStampToken);

/**
 * Makes a request with a fresh nonce, and keeps in the handle what the answer must match. nHashAlg is a LARK_HASH_*
 * code, with LARK_HASH_PREHASHED when pData is the digest; pszPolicy is an object identifier, or null. A call that
 * fails keeps the handle's last request. LARK_ERR_UNSUPPORTED_HASH, LARK_ERR_TSP_MAKE_REQUEST.
 */
LARK_EXPORT int LARK_TSP_MakeReqMsg(LarkApiContext* ctx, const LarkBinStr* pData, unsigned int nHashAlg,
                                    const char* pszPolicy, unsigned char bSignReq, const LarkBinStr* pMyCert,
                                    const LarkBinStr* pMyPriKey, LarkBinStr* pReqMsg);

/**
 * Posts a request to a host and port, or to an http URL, whose own port then counts (nPort still must not be 0).
 * Request and answer must stay under about 7,000 bytes. LARK_ERR_TSP_CONNECT, LARK_ERR_TSP_SEND, LARK_ERR_TSP_RECEIVE,
 * LARK_ERR_TIMEOUT.
 */
LARK_EXPORT int LARK_TSP_SendAndRecv(LarkApiContext* ctx, const char* pszIP, unsigned int nPort,
                                     const LarkBinStr* pReqMsg, LarkBinStr* pResMsg);

/**
 * Checks an answer, against the handle's last request if it has made one, and gives the token: the last request that
 * LARK_TSP_MakeReqMsg or LARK_TSP_TimeStampData built, which no failed call of theirs replaces. A handle that has
 * made no request skips the checks against it: imprint, nonce and policy are then the caller's to compare. Reserved is
 * not read.
 * LARK_ERR_TSP_BAD_RESPONSE, LARK_ERR_TSP_REJECTED, LARK_ERR_TSP_IMPRINT_MISMATCH, LARK_ERR_NONCE_MISMATCH,
 * LARK_ERR_TSP_POLICY_MISMATCH. An authority whose key is of an algorithm or size that is not supported gives
 * LARK_ERR_UNSUPPORTED_KEY_ALGORITHM, here and in LARK_TSP_VerifyToken.
 */
LARK_EXPORT int LARK_TSP_VerifyResMsg(LarkApiContext* ctx, const LarkBinStr* pResMsg, const void* Reserved,
                                      LarkBinStr* pToken);

/** 0 when the token is sound and was issued for this data. LARK_ERR_TSP_BAD_TOKEN, LARK_ERR_TSP_IMPRINT_MISMATCH. */
LARK_EXPORT int LARK_TSP_VerifyToken(LarkApiContext* ctx, const LarkBinStr* pData, const LarkBinStr* pToken);

/**
 * The fields of a sound token as texts, each into nAllocLen bytes: numbers in hexadecimal, a negative nonce after a
 * '-' (its absolute value), the time as local "YYYY-MM-DD hh:mm:ss" with any fraction, whatever the date, before 1970
 * and after 2038 too. LARK_ERR_TSP_BAD_TOKEN (also for a genTime that is no date, such as a placeholder of zeros),
 * LARK_ERR_BUFFER_TOO_SMALL.
 */
LARK_EXPORT int LARK_TSP_GetTokenInfo(LarkApiContext* ctx, const LarkBinStr* pToken, int nAllocLen, char* pszPolicy,
                                      char* pszHashAlg, char* pszHashValue, char* pszSerialNum, char* pszGenTime,
                                      char* pszNonce, LarkBinStr* pTSACert);

/**
 * The same with the numbers as bytes, and the time in seconds since 1970 (negative before it) and microseconds. A
 * time that an int cannot hold (after 2038-01-19 03:14:07 UTC, or before 1901-12-13 20:45:52 UTC), or a negative
 * nonce, which bytes cannot tell from a positive one, gives LARK_ERR_TSP_BAD_TOKEN, with nothing written:
 * LARK_TSP_GetTokenInfo gives its text.
 */
LARK_EXPORT int LARK_TSP_GetTokenInfo2(LarkApiContext* ctx, const LarkBinStr* pToken, int nAllocLen, char* pszPolicy,
                                       char* pszHashAlg, LarkBinStr* pHashValue, LarkBinStr* pSerialNum, int* pGenTime,
                                       int* pGenTimeMicro, LarkBinStr* pNonce, LarkBinStr* pTSACert);

#endif /* LARK_TSP_H */
