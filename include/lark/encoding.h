/* Base64 (RFC 4648) and PEM. */
#ifndef LARK_ENCODING_H
#define LARK_ENCODING_H

#include "lark/types.h"

/* The labels of LARK_PEM_Encode. */
#define LARK_PEM_BARE 0             /**< Base64 lines without BEGIN and END */
#define LARK_PEM_CERTIFICATE 1      /**< "CERTIFICATE" */
#define LARK_PEM_WTLS_CERTIFICATE 2 /**< "WTLS CERTIFICATE" */
#define LARK_PEM_CRL 3              /**< "X509 CRL" */
#define LARK_PEM_PKCS7 4            /**< "PKCS7" */
#define LARK_PEM_CMS 5              /**< "PKCS7" as well */

/** Encodes on one line. */
LARK_EXPORT int LARK_BASE64_Encode(LarkApiContext* ctx, const LarkBinStr* data, LarkBinStr* pEncData);

/** Takes no line breaks or blanks, as LARK_PEM_Decode does. LARK_ERR_BASE64_DECODE. */
LARK_EXPORT int LARK_BASE64_Decode(LarkApiContext* ctx, const LarkBinStr* b64, LarkBinStr* pData);

/** Writes lines of 64 characters with CR LF between them, and none at the end. LARK_ERR_UNSUPPORTED_DATA_KIND. */
LARK_EXPORT int LARK_PEM_Encode(LarkApiContext* ctx, int dataKind, const LarkBinStr* data, LarkBinStr* pEncData);

/**
 * Decodes the first block, whatever its label, or bare Base64 lines. A block runs from its BEGIN line to the END line
 * of the same label (RFC 7468): a BEGIN line without that END, dashes alone, bad Base64, or a block or lines with
 * nothing in them give LARK_ERR_PEM_DECODE. Spaces are passed over anywhere, and tabs where they end a line.
 */
LARK_EXPORT int LARK_PEM_Decode(LarkApiContext* ctx, const LarkBinStr* pem, LarkBinStr* pData);

#endif /* LARK_ENCODING_H */
