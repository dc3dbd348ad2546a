/*
 * Declares the structs, constants and function descriptors by which the library speaks to a
 * PKCS#11 module loaded at run time. A descriptor joins the exported name of a function to its
 * parameter types, so that a caller can look the name up and cast the address to the matching
 * Pointer. The module reads and writes the structs itself, which makes their field order, widths
 * and packing a binary contract. The constants travel in those structs and arguments or come back
 * as results, so their values are part of that contract too.
 */
#pragma once

#include "Platform/Types.h"

/// The part of Cryptoki (PKCS #11, version 2.40) that the library uses, under the standard's own names.
namespace Halyard::ck {

/// 32 bits on Windows and 64 on Linux, as the modules of each have it.
using CK_ULONG = unsigned long;
using CK_RV = CK_ULONG;
using CK_SLOT_ID = CK_ULONG;
using CK_SESSION_HANDLE = CK_ULONG;
using CK_OBJECT_HANDLE = CK_ULONG;

#ifdef _WIN32
#pragma pack(push, 1)
#endif

// Packing matters as soon as a template has two records: on 64-bit Windows a packed record takes 4
// + 8 + 4 = 16 bytes, where natural alignment would take 24 and put the second record at the wrong
// offset.
struct CK_ATTRIBUTE {
    CK_ULONG type;
    void* pValue;
    // Counts bytes, even for a number. When attributes are read, it is the room at pValue on entry
    // and the value's length on return; a null pValue asks for the length alone.
    CK_ULONG ulValueLen;
};

struct CK_MECHANISM {
    CK_ULONG mechanism;
    // CBC mechanisms take their IV here; a mechanism without parameters takes null and a length of
    // 0.
    const void* pParameter;
    CK_ULONG ulParameterLen;
};

/// The parameters of CKM_RSA_PKCS_OAEP.
struct CK_RSA_PKCS_OAEP_PARAMS {
    // A digest mechanism (CKM_), while mgf takes a CKG_ value: SHA-256 for both is 0x250 here and
    // 0x002 there.
    CK_ULONG hashAlg;
    CK_ULONG mgf;
    CK_ULONG source;
    const void* pSourceData;
    CK_ULONG ulSourceDataLen;
};

struct CK_MECHANISM_INFO {
    CK_ULONG ulMinKeySize;
    CK_ULONG ulMaxKeySize;
    CK_ULONG flags;
};

struct CK_C_INITIALIZE_ARGS {
    // The four callbacks that create, destroy, lock and unlock a mutex. As an array of function
    // pointers they lie in memory just as four separate fields would.
    void (*mutexFunctions[4])();
    CK_ULONG flags;
    void* pReserved;
};

// The module fills the whole struct, so a wrong size means a write past its end. Packed, with a
// 4-byte CK_ULONG, it takes 96 bytes of text, 11 * 4 = 44 of numbers and 20 of versions and time:
// 160 in all.
struct CK_TOKEN_INFO {
    // Text fields are padded with blanks and have no terminating null, so they must be read by
    // their length.
    u8 label[32];
    u8 manufacturerID[32];
    u8 model[16];
    u8 serialNumber[16];
    CK_ULONG flags;
    // The maximum and the current number of sessions, then the same pair for read/write sessions.
    CK_ULONG sessionCounts[4];
    // The maximum comes first, then the minimum.
    CK_ULONG pinLengths[2];
    CK_ULONG ulTotalPublicMemory;
    CK_ULONG ulFreePublicMemory;
    CK_ULONG ulTotalPrivateMemory;
    CK_ULONG ulFreePrivateMemory;
    // Major and minor of the hardware version, then of the firmware version.
    u8 versions[4];
    u8 utcTime[16];
};

#ifdef _WIN32
#pragma pack(pop)
#endif

// No valid handle is 0, so it can also stand for "no key chosen yet".
inline constexpr CK_ULONG CK_INVALID_HANDLE = 0;

inline constexpr CK_ULONG CKF_RW_SESSION = 0x2;
// Must be set each time a session is opened; a read/write session therefore asks for 0x2 | 0x4 =
// 0x6.
inline constexpr CK_ULONG CKF_SERIAL_SESSION = 0x4;

inline constexpr CK_ULONG CKF_DECRYPT = 0x200;

inline constexpr CK_ULONG CKU_SO = 0;
inline constexpr CK_ULONG CKU_USER = 1;

inline constexpr CK_ULONG CKO_DATA = 0;
inline constexpr CK_ULONG CKO_CERTIFICATE = 1;
inline constexpr CK_ULONG CKO_PUBLIC_KEY = 2;
inline constexpr CK_ULONG CKO_PRIVATE_KEY = 3;
inline constexpr CK_ULONG CKO_SECRET_KEY = 4;

inline constexpr CK_ULONG CKC_X_509 = 0;

inline constexpr CK_ULONG CKK_RSA = 0x00;
inline constexpr CK_ULONG CKK_DES3 = 0x15;
inline constexpr CK_ULONG CKK_ARIA = 0x26;

inline constexpr CK_ULONG CKA_CLASS = 0x000;
inline constexpr CK_ULONG CKA_TOKEN = 0x001;
inline constexpr CK_ULONG CKA_PRIVATE = 0x002;
inline constexpr CK_ULONG CKA_LABEL = 0x003;
inline constexpr CK_ULONG CKA_APPLICATION = 0x010;
inline constexpr CK_ULONG CKA_VALUE = 0x011;
inline constexpr CK_ULONG CKA_CERTIFICATE_TYPE = 0x080;
inline constexpr CK_ULONG CKA_KEY_TYPE = 0x100;
inline constexpr CK_ULONG CKA_SUBJECT = 0x101;
inline constexpr CK_ULONG CKA_ID = 0x102;
inline constexpr CK_ULONG CKA_SENSITIVE = 0x103;
inline constexpr CK_ULONG CKA_ENCRYPT = 0x104;
inline constexpr CK_ULONG CKA_DECRYPT = 0x105;
inline constexpr CK_ULONG CKA_WRAP = 0x106;
inline constexpr CK_ULONG CKA_UNWRAP = 0x107;
inline constexpr CK_ULONG CKA_SIGN = 0x108;
inline constexpr CK_ULONG CKA_VERIFY = 0x10A;
inline constexpr CK_ULONG CKA_DERIVE = 0x10C;
inline constexpr CK_ULONG CKA_MODULUS = 0x120;
// A number of bits, given when a key pair is generated; CKA_MODULUS is the big-endian modulus
// itself.
inline constexpr CK_ULONG CKA_MODULUS_BITS = 0x121;
inline constexpr CK_ULONG CKA_PUBLIC_EXPONENT = 0x122;
inline constexpr CK_ULONG CKA_PRIVATE_EXPONENT = 0x123;
inline constexpr CK_ULONG CKA_PRIME_1 = 0x124;
inline constexpr CK_ULONG CKA_PRIME_2 = 0x125;
inline constexpr CK_ULONG CKA_EXPONENT_1 = 0x126;
inline constexpr CK_ULONG CKA_EXPONENT_2 = 0x127;
inline constexpr CK_ULONG CKA_COEFFICIENT = 0x128;
inline constexpr CK_ULONG CKA_PRIME = 0x130;
inline constexpr CK_ULONG CKA_SUBPRIME = 0x131;
inline constexpr CK_ULONG CKA_BASE = 0x132;
inline constexpr CK_ULONG CKA_PRIME_BITS = 0x133;
inline constexpr CK_ULONG CKA_SUB_PRIME_BITS = 0x134;
inline constexpr CK_ULONG CKA_EXTRACTABLE = 0x162;
inline constexpr CK_ULONG CKA_MODIFIABLE = 0x170;

inline constexpr CK_ULONG CKM_RSA_PKCS_KEY_PAIR_GEN = 0x000;
inline constexpr CK_ULONG CKM_RSA_PKCS = 0x001;
// Raw RSA: the module neither adds nor removes padding.
inline constexpr CK_ULONG CKM_RSA_X_509 = 0x003;
inline constexpr CK_ULONG CKM_RSA_PKCS_OAEP = 0x009;
inline constexpr CK_ULONG CKM_SHA_1 = 0x220;
inline constexpr CK_ULONG CKM_SHA256 = 0x250;
inline constexpr CK_ULONG CKG_MGF1_SHA1 = 0x001;
inline constexpr CK_ULONG CKG_MGF1_SHA256 = 0x002;
inline constexpr CK_ULONG CKZ_DATA_SPECIFIED = 0x001;
inline constexpr CK_ULONG CKM_DES3_KEY_GEN = 0x131;
inline constexpr CK_ULONG CKM_DES3_CBC = 0x133;
inline constexpr CK_ULONG CKM_ARIA_CBC = 0x562;

// Korean tokens offer SEED and KCDSA under these vendor-defined values.
inline constexpr CK_ULONG CKK_VENDOR_SEED = 0x80000001;
// Key types and mechanisms are numbered apart, so the same 0x81000001 serves below as a mechanism
// too.
inline constexpr CK_ULONG CKK_VENDOR_KCDSA = 0x81000001;
inline constexpr CK_ULONG CKM_VENDOR_SEED_CBC = 0x80000003;
inline constexpr CK_ULONG CKM_VENDOR_KCDSA_KEY_PAIR_GEN = 0x81000001;
inline constexpr CK_ULONG CKM_VENDOR_KCDSA_SHA1 = 0x81000004;
inline constexpr CK_ULONG CKM_VENDOR_KCDSA_SHA256 = 0x81000006;

inline constexpr CK_RV CKR_OK = 0x000;
inline constexpr CK_RV CKR_GENERAL_ERROR = 0x005;
inline constexpr CK_RV CKR_ENCRYPTED_DATA_INVALID = 0x040;
inline constexpr CK_RV CKR_MECHANISM_INVALID = 0x070;
inline constexpr CK_RV CKR_ENCRYPTED_DATA_LEN_RANGE = 0x041;
inline constexpr CK_RV CKR_PIN_INCORRECT = 0x0A0;
inline constexpr CK_RV CKR_USER_ALREADY_LOGGED_IN = 0x100;
// The needed length has been written back and the operation stays open, so the call can be
// repeated with a larger buffer.
inline constexpr CK_RV CKR_BUFFER_TOO_SMALL = 0x150;
inline constexpr CK_RV CKR_CRYPTOKI_NOT_INITIALIZED = 0x190;
inline constexpr CK_RV CKR_CRYPTOKI_ALREADY_INITIALIZED = 0x191;

/// The name of a result in messages; "(null)" for one that has none there.
const char* resultName(CK_RV result);

/// A function of a module: the name that it is found by, and its parameters.
template <class... Parameters>
struct Function {
    using Pointer = CK_RV (*)(Parameters...);
    // Used for the lookup and also quoted in error texts.
    const char* name;
};

/// Starts an operation with a key.
using InitFunction = Function<CK_SESSION_HANDLE, CK_MECHANISM*, CK_OBJECT_HANDLE>;
/// Finishes it in one part: the input and its length, the output and its length.
using OnePartFunction = Function<CK_SESSION_HANDLE, const u8*, CK_ULONG, u8*, CK_ULONG*>;

inline constexpr Function<CK_C_INITIALIZE_ARGS*> C_Initialize{"C_Initialize"};
inline constexpr Function<void*> C_Finalize{"C_Finalize"};
inline constexpr Function<u8, CK_SLOT_ID*, CK_ULONG*> C_GetSlotList{"C_GetSlotList"};
inline constexpr Function<CK_SLOT_ID, CK_TOKEN_INFO*> C_GetTokenInfo{"C_GetTokenInfo"};
inline constexpr Function<CK_SLOT_ID, CK_ULONG, CK_MECHANISM_INFO*> C_GetMechanismInfo{"C_GetMechanismInfo"};
inline constexpr Function<CK_SLOT_ID, const u8*, CK_ULONG, const u8*> C_InitToken{"C_InitToken"};
inline constexpr Function<CK_SESSION_HANDLE, const u8*, CK_ULONG> C_InitPIN{"C_InitPIN"};
inline constexpr Function<CK_SESSION_HANDLE, const u8*, CK_ULONG, const u8*, CK_ULONG> C_SetPIN{"C_SetPIN"};
inline constexpr Function<CK_SLOT_ID, CK_ULONG, const void*, void (*)(), CK_SESSION_HANDLE*> C_OpenSession{
    "C_OpenSession"};
inline constexpr Function<CK_SESSION_HANDLE> C_CloseSession{"C_CloseSession"};
inline constexpr Function<CK_SESSION_HANDLE, CK_ULONG, const u8*, CK_ULONG> C_Login{"C_Login"};
inline constexpr Function<CK_SESSION_HANDLE> C_Logout{"C_Logout"};
inline constexpr Function<CK_SESSION_HANDLE, CK_ATTRIBUTE*, CK_ULONG, CK_OBJECT_HANDLE*> C_CreateObject{
    "C_CreateObject"};
inline constexpr Function<CK_SESSION_HANDLE, CK_OBJECT_HANDLE> C_DestroyObject{"C_DestroyObject"};
inline constexpr Function<CK_SESSION_HANDLE, CK_OBJECT_HANDLE, CK_ATTRIBUTE*, CK_ULONG> C_GetAttributeValue{
    "C_GetAttributeValue"};
inline constexpr Function<CK_SESSION_HANDLE, CK_OBJECT_HANDLE, CK_ATTRIBUTE*, CK_ULONG> C_SetAttributeValue{
    "C_SetAttributeValue"};
// A search runs Init, then FindObjects until it yields no handles, then Final; a session holds one
// search at a time, so Final must also follow a failure midway.
inline constexpr Function<CK_SESSION_HANDLE, CK_ATTRIBUTE*, CK_ULONG> C_FindObjectsInit{"C_FindObjectsInit"};
inline constexpr Function<CK_SESSION_HANDLE, CK_OBJECT_HANDLE*, CK_ULONG, CK_ULONG*> C_FindObjects{"C_FindObjects"};
inline constexpr Function<CK_SESSION_HANDLE> C_FindObjectsFinal{"C_FindObjectsFinal"};
inline constexpr Function<CK_SESSION_HANDLE, CK_MECHANISM*, CK_ATTRIBUTE*, CK_ULONG, CK_OBJECT_HANDLE*> C_GenerateKey{
    "C_GenerateKey"};
// The public key's template and handle come before the private key's.
inline constexpr Function<CK_SESSION_HANDLE, CK_MECHANISM*, CK_ATTRIBUTE*, CK_ULONG, CK_ATTRIBUTE*, CK_ULONG,
                          CK_OBJECT_HANDLE*, CK_OBJECT_HANDLE*>
    C_GenerateKeyPair{"C_GenerateKeyPair"};
inline constexpr Function<CK_SESSION_HANDLE, CK_MECHANISM*, CK_OBJECT_HANDLE, const u8*, CK_ULONG, CK_ATTRIBUTE*,
                          CK_ULONG, CK_OBJECT_HANDLE*>
    C_UnwrapKey{"C_UnwrapKey"};
inline constexpr InitFunction C_EncryptInit{"C_EncryptInit"};
inline constexpr OnePartFunction C_Encrypt{"C_Encrypt"};
inline constexpr InitFunction C_DecryptInit{"C_DecryptInit"};
inline constexpr OnePartFunction C_Decrypt{"C_Decrypt"};
inline constexpr InitFunction C_SignInit{"C_SignInit"};
inline constexpr OnePartFunction C_Sign{"C_Sign"};
inline constexpr InitFunction C_VerifyInit{"C_VerifyInit"};
// The signature is an input here, so OnePartFunction, whose last two parameters are outputs, does
// not fit.
inline constexpr Function<CK_SESSION_HANDLE, const u8*, CK_ULONG, const u8*, CK_ULONG> C_Verify{"C_Verify"};
/// C_SignInit of a module whose user chooses the key: it takes the address of a handle, and fills it.
inline constexpr Function<CK_SESSION_HANDLE, CK_MECHANISM*, CK_OBJECT_HANDLE*> C_SignInitChoosing{"C_SignInit"};

}  // namespace Halyard::ck
