/*
 * Certificate management: CMP (RFC 2510) over TCP, as the Korean authorities speak it. Each function is one whole
 * conversation. A failure leaves the keys in force as they were, but what the authority has done by then stays done.
 *
 * Issue and recovery are authenticated by the authorisation code. A renewal and a revocation trust a CA certificate
 * only by this rule. The CA is established from the caller's side only. The path of the certificate being renewed or
 * revoked (the first one given) is built from the trusted roots, LARK_CERT_SetCaPubs and the caches or directory, never
 * from an answer (its extraCerts, its caPubs, or the addresses of its certificates). OLD is that path's CA certificate,
 * whose key verifies the renewed certificate, and ISSUER is OLD's issuer in that same path. A certificate N that signs
 * an answer is the CA when (a) N's key is OLD's key, by its values (RSA n and e, KCDSA p, q, g and y), never because
 * it verifies a signature; or (b) OLD's key certifies N under OLD's name (newWithOld, RFC 4210, 5.3.13); or (c)
 * ISSUER's key certifies N under OLD's name (a rollover under the same root). In (b) and (c) N must be within its
 * validity at the time of verification, cA TRUE with keyCertSign, and pass path validation as a CA. Nothing else. Rule
 * (c) takes OLD and ISSUER only from the caller's own stores, the trusted roots and LARK_CERT_SetCaPubs: where the
 * holder's path needs a certificate that only the caches or the directory gave, rules (a) and (b) stand and (c) is not
 * applied. Where the caller's certificates hold a cross-certificate of OLD's key under OLD's name from another issuer
 * (one whose key did not sign it, whatever its name), (c) is not applied either. Where the trusted roots give no path,
 * only (a) holds, with OLD a certificate among the trusted roots and LARK_CERT_SetCaPubs under the renewed
 * certificate's issuer name whose key verifies it (none where they hold two such keys, or such certificates, or ones
 * under a name that cannot be told from it, but none that verifies it); where they hold none under that name and the
 * caller gave the renewed certificate itself (in software), an RSA key that verifies it is OLD's (RSA exponents have at
 * most 33 bits), a KCDSA key never, as any KCDSA signature verifies under keys that anyone can make: give a KCDSA
 * authority's certificate in LARK_CERT_SetCaPubs, as a KCDSA OLD is taken from a path only when the caller gave it. A
 * certificate read from a token, whose public objects anyone may write without a PIN, is not the caller's word: on the
 * token OLD is one of the certificates that the caller gave (a trusted root or one in LARK_CERT_SetCaPubs), whether a
 * path to a trusted root leads through it or not, since through the directory or the caches another CA under the root
 * may certify the writer's key under the authority's name; and every further certificate read from the token must be
 * certified by OLD's key under the renewed certificate's issuer name. Where the rule leaves no OLD, or a token's
 * certificate fails that, the call gives LARK_ERR_CMP_UNTRUSTED_ANSWER, asking for the CA certificate, before any
 * request is sent: give the CA certificate in LARK_CERT_SetCaPubs (after a rollover the new one too, from the kup's
 * caPubs); a trusted root alone does not do, unless it is the authority itself. Each answer, a refusal too, must be
 * signed by the key of such a certificate, which comes in the genp, or for an rp or an error message in the answer's
 * extraCerts (at most 16 are looked at; an answer with more is refused) or among the trusted certificates. Otherwise
 * LARK_ERR_CMP_UNTRUSTED_ANSWER (for a TCP error frame as well), before any key or identity data leaves and before any
 * output or token object changes; only a verified refusal, an error message signed by the CA among them, gives
 * LARK_ERR_CMP_REJECTED. After the authority's key changes, trust the root and give the old CA certificate and its
 * issuer in LARK_CERT_SetCaPubs first: for a rollover under an intermediate CA, the intermediate too.
 *
 * Every answer must carry the nonce of its request. An rp must hold one status for each certificate whose revocation
 * was asked, else LARK_ERR_CMP_BAD_RP with nothing deleted. A certificate counts as issued only when its own
 * CertResponse's status is accepted: any other in any response of an ip or kup gives LARK_ERR_CMP_REJECTED with nothing
 * delivered, written or deleted. The certificates issued must be signed by the CA certificate of the genp, under its
 * name, and name the subject of the certificate renewed (in an enrolment, the KM certificate that of the signing one),
 * else LARK_ERR_CMP_BAD_IP, LARK_ERR_CMP_BAD_KUP or for recovery LARK_ERR_CMP_BAD_KRP, before the confirmation; an
 * error message in place of a krp is a refusal. A CaCert given as an http or ldap address must be the CA's by the rule
 * above in a renewal, or in an enrolment bear the name of the genp's CA certificate, hold the key of a certificate of
 * the genp (by its values) or be certified by the key of its CA certificate, serve for encryption and have a valid path
 * to a trusted root, else LARK_ERR_CMP_UNTRUSTED_IDENTITY_CERT before the request is sent; a file given as CaCert is
 * the caller's choice.
 *
 * A private key is delivered or written to the token only when it is the private half of its certificate's key and a
 * key that LARK_PRIKEY_Decrypt would give back (DER, its parts agreeing: n and e alone say nothing of the CRT
 * values), else LARK_ERR_KEY_PAIR_MISMATCH. A caller's certificate whose key does not read to its end, or, on the
 * token, is not the key ID's key by value, signs no request: LARK_ERR_KEY_PAIR_MISMATCH before anything is sent.
 * Before the confirmation too, a certificate must allow what its key was asked for (for signing digitalSignature or
 * nonRepudiation, for key management keyEncipherment, or no key usage at all), and a KM certificate that the CA
 * encrypts (LARK_CMP_SetCA(5)) must decrypt to one whole certificate, else LARK_ERR_CMP_BAD_IP or LARK_ERR_CMP_BAD_KUP
 * with nothing delivered.
 *
 * Once the genp has said what the request asks for, each output that the answer needs is checked before the request
 * leaves: for signing, and for key management where the genp asks for it, the certificate and key (or key ID), else
 * LARK_ERR_BAD_ARGUMENT; further certificates (other_cnt) where only pairs can be given, LARK_ERR_CMP_SPECIAL_CERT.
 * Outputs change only on success. One string given as two outputs, one key ID for the signing and the KM pair, or a
 * signing and a KM pair of one key, is LARK_ERR_BAD_ARGUMENT before anything is sent.
 *
 * All may give LARK_ERR_CMP_CONNECT, LARK_ERR_CMP_SEND, LARK_ERR_CMP_RECEIVE, LARK_ERR_TIMEOUT (a silent server, before
 * or in the middle of an answer), LARK_ERR_CMP_REJECTED, LARK_ERR_CMP_MAKE_* and LARK_ERR_CMP_BAD_*. "KM" is key
 * management, and private keys are unencrypted PKCS#8.
 */
