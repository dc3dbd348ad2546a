/*
 * Keys and certificates on a PKCS#11 token, whose module LARK_MEDIA_Load has loaded.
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

#endif /* LARK_PKCS11_H */
