/* Handles, their options and errors, and binary strings. */
#ifndef LARK_API_H
#define LARK_API_H

#include "lark/types.h"

/** The sizes of the buffers that LARK_API_GetInfo fills. */
#define LARK_VERSION_SIZE 32
#define LARK_INFO_SIZE 512

/**
 * Makes a handle in *handle, which must be null. The work directory (up to any ';', at most 255 bytes) holds the log
 * switch file, the logs and the caches. On Windows it is a folder on a drive, "\" or "/" being the current drive's
 * root: one on a share ("\\host\share"), a device or a long form ("\\?\") gives LARK_ERR_BAD_WORK_DIR.
 * LARK_ERR_ALREADY_INITIALIZED, LARK_ERR_BAD_WORK_DIR, LARK_ERR_PATH_TOO_LONG.
 */
LARK_EXPORT int LARK_API_Init(LarkApiContext** handle, const char* workDir);

/** Wipes and releases all that the handle holds, closes its token session, and sets it to null. Always 0. */
LARK_EXPORT int LARK_API_Finish(LarkApiContext** handle);

/** Does nothing. */
LARK_EXPORT int LARK_API_Exit(void);

/** Copies the message of the last call, cut to size - 1 bytes. LARK_ERR_NO_ERROR_INFO when that call succeeded. */
LARK_EXPORT int LARK_API_GetErrInfo(LarkApiContext* ctx, int size, char* buf);

/** Writes the library's name and version into LARK_VERSION_SIZE bytes, and zeros into the LARK_INFO_SIZE of info. */
LARK_EXPORT int LARK_API_GetInfo(LarkApiContext* ctx, char* version, char* info);

/**
 * Names the configuration file, which is read whenever a setting is needed: a path of at most 255 bytes, wherever its
 * folder ends, else LARK_ERR_PATH_TOO_LONG. A refused path leaves none set.
 */
LARK_EXPORT int LARK_API_SetConfFile(LarkApiContext* ctx, const char* path);

/**
 * Chooses the hash of the signatures that take none as an argument: a LARK_HASH_* code, with or without
 * LARK_HASH_PREHASHED, or LARK_HASH_RESET. LARK_ERR_UNSUPPORTED_HASH.
 */
LARK_EXPORT int LARK_API_SetHashAlgo(LarkApiContext* ctx, unsigned int code);

/** Accepts the modes 1 and 2, which behave alike. */
LARK_EXPORT int LARK_API_SetAPIMode(LarkApiContext* ctx, int mode);

/** Makes an uninitialised string empty, as the initialiser {0} does. Frees nothing. */
LARK_EXPORT int LARK_BINSTR_Create(LarkBinStr* bs);

/** Wipes and frees a string that the library filled, and leaves it empty. */
LARK_EXPORT int LARK_BINSTR_Delete(LarkBinStr* bs);

/** Replaces the contents of out with a copy of len bytes, which may lie in out itself. A null src empties it. */
LARK_EXPORT int LARK_BINSTR_SetData(const unsigned char* src, int len, LarkBinStr* out);

#endif /* LARK_API_H */
