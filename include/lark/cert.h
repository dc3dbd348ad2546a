/*
 * Reading certificates. Load one into the handle, then ask for its fields. Nothing here verifies anything.
 *
 * A getter fails with LARK_ERR_CERT_NOT_LOADED, with LARK_ERR_BAD_CERT for a malformed field, and with
 * LARK_ERR_NO_EXTENSION for an extension that the certificate lacks. One that takes a size writes a text and its NUL,
 * or fails with LARK_ERR_BUFFER_TOO_SMALL, whose message names the size needed, and writes nothing.
 *
 * A printed name loses characters: one outside the library's CP949 table (symbols and Hanja among them) prints as '?',
 * and so do NUL, CR, LF, '|' and every other control character inside a value of a multi-line text, where each value
 * stays on its one line. Two different names may so print alike: compare certificates, or names as path validation
 * does, never the printed texts.
 */
#ifndef LARK_CERT_H
#define LARK_CERT_H

#include "lark/types.h"

/* The sizes of the buffers that come without one. */
#define LARK_CERT_TIME_SIZE 25
#define LARK_CERT_ALGORITHM_SIZE 50
#define LARK_CERT_KEYLEN_SIZE 20

/** In the algorithm buffer of LARK_CERT_GetPubKey2: describe the key in pPubKeyInfo, not the loaded one. */
#define LARK_CERT_DESCRIBE_GIVEN_KEY "GET_PUBKEY_INFO"

/** Loads a DER certificate in place of the one before, once it parses: a call that fails leaves that one loaded. */
LARK_EXPORT int LARK_CERT_Load(LarkApiContext* ctx, const LarkBinStr* pCert);
/** Forgets the loaded certificate, if there is one. */
LARK_EXPORT int LARK_CERT_Unload(LarkApiContext* ctx);

/** 1, 2 or 3; a later version, which is taken as RFC 5280 4.1.2.1 asks, gives its own number (4 for v4). A version
 * that is negative or does not fit an int is a certificate that does not load. */
LARK_EXPORT int LARK_CERT_GetVersion(LarkApiContext* ctx, int* pVersion);
/** The octets of the INTEGER, a leading 00 included, in lower-case hexadecimal. */
LARK_EXPORT int LARK_CERT_GetSerialNum(LarkApiContext* ctx, int size, char* pszSerialNum);
/** The same as bytes. */
LARK_EXPORT int LARK_CERT_GetSerialNum2(LarkApiContext* ctx, LarkBinStr* pSerialNum);
/** A name such as "sha256 With RSAEncryption". */
LARK_EXPORT int LARK_CERT_GetSignatureAlgorithm(LarkApiContext* ctx, int size, char* pszSignAlg);
/** The most specific part first, nothing escaped. */
LARK_EXPORT int LARK_CERT_GetIssuerName(LarkApiContext* ctx, int size, char* pszIssuerName);
/** Likewise. */
LARK_EXPORT int LARK_CERT_GetSubjectName(LarkApiContext* ctx, int size, char* pszSubjectName);
/** The subject as a DER Name. */
LARK_EXPORT int LARK_CERT_GetSubjectName_DERFormat(LarkApiContext* ctx, LarkBinStr* pSubjectName);
/** The first value of the subject's text, up to the first comma: as a rule the common name. */
LARK_EXPORT int LARK_CERT_GetUID(LarkApiContext* ctx, int size, char* pszUID);
/** Local time as "YYYY-MM-DD hh:mm:ss", into LARK_CERT_TIME_SIZE bytes each: the date as written, before 1970 and
 * after 2038 too. A time that is no date (a GeneralizedTime placeholder of zeros) gives LARK_ERR_BAD_CERT. */
LARK_EXPORT int LARK_CERT_GetValidity(LarkApiContext* ctx, char* pszNotBefore, char* pszNotAfter);
/** Seconds since 1970, held within 0 and 0xFFFFFFFF. */
LARK_EXPORT int LARK_CERT_GetValidity2(LarkApiContext* ctx, unsigned int* pNotBefore, unsigned int* pNotAfter);

/** The algorithm's name, into LARK_CERT_ALGORITHM_SIZE bytes, and the key in hexadecimal, into size bytes. A name
 * that does not fit, and an identifier that cannot be written out, give LARK_ERR_BAD_CERT, with nothing written. */