#ifndef LARK_CMP_H
#define LARK_CMP_H

#include "lark/types.h"

enum LarkCmpProtocol {
    LARK_CMP_TCP = 1, /**< the initial setting */
    LARK_CMP_HTTP = 2 /**< accepted, but every conversation then gives LARK_ERR_NOT_SUPPORTED */
};

/** Where LARK_PKCS11_CMP_CertUpdate2 takes the keys. Any other value is like LARK_CMP_OUT_OF_TOKEN. */
enum LarkCmpMove { LARK_CMP_INTO_TOKEN = 1, LARK_CMP_OUT_OF_TOKEN = 2 };

/** Sets a LarkCmpProtocol. */
LARK_EXPORT int LARK_CMP_SetProtocol(LarkApiContext* ctx, int Protocol);

/** Chooses the dialect of an authority, 1 to 5. Each of them is sent a placeholder in place of the IDN. */
LARK_EXPORT int LARK_CMP_SetCA(LarkApiContext* ctx, int CA);

/**
 * Has first certificates issued, for the reference number and authorisation code of a registration. IDN, the holder's
 * identification number, is optional. So is CaCert, the file or the http or ldap URL of the certificate that it is
 * encrypted to. Outputs of a kind that is not issued stay as they are. LARK_ERR_CMP_SPECIAL_CERT, before the request is
 * sent, tells of a further certificate that the genp asks for: with such an authority use LARK_CMP_CertRequest2.
 */
LARK_EXPORT int LARK_CMP_CertRequest(LarkApiContext* ctx, const char* CaIp, unsigned int Port, const char* RefNum,
                                     const char* AuthCode, const char* IDN, const char* CaCert, LarkBinStr* pSignCert,
                                     LarkBinStr* pSignPriKey, LarkBinStr* pKMCert, LarkBinStr* pKMPriKey,
                                     LarkBinStr* pCaPubs);

/** The same with three parallel object sets (LARK_UTIL_GetObject). A type is "sign", "km" or a further name. */
LARK_EXPORT int LARK_CMP_CertRequest2(LarkApiContext* ctx, const char* CaIp, unsigned int Port, const char* RefNum,
                                      const char* AuthCode, const char* IDN, const char* CaCert, LarkBinStr* pTypes,
                                      LarkBinStr* pCerts, LarkBinStr* pPriKeys, LarkBinStr* pCaPubs);

