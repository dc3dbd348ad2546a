/*
 * Functions that this edition does not offer. They exist so that programs linked against the full interface load, and
 * answer LARK_ERR_NOT_SUPPORTED without changing a file or an argument.
 */
#ifndef LARK_UNSUPPORTED_H
#define LARK_UNSUPPORTED_H

#include "lark/types.h"

/** An argument that is never read. */
typedef const void* LarkUnused;

/* Verification services. */
LARK_EXPORT int LARK_CERT_Verify2(LarkApiContext* ctx);
/* The handle is the sole parameter declared, yet a program built with a longer list still links:
   LARK_EXPORT gives C linkage, and a C symbol carries no parameter types. Renaming a function or
   dropping that linkage would stop such a program from loading. */
LARK_EXPORT int LARK_OCSP_CheckCertStatus(LarkApiContext* ctx);
/* The separate OCSP steps are refused, but LARK_CERT_Verify still asks a responder itself when
   LARK_CHECK_OCSP is selected. */
LARK_EXPORT int LARK_OCSP_MakeOCSPReq(LarkApiContext* ctx);
LARK_EXPORT int LARK_OCSP_SendAndRecv(LarkApiContext* ctx);
LARK_EXPORT int LARK_OCSP_VerifyResMsg(LarkApiContext* ctx);

/* Wireless PKI (WTLS). */
LARK_EXPORT int LARK_UNI_VerifySignData(LarkApiContext* ctx);
/* Source that passes more than the handle does not compile against this prototype. Only programs
   already built with a longer one can send further arguments, and the function has no parameter
   through which to read them. */
LARK_EXPORT int LARK_UNI_DecryptEnvData(LarkApiContext* ctx);
LARK_EXPORT int LARK_WPKI_SignData(LarkApiContext* ctx);
LARK_EXPORT int LARK_WPKI_VerifyData(LarkApiContext* ctx);
LARK_EXPORT int LARK_WPKI_EncryptData(LarkApiContext* ctx);
LARK_EXPORT int LARK_WPKI_DecryptData(LarkApiContext* ctx);
LARK_EXPORT int LARK_WPKI_VerifyCert(LarkApiContext* ctx);

/* WINS storage. */
LARK_EXPORT int LARK_MEDIA_WINS_WriteCertAndPriKey(LarkApiContext* ctx);
LARK_EXPORT int LARK_MEDIA_WINS_WriteCert(LarkApiContext* ctx);
LARK_EXPORT int LARK_MEDIA_WINS_GetCertCnt(LarkApiContext* ctx);
LARK_EXPORT int LARK_MEDIA_WINS_GetCertDN(LarkApiContext* ctx);
LARK_EXPORT int LARK_MEDIA_WINS_ReadCert(LarkApiContext* ctx);
LARK_EXPORT int LARK_MEDIA_WINS_ReadPriKey(LarkApiContext* ctx);
LARK_EXPORT int LARK_MEDIA_WINS_ReadCaPubs(LarkApiContext* ctx);

/* Key agreement. */
LARK_EXPORT int LARK_CRYPT_GenSharedKey(LarkApiContext* ctx);

/* Operations on files. */
LARK_EXPORT int LARK_TSP_TimeStampFile(LarkApiContext* ctx);
/* A token in memory can still be checked with LARK_TSP_VerifyToken, which takes both data and
   token as LarkBinStr. */
LARK_EXPORT int LARK_TSP_VerifyToken2(LarkApiContext* ctx);
LARK_EXPORT int LARK_CRYPT_EncryptFile(LarkApiContext* ctx);
LARK_EXPORT int LARK_CRYPT_DecryptFile(LarkApiContext* ctx);
LARK_EXPORT int LARK_CRYPT_HashFile(LarkApiContext* ctx);
LARK_EXPORT int LARK_CRYPT_GenMACFile(LarkApiContext* ctx);
LARK_EXPORT int LARK_CRYPT_VerifyMACFile(LarkApiContext* ctx);
LARK_EXPORT int LARK_CMS_ProcessSignedData_File2(LarkApiContext* ctx);
LARK_EXPORT int LARK_CMS_VerifyFile_WithContent2(LarkApiContext* ctx);

