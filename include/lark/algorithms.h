/* The codes by which callers of the LARK_* functions name algorithms. */
#ifndef LARK_ALGORITHMS_H
#define LARK_ALGORITHMS_H

/* Symmetric ciphers (SymAlg). All run in CBC mode; the IV is one block long. */
#define LARK_CIPHER_DES 0x10     /**< 8-byte key, 8-byte block */
#define LARK_CIPHER_3DES 0x20    /**< 24-byte key, 8-byte block */
#define LARK_CIPHER_SEED 0x30    /**< 16-byte key, 16-byte block */
#define LARK_CIPHER_ARIA128 0x40 /**< 16-byte key, 16-byte block */
#define LARK_CIPHER_ARIA192 0x41 /**< 24-byte key, 16-byte block */
#define LARK_CIPHER_ARIA256 0x42 /**< 32-byte key, 16-byte block */
#define LARK_CIPHER_AES128 0x50  /**< 16-byte key, 16-byte block */
#define LARK_CIPHER_AES192 0x51  /**< 24-byte key, 16-byte block */
#define LARK_CIPHER_AES256 0x52  /**< 32-byte key, 16-byte block */

/* Block padding (LARK_CRYPT_SetPaddingType). */
#define LARK_PADDING_PKCS5 1 /**< n bytes of value n; the initial setting */
#define LARK_PADDING_SSL 2   /**< n bytes of value n - 1 */
#define LARK_PADDING_NONE 3  /**< the data must be a whole number of blocks */

/* Hashes (HashAlg). */
/** No choice: the hash follows the key or certificate. LARK_CRYPT_Sign and LARK_CRYPT_Verify then hash nothing. */
#define LARK_HASH_DEFAULT 0
#define LARK_HASH_SHA1 1
#define LARK_HASH_MD5 2
#define LARK_HASH_HAS160 3
#define LARK_HASH_SHA256 4
#define LARK_HASH_SHA512 5
/** Flag beside a hash code: the content to sign or verify already is the hash value. */
#define LARK_HASH_PREHASHED 0x100000
/** For LARK_API_SetHashAlgo: forget the handle's hash. */
#define LARK_HASH_RESET 0xFFFFFFFFu

/* Message authentication codes (MacAlg). */
#define LARK_MAC_HMAC_SHA1 1
#define LARK_MAC_HMAC_MD5 2
#define LARK_MAC_DES 3
#define LARK_MAC_HMAC_SHA256 4

/* Key pairs to generate, in software or on a token. */
#define LARK_KEYPAIR_RSA1024 0x10
#define LARK_KEYPAIR_KCDSA1024 0x20
#define LARK_KEYPAIR_RESERVED 0x30 /**< names no algorithm: generation fails */
#define LARK_KEYPAIR_RSA2048 0x40
#define LARK_KEYPAIR_KCDSA2048 0x50

/* The half of a key pair that public-key encryption or decryption uses (KeyType). */
#define LARK_KEY_PRIVATE 1 /**< an unencrypted PKCS#8 PrivateKeyInfo */
#define LARK_KEY_PUBLIC 2  /**< a certificate or a SubjectPublicKeyInfo */

/* RSA schemes (LARK_CRYPT_SetRSAVersion): at most one bit for encryption and one for signatures. */
#define LARK_RSA_ENCRYPT_PKCS1_V15 0x01 /**< the initial setting */
#define LARK_RSA_ENCRYPT_OAEP 0x02
#define LARK_RSA_SIGN_PKCS1_V15 0x04 /**< the initial setting */
#define LARK_RSA_SIGN_PSS 0x08

#endif /* LARK_ALGORITHMS_H */