LARK_EXPORT int LARK_CERT_GetPubKey(LarkApiContext* ctx, int size, char* pszAlgorithm, char* pszPubKey);
/**
 * "RSA", "KCDSA" or "Unknown" into LARK_CERT_ALGORITHM_SIZE bytes, a size such as "2048 Bits" into
 * LARK_CERT_KEYLEN_SIZE, and the SubjectPublicKeyInfo. Initialise pszAlgorithm: see LARK_CERT_DESCRIBE_GIVEN_KEY.
 * An elliptic-curve key is not described: LARK_ERR_BAD_CERT, with nothing written. "Unknown" is for a key of any
 * other algorithm.
 */
LARK_EXPORT int LARK_CERT_GetPubKey2(LarkApiContext* ctx, char* pszAlgorithm, char* pszKeyLen, LarkBinStr* pPubKeyInfo);
/** The issuer's signature in hexadecimal. */
LARK_EXPORT int LARK_CERT_GetSignature(LarkApiContext* ctx, int size, char* pszSignature);
/** The same as bytes. */
LARK_EXPORT int LARK_CERT_GetSignature2(LarkApiContext* ctx, LarkBinStr* pSignature);

/* The extensions, as text for display with CR LF between lines. */

/** Such as "keyCertSign, crlSign"; the empty text for a keyUsage that sets no bit. The buffer needs two bytes more
 *  than that and its NUL. */
LARK_EXPORT int LARK_CERT_GetKeyUsage(LarkApiContext* ctx, int size, char* pszKeyUsage);
/** Such as "CA : TRUE, PathLenConstraint : 0". */
LARK_EXPORT int LARK_CERT_GetBasicConstraints(LarkApiContext* ctx, int size, char* pszBasicConstraints);
/** A line for each constraint. */
LARK_EXPORT int LARK_CERT_GetPolicyConstraints(LarkApiContext* ctx, int size, char* pszPolicyConstraints);
/** With their qualifiers. Initialise the buffer: a text of one character there replaces the '.' between arcs. */
LARK_EXPORT int LARK_CERT_GetCertPolicy(LarkApiContext* ctx, int size, char* pszCertPolicy);
/** The identifiers alone, with blanks between their arcs and ", " between them. */
LARK_EXPORT int LARK_CERT_GetCertPolicy_PolicyID(LarkApiContext* ctx, int size, char* pszPolicyID);
/** A line for each purpose. */
LARK_EXPORT int LARK_CERT_GetExtKeyUsage(LarkApiContext* ctx, int size, char* pszExtKeyUsage);
/** A labelled line for each name. */
LARK_EXPORT int LARK_CERT_GetIssuerAltName(LarkApiContext* ctx, int size, char* pszIssAltName);
/** Likewise, identity data included. */
LARK_EXPORT int LARK_CERT_GetSubjectAltName(LarkApiContext* ctx, int size, char* pszSubAltName);
/** The key identifier, issuer and serial number, as far as they are present. */
LARK_EXPORT int LARK_CERT_GetAuthKeyID(LarkApiContext* ctx, int size, char* pszAKI);
/** In hexadecimal. */
LARK_EXPORT int LARK_CERT_GetSubKeyID(LarkApiContext* ctx, int size, char* pszSKI);
/** A block for each distribution point. */
LARK_EXPORT int LARK_CERT_GetCRLDP(LarkApiContext* ctx, int size, char* pszCRLDP);
/** The first three locations, with '|' between them. */
LARK_EXPORT int LARK_CERT_GetCRLDP_URL(LarkApiContext* ctx, int size, char* pszCRLDPUrl);
/** A block for each access description. */
LARK_EXPORT int LARK_CERT_GetAIA(LarkApiContext* ctx, int size, char* pszAIA);

/* These two read the certificate that they are given, and leave the loaded one alone. */

/**
 * Takes a number of days in *pRemainDays and puts there the days left, rounded up. LARK_ERR_VALIDITY_PERIOD, with the
 * days written, when they are fewer; LARK_ERR_CERT_EXPIRED.
 */
LARK_EXPORT int LARK_CERT_GetRemainDays(LarkApiContext* ctx, const LarkBinStr* pCert, int* pRemainDays);

/**
 * The whole certificate as text with Korean labels. LARK_ERR_BAD_CERT also for subjectInfoAccess, and for a key that
 * is not RSA or KCDSA of 1,024 or 2,048 bits.
 */
LARK_EXPORT int LARK_UNI_ViewCert(LarkApiContext* ctx, const LarkBinStr* pCert, int size, char* pszDisplay);

#endif /* LARK_CERT_H */
