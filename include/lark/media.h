/*
 * Where certificates and keys are kept: in files, or on a card behind a module that is loaded at run time.
 *
 * Certificates are stored and returned as they are, unchecked. So is a private key when its password is null or empty;
 * with a password it is a PKCS#8 PrivateKeyInfo, stored as an EncryptedPrivateKeyInfo under a LARK_CIPHER_* code.
 * Opening one may give LARK_ERR_WRONG_KEY_PASSWORD or LARK_ERR_BAD_ENCRYPTED_KEY.
 */
#ifndef LARK_MEDIA_H
#define LARK_MEDIA_H

#include "lark/types.h"

/**
 * Loads a storage module or a PKCS#11 module. Give the absolute path of the module: a bare file name is sought along
 * the loader's own search path (on Windows, in the program's folder and the system's). On Windows the module's
 * dependencies are sought in its own folder and the system's alone (LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR and
 * LOAD_LIBRARY_SEARCH_DEFAULT_DIRS), never in the current folder or the PATH. A handle holds one at a time.
 * LARK_ERR_MODULE_ALREADY_LOADED, LARK_ERR_MODULE_LOAD.
 */
LARK_EXPORT int LARK_MEDIA_Load(LarkApiContext* ctx, const char* LibPath);

/** Closes a token's session and releases the module, if there is one. LARK_ERR_MODULE_UNLOAD. */
LARK_EXPORT int LARK_MEDIA_Unload(LarkApiContext* ctx);

/*
 * Files. A write makes the missing directories (on Linux with mode 0700, and only in a folder of the caller's or root's
 * that others may not write unless it has the sticky bit) and replaces the file whole or not at all by
 * a new file of the caller with mode 0600 (on Windows, open to its owner alone); an existing file is never opened for
 * writing. The path is walked a folder at a time: a symbolic link on the way or at its end is followed only when the
 * link and its folder belong to the caller or to root and nobody else may replace it there, else the write or delete
 * fails; on Windows a path with a link or a junction anywhere is refused. A delete removes the name itself, a link as
 * well as a file (see docs/security.md). A writer that is killed leaves no partial copy on Linux, and at most one
 * complete copy, when killed in the instant between naming it and renaming it over the old file; elsewhere, and on
 * file systems without unnamed files, it may leave a partial copy. The next write or delete in the folder removes such
 * copies once they are a minute old. A folder that another of the caller's threads or processes makes at the same
 * moment is taken as made, and both writes go on. A failure's text gives the error of the step that failed.
 */

/** The largest key or certificate file that is read, refused before reading: every real one is far smaller. */
#define LARK_DISK_MAX_KEY_OR_CERT_SIZE 1048576

/** LARK_ERR_FILE_READ, LARK_ERR_FILE_EMPTY. At the level INFO the contents are logged by their length, and shown
 *  only when they are a certificate or a CRL. */
LARK_EXPORT int LARK_MEDIA_DISK_ReadFile(LarkApiContext* ctx, const char* FilePath, LarkBinStr* pData);
/** LARK_ERR_FILE_WRITE. The contents are logged likewise. */
LARK_EXPORT int LARK_MEDIA_DISK_WriteFile(LarkApiContext* ctx, const char* FilePath, const LarkBinStr* Data);

/** LARK_ERR_CERT_READ, also beyond LARK_DISK_MAX_KEY_OR_CERT_SIZE. An empty file is no failure. */
LARK_EXPORT int LARK_MEDIA_DISK_ReadCert(LarkApiContext* ctx, const char* CertPath, LarkBinStr* pCert);
/** The bytes as given, unread: PEM or anything else too. LARK_ERR_CERT_WRITE, also beyond
 *  LARK_DISK_MAX_KEY_OR_CERT_SIZE, before the old file is touched. */
LARK_EXPORT int LARK_MEDIA_DISK_WriteCert(LarkApiContext* ctx, const char* CertPath, const LarkBinStr* Cert);
/** LARK_ERR_CERT_DELETE. */
LARK_EXPORT int LARK_MEDIA_DISK_DeleteCert(LarkApiContext* ctx, const char* CertPath);

/** LARK_ERR_KEY_READ, also beyond LARK_DISK_MAX_KEY_OR_CERT_SIZE. */
LARK_EXPORT int LARK_MEDIA_DISK_ReadPriKey(LarkApiContext* ctx, const char* PriKeyPath, const char* Passwd,
                                           LarkBinStr* pPriKey);
/** Without a password the bytes as given, unread. LARK_ERR_UNSUPPORTED_CIPHER, LARK_ERR_BAD_PRIVATE_KEY (also for a
 * key that ReadPriKey would not open with the password: not DER, not read to its end, or one whose parts disagree),
 * LARK_ERR_KEY_WRITE (also for a file beyond LARK_DISK_MAX_KEY_OR_CERT_SIZE). Nothing is written or replaced on
 * failure. */
LARK_EXPORT int LARK_MEDIA_DISK_WritePriKey(LarkApiContext* ctx, int SymAlg, const char* PriKeyPath, const char* Passwd,
                                            const LarkBinStr* PrivateKey);
/**
 * Removes a file that the password opens, without overwriting it. The password comes first. LARK_ERR_KEY_DELETE. Only
 * the file that the password opened is removed: one that another writer puts in its place meanwhile stays, and gives
 * what it would give had it been there first (it is removed only when the password opens it too). On Linux the file
 * is held aside under a name that says which process holds it and from which name: should the delete be killed at any
 * step, the next write or delete in the folder, or a read of the missing name, puts it back (unless a newer file stands
 * there), so that the name holds the old key or the one that another writer was told it wrote. A name too long to be
 * held aside so gives LARK_ERR_KEY_DELETE.
 */
