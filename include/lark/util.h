/* Object sets, names and certification paths. */
#ifndef LARK_UTIL_H
#define LARK_UTIL_H

#include "lark/types.h"

/**
 * Appends an object to the set in pObjs, which may be empty at first. A set is how several certificates or keys travel
 * in one string: a SEQUENCE OF OCTET STRING, and nothing after it. Anything else, a SEQUENCE of other elements among
 * them, is LARK_ERR_BAD_OBJECT_SET here and in the two getters, with nothing written.
 */
LARK_EXPORT int LARK_UTIL_AddObject(LarkApiContext* ctx, const LarkBinStr* Object, LarkBinStr* pObjs);

/** LARK_ERR_BAD_OBJECT_SET. */
LARK_EXPORT int LARK_UTIL_GetObjectCount(LarkApiContext* ctx, const LarkBinStr* Objs, int* pCnt);

/** The object at a position counted from 0. LARK_ERR_BAD_OBJECT_SET, LARK_ERR_INDEX_OUT_OF_RANGE. */
LARK_EXPORT int LARK_UTIL_GetObject(LarkApiContext* ctx, const LarkBinStr* Objs, int Index, LarkBinStr* pObj);

/**
 * The CA certificates above a certificate, as a SEQUENCE OF Certificate, not validated: the list of
 * LARK_CERT_SetCaPubs if there is one, else that of the caches or the directory, root first. LARK_ERR_BAD_CERT, or a
 * status of the directory.
 */
LARK_EXPORT int LARK_UTIL_GetCertPath(LarkApiContext* ctx, const LarkBinStr* Cert, LarkBinStr* pPath);

/**
 * The root that the directory leads to from a certificate, trusted or not. Without Cert, the root of the last path
 * that LARK_CERT_Verify validated, whatever revocation checks were selected: that of the OCSP responder when its
 * certificate was verified after the one asked for.
 */
LARK_EXPORT int LARK_UTIL_GetRootCert(LarkApiContext* ctx, const LarkBinStr* Cert, LarkBinStr* pRootCert);

/**
 * Whether the trust list that TrustCert publishes names RootCert: 1 or 0, written on success only. LARK_ERR_BAD_CTL,
 * LARK_ERR_CTL_*, or a status of the directory.
 */
LARK_EXPORT int LARK_UTIL_IsTrustCert(LarkApiContext* ctx, const LarkBinStr* TrustCert, const LarkBinStr* RootCert,
                                      unsigned char* pIsTrust);

/**
 * Whether two texts such as "cn=Alice,c=KR" have the same components, in any order. Blanks do not count, nor does case
 * in a value of PrintableString characters. LARK_ERR_DN_MISMATCH, also for a text that cannot be taken apart.
 */
LARK_EXPORT int LARK_UTIL_CompareDN(LarkApiContext* ctx, const char* DN1, const char* DN2);

#endif /* LARK_UTIL_H */