/** Replaces the certificates, and with KeyUpdate 1 their keys too. The signing pair is required. */
LARK_EXPORT int LARK_CMP_CertUpdate(LarkApiContext* ctx, const char* CaIp, unsigned int Port, unsigned char KeyUpdate,
                                    const char* IDN, const char* CaCert, LarkBinStr* pSignCert, LarkBinStr* pSignPriKey,
                                    LarkBinStr* pKMCert, LarkBinStr* pKMPriKey, LarkBinStr* pCaPubs);

/** The same with object sets. These then hold ONLY what was renewed, so keep a copy of the keys in force. */
LARK_EXPORT int LARK_CMP_CertUpdate2(LarkApiContext* ctx, const char* CaIp, unsigned int Port, unsigned char KeyUpdate,
                                     const char* IDN, const char* CaCert, LarkBinStr* pTypes, LarkBinStr* pCerts,
                                     LarkBinStr* pPriKeys, LarkBinStr* pCaPubs);

/** Revokes or suspends either pair or both. ReasonCode is a LarkRevocationReason from 1 to 7. */
LARK_EXPORT int LARK_CMP_CertRevoke(LarkApiContext* ctx, const char* CaIp, unsigned int Port, unsigned int ReasonCode,
                                    const LarkBinStr* pSignCert, const LarkBinStr* pSignPriKey,
                                    const LarkBinStr* pKMCert, const LarkBinStr* pKMPriKey);

/** The same with object sets. */
LARK_EXPORT int LARK_CMP_CertRevoke2(LarkApiContext* ctx, const char* CaIp, unsigned int Port, unsigned int ReasonCode,
                                     const LarkBinStr* pTypes, const LarkBinStr* pCerts, const LarkBinStr* pPriKeys);

/** Fetches the KM key that the authority keeps, for the reference number and code of a recovery. */
LARK_EXPORT int LARK_CMP_CertRecovery(LarkApiContext* ctx, const char* CaIp, unsigned int Port, const char* RefNum,
                                      const char* AuthCode, const LarkBinStr* pSignCert, const LarkBinStr* pSignPriKey,
                                      LarkBinStr* pKMCert, LarkBinStr* pKMPriKey);

/*
 * The same with keys on the token of a session that is logged in. Certificates are written beside their keys, and key
 * IDs stand for both; the labels (SIGN_ or KM_) follow the request, as the key IDs do. An authority that generates or
 * archives the KM key cannot serve. What can fail on the token is tried before the confirmation: new pairs get their
 * certificates then, and a pair in force keeps its certificate until the confirmation, once the token has been found to
 * have room for the new one. A write that fails after the confirmation is undone, new pairs deleted and the
 * certificates in force restored, with LARK_ERR_CMP_ISSUED_NOT_STORED, whose text names the serial numbers issued;
 * where the token takes not even the old certificate back, the pair keeps the new one, and the text says so.
 */

/** Pairs that were generated for a request that fails before its confirmation are deleted again. */
LARK_EXPORT int LARK_PKCS11_CMP_CertRequest(LarkApiContext* ctx, const char* pszIP, unsigned int nPort,
                                            const char* RefNum, const char* AuthCode, const char* IDN,
                                            const char* CaCert, LarkBinStr* pSignKeyID, LarkBinStr* pKMKeyID);

/** With KeyUpdate 1 the old pairs are deleted last; if that fails, the new key IDs are delivered all the same. */
LARK_EXPORT int LARK_PKCS11_CMP_CertUpdate(LarkApiContext* ctx, const char* pszIP, unsigned int nPort,
                                           unsigned char KeyUpdate, const char* IDN, const char* CaCert,
                                           LarkBinStr* pSignKeyID, LarkBinStr* pKMKeyID);

/**
 * Renews software pairs onto the token, or the token's pairs into software, as the LarkCmpMove in Option says. Keys
 * cannot leave a token, so the latter needs KeyUpdate 1; it DELETES the old pairs, so store the outputs at once.
 */
LARK_EXPORT int LARK_PKCS11_CMP_CertUpdate2(LarkApiContext* ctx, const char* pszIP, unsigned int nPort,
                                            unsigned char KeyUpdate, unsigned int Option, const char* IDN,
                                            const char* CaCert, LarkBinStr* pSignCert, LarkBinStr* pSignPriKey,
                                            LarkBinStr* pKMCert, LarkBinStr* pKMPriKey, LarkBinStr* pSignKeyID,
                                            LarkBinStr* pKMKeyID);

/** DELETES the pairs once a trusted CA has signed the grant (see above), unless the reason is LARK_REVOKED_ON_HOLD. */
LARK_EXPORT int LARK_PKCS11_CMP_CertRevoke(LarkApiContext* ctx, const char* pszIP, unsigned int nPort,
                                           unsigned int ReasonCode, const LarkBinStr* pSignKeyID,
                                           const LarkBinStr* pKMKeyID);

#endif /* LARK_CMP_H */