LARK_EXPORT int LARK_MEDIA_DISK_DeletePriKey(LarkApiContext* ctx, const char* Passwd, const char* PriKeyPath);

/*
 * Cards. `Type` is one of these kinds, to which a location from 0x1000, 0x2000, ... 0xB000 may be added; any other
 * location counts as 0. Objects of up to 2,048 bytes can be read, and an identity random of up to 128: a write of a
 * longer one (for a key, once encrypted) is refused with the status of the failed write before anything on the card is
 * replaced, and so is a certificate or key that begins with 0, which reads as a free slot. Besides the statuses of
 * their twins for files, all may give LARK_ERR_MODULE_NOT_LOADED, LARK_ERR_MODULE_NO_FUNCTION, LARK_ERR_NO_CARD,
 * LARK_ERR_WRONG_CARD_PIN and, for an unknown kind, LARK_ERR_UNSUPPORTED_DATA_KIND.
 */
#define LARK_CARD_SIGN 1     /**< storage codes 0x10 and 0x20; an encrypted key's identity random is kept at 0x30 */
#define LARK_CARD_KM 2       /**< 0x40 and 0x50; an encrypted key loses its identity random */
#define LARK_CARD_KIND_16 16 /**< 0x01 and 0x02 */
#define LARK_CARD_KIND_32 32 /**< 0x04 and 0x05 */

/** LARK_ERR_FILE_EMPTY for a free slot. */
LARK_EXPORT int LARK_MEDIA_CARD_ReadCert(LarkApiContext* ctx, int Type, const char* PIN, LarkBinStr* pCert);
/** The bytes as given, unread: PEM or anything else too. */
LARK_EXPORT int LARK_MEDIA_CARD_WriteCert(LarkApiContext* ctx, int Type, const char* PIN,
                                          const LarkBinStr* Certificate);
LARK_EXPORT int LARK_MEDIA_CARD_DeleteCert(LarkApiContext* ctx, int Type, const char* PIN);

/**
 * LARK_ERR_FILE_EMPTY for a free slot; LARK_ERR_VID_RANDOM_READ. A key that carries an identity random of its own is
 * given with that one; beside a different random at 0x30 it is refused (LARK_ERR_BAD_PRIVATE_KEY).
 *
 * At LARK_CARD_SIGN every read, write and delete of a key runs, from its first read of the card to its last write or
 * erase, under the lock of the process's card writes: no other handle's card step comes between. A card module offers
 * no such lock to other processes, whose steps may come between these.
 */
LARK_EXPORT int LARK_MEDIA_CARD_ReadPriKey(LarkApiContext* ctx, int Type, const char* PIN, const char* Passwd,
                                           LarkBinStr* pPriKey);
/**
 * A key is read back only with the identity random written with it. At LARK_CARD_SIGN every write, with a password or
 * without, first reads the random at 0x30 and then deletes it. When the read fails (LARK_ERR_VID_RANDOM_READ), or the
 * delete fails (LARK_ERR_VID_RANDOM_DELETE) while the slot holds a random, nothing is replaced and the old key and its
 * random stay. A slot that was read and held none (a card without one at that location) is let be. After
 * LARK_ERR_KEY_WRITE the key slot is read back: when it holds the old key, its random is written back; should the card
 * refuse that too, the old key is read without one. A card that reports the failure but holds the new key, or whose
 * key slot cannot be read back, gets no old random beside it. After LARK_ERR_VID_RANDOM_WRITE the new key is on the
 * card without its random, and is read back without one. A key with a password is refused (LARK_ERR_BAD_PRIVATE_KEY)
 * when ReadPriKey would not open it with that password; without one the bytes are written as given, unread.
 */
LARK_EXPORT int LARK_MEDIA_CARD_WritePriKey(LarkApiContext* ctx, int Type, int SymAlg, const char* PIN,
                                            const char* Passwd, const LarkBinStr* PrivateKey);
/**
 * A password, if given, has to open the key, and the slot must still hold that key when it is erased: a key that
 * another writer put there meanwhile stays, and gives what it would give had it been there first. At LARK_CARD_SIGN
 * the identity random is then deleted too, with the password or without; a random slot that the module will not
 * erase and that holds none counts as erased, and one that keeps a random gives LARK_ERR_VID_RANDOM_DELETE.
 */
LARK_EXPORT int LARK_MEDIA_CARD_DeletePriKey(LarkApiContext* ctx, int Type, const char* PIN, const char* Passwd);

/*
 * What a storage module exports as PKI_STORAGE_Read, PKI_STORAGE_Write and PKI_STORAGE_Delete. `code` is the location
 * plus the storage code. Each returns 0, or another number and a text in `message`.
 */
#define LARK_STORAGE_MESSAGE_SIZE 512
#define LARK_STORAGE_NO_CARD 256
#define LARK_STORAGE_WRONG_PIN 257

/** `*length` is the buffer's size on entry, and the object's on return. */
typedef int (*LarkStorageRead)(int code, const char* PIN, unsigned char* buffer, int* length, char* message);
typedef int (*LarkStorageWrite)(int code, const char* PIN, const unsigned char* data, int length, char* message);
typedef int (*LarkStorageDelete)(int code, const char* PIN, char* message);

#endif /* LARK_MEDIA_H */
