/* Verifying certificates: what a handle trusts, how it verifies, and the verification itself. */
#ifndef LARK_VERIFY_H
#define LARK_VERIFY_H

#include "lark/types.h"

/** What a certificate has to be good for. Any other value is like LARK_CERT_TYPE_ANY. */
enum LarkCertType {
    LARK_CERT_TYPE_ANY = 0,
    LARK_CERT_TYPE_SIGNING = 1,
    LARK_CERT_TYPE_KEY_MANAGEMENT = 2,
    LARK_CERT_TYPE_OCSP_RESPONDER = 3,
    LARK_CERT_TYPE_TIME_STAMPING = 4
};

/** The bits of a verification range. A new handle has LARK_RANGE_FULL. */
enum LarkVerifyRange {
    LARK_RANGE_FULL = 0x01,
    LARK_RANGE_SERVER_ONLY = 0x06,     /**< either bit is refused by this edition */
    LARK_RANGE_POLICY_OPTIONAL = 0x10, /**< without it, a path must carry an acceptable policy from end to end */
    LARK_RANGE_STRICT = 0x20,          /**< the national profile's further rules for certificates and CRLs */
    LARK_RANGE_SIMPLE = 0x40           /**< makes LARK_CERT_Verify answer LARK_ERR_NOT_SUPPORTED */
};

/** The bits that select revocation checks. A new handle has all three. */
enum LarkCertCheck {
    LARK_CHECK_NONE = 0x00,
    LARK_CHECK_ARL = 0x01, /**< the CA certificates, the root included */
    LARK_CHECK_CRL = 0x02, /**< the certificate itself; with LARK_CHECK_OCSP, only when OCSP gives no verdict */
    LARK_CHECK_OCSP = 0x04 /**< the certificate itself */
};

/** Why a certificate is revoked. */
enum LarkRevocationReason {
    LARK_NOT_REVOKED = -1,
    LARK_REVOKED_UNSPECIFIED = 1,
    LARK_REVOKED_KEY_COMPROMISE = 2,
    LARK_REVOKED_AFFILIATION_CHANGED = 3,
    LARK_REVOKED_SUPERSEDED = 4,
    LARK_REVOKED_CESSATION_OF_OPERATION = 5,
    LARK_REVOKED_ON_HOLD = 6,
    LARK_REVOKED_PRIVILEGE_WITHDRAWN = 7,
    LARK_REVOKED_OTHER = 99
};

enum { LARK_REVOCATION_DATE_SIZE = 20 };

/** Trusts a root certificate for as long as the handle lives. LARK_ERR_BAD_CERT. */
LARK_EXPORT int LARK_CERT_AddTrustedCert(LarkApiContext* ctx, const LarkBinStr* TrustedCert);

/**
 * Makes a SEQUENCE OF Certificate, in any order, the only source of CA certificates. It must include the root. The
 * bytes are copied. Anything else (a bare certificate, a SET, a SEQUENCE of other elements, octets after the SEQUENCE)
 * is LARK_ERR_BAD_CA_PUBS at once, and the list in force stays.
 */
LARK_EXPORT int LARK_CERT_SetCaPubs(LarkApiContext* ctx, const LarkBinStr* CaPubs);

/** CA certificates come from the caches and the directory again. */
LARK_EXPORT int LARK_CERT_FreeCaPubs(LarkApiContext* ctx);

/**
 * Sets the LarkVerifyRange bits, unless Range is 0, and the LarkCertCheck bits, which hold even when the call fails.
 * UseCache has no effect. LARK_ERR_NOT_SUPPORTED for LARK_RANGE_SERVER_ONLY and for an OCSPUrl.
 */
LARK_EXPORT int LARK_CERT_SetVerifyEnv1(LarkApiContext* ctx, int Range, int CertCheck, unsigned char UseCache,
                                        const char* OCSPUrl);

/**
 * Fixes the time of verification: YYYYMMDDhhmmss, local or followed by Z. Without a Time it stays as it is. A path is
 * never validated at a future time, but then at the current one. An OCSP answer, which echoes the request's nonce, and
 * its signer are judged at the current time all the same. LARK_ERR_BAD_TIME; LARK_ERR_NOT_SUPPORTED for an Arl or a
 * Crl.
 */
LARK_EXPORT int LARK_CERT_SetVerifyEnv2(LarkApiContext* ctx, const char* Time, const LarkBinStr* Arl,
                                        const LarkBinStr* Crl);

/**
 * 0 when the certificate has a valid path (RFC 3280, 6) to a root that is trusted, or on the trust list of one that is,
 * and the selected checks find no revocation. A certificate that names neither an OCSP responder nor a CRL passes
 * LARK_CHECK_CRL. OCSP is never asked about a certificate of LARK_CERT_TYPE_OCSP_RESPONDER: where LARK_CHECK_OCSP is
 * selected, it is checked against the CRL that it names instead, unless it carries id-pkix-ocsp-nocheck.
 *
 * CertType is a LarkCertType. CertPolicies lists the acceptable policies as dotted identifiers between ';' or '|';
 * without it any will do. When SignOcspReq is 1, OCSP requests are signed with MyCert and MyPriKey (PKCS#8), which must
 * be MyCert's key (LARK_ERR_KEY_PAIR_MISMATCH before anything else).
 *
 * LARK_ERR_NO_TRUSTED_ROOTS, LARK_ERR_PATH_BUILD, LARK_ERR_UNTRUSTED_ROOT, LARK_ERR_VALIDITY_PERIOD, LARK_ERR_PATH_*,
 * LARK_ERR_CTL_REPLAYED for a trust list older than one already seen from its signer, LARK_ERR_FILE_WRITE for a newer
 * one whose number the work directory cannot record, LARK_ERR_FILE_READ for any when the record cannot be read or lies
 * in a work directory that somebody else could change (docs/configuration.md), LARK_ERR_CERT_REVOKED,
 * LARK_ERR_CERT_ON_HOLD, LARK_ERR_CERT_STATUS_UNKNOWN, or a failure to obtain the evidence.
 */
LARK_EXPORT int LARK_CERT_Verify(LarkApiContext* ctx, const LarkBinStr* Cert, int CertType, const char* CertPolicies,
                                 unsigned char SignOcspReq, const LarkBinStr* MyCert, const LarkBinStr* MyPriKey);

/**
 * Looks a certificate up in its CRL. **0 means that there is an answer, revoked or not**: RevReason, a
 * LarkRevocationReason, tells which. RevocationDate is an initialised buffer of LARK_REVOCATION_DATE_SIZE bytes; for a
 * revoked certificate it receives the revocation date as local time "YYYY-MM-DD hh:mm:ss", before 1970 as after.
 *
 * The CRL must be signed by the certificate's issuer, but that issuer need not be trusted: see LARK_CERT_Verify.
 * LARK_ERR_PATH_BUILD, LARK_ERR_BAD_CERT, LARK_ERR_CRL_FETCH, LARK_ERR_BAD_CRL, LARK_ERR_CRL_NOT_YET_VALID,
 * LARK_ERR_CRL_EXPIRED, or LARK_ERR_CERT_STATUS_UNKNOWN when the CRL does not list the certificate but speaks only for
 * some reasons (those of the distribution point, and of the CRL's issuingDistributionPoint).
 */
LARK_EXPORT int LARK_CERT_CheckStatByCRL(LarkApiContext* ctx, const LarkBinStr* Cert, char* RevocationDate,
                                         int* RevReason);

#endif /* LARK_VERIFY_H */
