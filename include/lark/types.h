/* What the declarations of every family need. */
#ifndef LARK_TYPES_H
#define LARK_TYPES_H

#ifdef __cplusplus
#define LARK_LINKAGE extern "C"
#else
#define LARK_LINKAGE
#endif

#if !defined(LARK_BUILDING_LIBRARY)
#define LARK_EXPORT LARK_LINKAGE
#elif defined(_WIN32)
#define LARK_EXPORT LARK_LINKAGE __declspec(dllexport)
#else
#define LARK_EXPORT LARK_LINKAGE __attribute__((visibility("default")))
#endif

/** What the library keeps for one caller between calls. A pointer to it is a handle. */
typedef struct LarkApiContext LarkApiContext;

/** A byte string. In one that the library filled, a NUL follows the data. */
typedef struct LarkBinStr {
    unsigned char* data;
    int length;
} LarkBinStr;

#endif /* LARK_TYPES_H */
