/* Object sets, names and certification paths. */
#ifndef LARK_UTIL_H
#define LARK_UTIL_H

#include "lark/types.h"

/**
 * Appends an object to the set in pObjs, which may be empty at first. A set is how several certificates or keys travel
 * in one string: a SEQUENCE OF OCTET STRING. LARK_ERR_BAD_OBJECT_SET.
 */
LARK_EXPORT int LARK_UTIL_AddObject(LarkApiContext* ctx, const LarkBinStr* Object, LarkBinStr* pObjs);

/** LARK_ERR_BAD_OBJECT_SET. */
LARK_EXPORT int LARK_UTIL_GetObjectCount(LarkApiContext* ctx, const LarkBinStr* Objs, int* pCnt);

/** The object at a position counted from 0. LARK_ERR_BAD_OBJECT_SET, LARK_ERR_INDEX_OUT_OF_RANGE. */
LARK_EXPORT int LARK_UTIL_GetObject(LarkApiContext* ctx, const LarkBinStr* Objs, int Index, LarkBinStr* pObj);

#endif /* LARK_UTIL_H */
