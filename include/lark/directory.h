/* Fetching published objects from LDAP and HTTP directories. Nothing that is fetched here is verified. */
#ifndef LARK_DIRECTORY_H
#define LARK_DIRECTORY_H

#include "lark/types.h"

/** What is read from an LDAP entry. */
enum LarkDirectoryData {
    LARK_DATA_CA_CERT = 1,
    LARK_DATA_SIGNING_CERT = 2,        /**< the first user certificate that may sign */
    LARK_DATA_KEY_MANAGEMENT_CERT = 3, /**< the first user certificate that may be encrypted to */
    LARK_DATA_ARL = 5,
    LARK_DATA_CRL = 6, /**< the entry's ARL when it has no CRL */
    LARK_DATA_DELTA_CRL = 7,
    LARK_DATA_TRUST_LIST = 8
};

/**
 * Fetches one object as DER from ldap://host[:port]/DN or http://host[:port]/path. DataType, a LarkDirectoryData,
 * counts for LDAP alone. There is no TLS, no redirect and no percent-decoding. The host is one name or address
 * (letters, digits, '-', '.', '_' and '~'): a list of hosts, a '%' or any other character is LARK_ERR_BAD_URL, with no
 * connection. An address is four dotted-decimal octets: a host of another numeric form (octal, hexadecimal, fewer
 * parts, one number) reaches nothing. Over HTTP only a status of 200 gives an object; any other, or an answer without
 * a status line, is LARK_ERR_HTTP_RECEIVE with the status in its text. A fragment ("#...") is dropped, never sent. An
 * answer longer than MAX_ANSWER_MB of the configuration (64 MiB by default) is refused: for LDAP every octet of every
 * message of the search counts, whatever its kind or message ID, and a spent bound refuses the next octet. One call of
 * an export (LARK_CERT_Verify with its CRL fetches and issuer searches, LARK_CERT_CheckStatByCRL with its issuer's
 * search, a climb to a root) counts all the answers it keeps against one MAX_ANSWER_MB.
 *
 * LARK_ERR_BAD_URL, LARK_ERR_UNSUPPORTED_PROTOCOL, LARK_ERR_UNSUPPORTED_DATA_KIND, LARK_ERR_LDAP_*, LARK_ERR_HTTP_*,
 * LARK_ERR_TIMEOUT, LARK_ERR_NOT_SIGNING_CERT, LARK_ERR_NOT_ENCRYPTION_CERT.
 */
LARK_EXPORT int LARK_DIRX_GetDataByURL(LarkApiContext* ctx, int DataType, const char* pszURL, LarkBinStr* pData);

/**
 * Fetches the CRL, or for a CA the ARL, from the first of the certificate's distribution points that delivers.
 * LARK_ERR_BAD_CERT, LARK_ERR_NO_CRL_DP, LARK_ERR_BAD_CRL_DP, LARK_ERR_CRL_FETCH.
 */
LARK_EXPORT int LARK_DIRX_GetCRLByCert(LarkApiContext* ctx, const LarkBinStr* Cert, LarkBinStr* pCRL);

#endif /* LARK_DIRECTORY_H */
