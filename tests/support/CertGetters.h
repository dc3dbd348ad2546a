/*
 * Pairs each getter that writes one text about a certificate with a short name, so that a test can
 * run the same checks over the whole table.
 */
#pragma once

#include "lark/lark.h"

namespace Halyard::test {

struct TextGetter {
    // Tells the entries apart, for instance in the message of a failed check.
    const char* name;
    // The shared signature is what makes the table possible; a getter with other parameters cannot
    // be listed here.
    int (*get)(LarkApiContext*, int, char*);
};

/// Every export that gives one text about the loaded certificate.
inline constexpr TextGetter kTextGetters[] = {
    {"SerialNum", LARK_CERT_GetSerialNum},
    {"SignatureAlgorithm", LARK_CERT_GetSignatureAlgorithm},
    {"IssuerName", LARK_CERT_GetIssuerName},
    {"SubjectName", LARK_CERT_GetSubjectName},
    {"UID", LARK_CERT_GetUID},
    {"Signature", LARK_CERT_GetSignature},
    {"KeyUsage", LARK_CERT_GetKeyUsage},
    {"BasicConstraints", LARK_CERT_GetBasicConstraints},
    {"PolicyConstraints", LARK_CERT_GetPolicyConstraints},
    {"CertPolicy", LARK_CERT_GetCertPolicy},
    {"PolicyID", LARK_CERT_GetCertPolicy_PolicyID},
    {"ExtKeyUsage", LARK_CERT_GetExtKeyUsage},
    {"IssuerAltName", LARK_CERT_GetIssuerAltName},
    {"SubjectAltName", LARK_CERT_GetSubjectAltName},
    {"AuthKeyID", LARK_CERT_GetAuthKeyID},
    {"SubKeyID", LARK_CERT_GetSubKeyID},
    {"CRLDP", LARK_CERT_GetCRLDP},
    {"CRLDP_URL", LARK_CERT_GetCRLDP_URL},
    {"AIA", LARK_CERT_GetAIA},
};

}  // namespace Halyard::test