/* CMS messages in files. The second of each pair is another name for the first, which its message names. */
LARK_EXPORT int LARK_CMS_MakeSignedData_File(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused, LarkUnused,
                                             LarkUnused);
/* Both names of a pair keep the same parameter list, here the handle and five unread pointers, so
   a caller can swap them without touching its arguments. LarkUnused is const void*, so a pointer
   to any object, or null, converts without a cast, while a nonzero integer does not. */
LARK_EXPORT int LARK_CMS_SignFile(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused, LarkUnused, LarkUnused);

LARK_EXPORT int LARK_CMS_MakeSignedData_WithContent_File(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused,
                                                         LarkUnused, LarkUnused);
LARK_EXPORT int LARK_CMS_SignFile_WithContent(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused, LarkUnused,
                                              LarkUnused);

/* Four unread arguments, against five for the signing pairs above. With C linkage the linker does
   not compare parameter lists, so a changed count has to be carried to the definition and to the
   second name by hand. */
LARK_EXPORT int LARK_CMS_ProcessSignedData_File(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused, LarkUnused);
LARK_EXPORT int LARK_CMS_VerifyFile(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused, LarkUnused);

LARK_EXPORT int LARK_CMS_ProcessSignedData_WithContent_File(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused,
                                                            LarkUnused);
LARK_EXPORT int LARK_CMS_VerifyFile_WithContent(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused, LarkUnused);

LARK_EXPORT int LARK_CMS_MakeEnvelopedData_File(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused, LarkUnused,
                                                LarkUnused);
LARK_EXPORT int LARK_CMS_EncryptFile(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused, LarkUnused, LarkUnused);

/* One unread argument fewer than LARK_CMS_MakeEnvelopedData_File, so moving a call between the two
   takes more than a new name. */
LARK_EXPORT int LARK_CMS_MakeEnvelopedData_WithContent_File(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused,
                                                            LarkUnused);
LARK_EXPORT int LARK_CMS_EncryptFile_WithContent(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused, LarkUnused);

LARK_EXPORT int LARK_CMS_ProcessEnvelopedData_File(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused, LarkUnused,
                                                   LarkUnused);
LARK_EXPORT int LARK_CMS_DecryptFile(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused, LarkUnused, LarkUnused);

/* The same split as for enveloping: four unread arguments here, five in
   LARK_CMS_ProcessEnvelopedData_File. */
LARK_EXPORT int LARK_CMS_ProcessEnvelopedData_WithContent_File(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused,
                                                               LarkUnused);
LARK_EXPORT int LARK_CMS_DecryptFile_WithContent(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused, LarkUnused);

/* Signatures of files. These check their last argument first; LARK_CRYPT_VerifyFile may give LARK_ERR_FILE_READ. */
LARK_EXPORT int LARK_CRYPT_SignFile(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused, LarkUnused,
                                    const char* pszSignatureFilePath);
/* The last parameter keeps a real type, unlike the four before it, because it is checked ahead of
   the refusal. The pointer is not const, as for a result, yet no signature is ever written through
   it. */
LARK_EXPORT int LARK_CRYPT_SignFile2(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused, LarkUnused,
                                     LarkBinStr* pSignature);
/* The path is an input here, and a file that cannot be read may be reported before the refusal. A
   caller that probes for support should therefore not expect LARK_ERR_NOT_SUPPORTED alone. */
LARK_EXPORT int LARK_CRYPT_VerifyFile(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused,
                                      const char* pszSignatureFilePath);
/* Const, unlike in LARK_CRYPT_SignFile2, since the signature is an input to verification. */
LARK_EXPORT int LARK_CRYPT_VerifyFile2(LarkApiContext* ctx, LarkUnused, LarkUnused, LarkUnused,
                                       const LarkBinStr* pSignature);

#endif /* LARK_UNSUPPORTED_H */
