#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ASN1Pkix/name/PreparedName.h"
#include "LarkApi/cmp/Exchanges.h"
#include "LarkApi/net/CTCPComm.h"
#include "NvProcess/cmp/CmpResponseBase.h"
#include "NvProcess/cmp/PCMPCodeBase.h"
#include "NvProcess/path/PRFC3280_PathValidation.h"

namespace Halyard {

/// Stands in the log for a secret.
inline constexpr char kMask[] = "****";

/// The names of a request and its answer, in messages and in the log.
struct Round {
    const char* request;
    const char* answer;
    const char* answerLabel;
};

/// One conversation over one connection: the steps that all four share. Each reports its own failure.
class Exchange {
public:
    enum class Settings : bool { Ignore, Apply };

    Exchange(ApiCall& apiCall, Authority authority);

    /// From now on requests carry a MAC. Without this they are signed with the old signing key.
    void useRegistration(Registration registration);
    /// That key is on the token.
    void signWithToken(ByteView keyId) { m_tokenKeyId.emplace(keyId); }

    /// For a credential on the token: LARK_ERR_KEY_PAIR_MISMATCH for a certificate that is not the token key's
    /// (refuseForeignTokenKey), before anything is sent. The certificate is remembered as one that anyone may have
    /// written: see checkVouched().
    int readCert(Credential& credential);

    /// From now on every answer, a refusal too, has to be signed by the key of a certificate that speaks for the
    /// authority that issued `cert`: see trusts().
    void requireIssuerOf(ByteView cert);
    /// Whether the certificate N that signs an answer speaks for the authority that issued the certificate given to
    /// requireIssuerOf. That certificate's path is built from the caller's own evidence (the trusted roots, the
    /// handle's caPubs, the caches or the directory), never from an answer: OLD is its CA certificate, whose key
    /// verifies it, and ISSUER is OLD's issuer in that same path. N is the authority when (a) N's key is OLD's key, by
    /// its values (RSA n and e, KCDSA p, q, g and y); or (b) OLD's key certifies N under OLD's name (newWithOld, RFC
    /// 4210, 5.3.13); or (c) ISSUER's key certifies N under OLD's name (a rollover under the same root). In (b) and (c)
    /// N must be within its validity at the time of verification, cA TRUE with keyCertSign, and pass path validation
    /// as a CA. Nothing else: an answer may bring N, never OLD or ISSUER. (c) takes OLD and ISSUER only from the
    /// caller's own stores (the trusted roots and caPubs): where the path needs a certificate that only the caches or
    /// the directory gave, or while the caller's certificates hold a cross-certificate of OLD's key under OLD's name
    /// from another issuer, (c) is not applied. Without any such path only (a) holds, with OLD a certificate that the
    /// caller gave under the holder's issuer name whose key verifies the holder's certificate; where the caller gave
    /// none under that name, and gave the holder's certificate itself, an RSA key that verifies it, never a KCDSA key;
    /// a KCDSA OLD, and any OLD of a holder's certificate read from the token, is taken from a path only when the
    /// caller gave it. Each certificate is judged, and each signature verified, at most once an exchange.
    bool trusts(ByteView cert);
    /// The one demand that every request meets before it leaves, in transmit(): a holder's certificate that was read
    /// from a place others may write (the token) stands for the authority only through an OLD among the certificates
    /// that the caller gave, whether a path to a trusted root leads through it or not, and a holder's certificate
    /// given by the caller, where the caller gave certificates under its issuer's name, only through one of them. Every
    /// other certificate read from the token must be certified by OLD's key under the holder's issuer name.
    /// LARK_ERR_CMP_UNTRUSTED_ANSWER, asking for the CA certificate, otherwise.
    int checkVouched();
    /// Whether the identity data may be encrypted to `cert`, which came from elsewhere than the authority's answer: in
    /// a renewal when trusts() it, in an enrolment when it bears the name of the genp's certificate, holds the key of
    /// that certificate or of the genp's certificate for identity data, by its values, or is certified by the key of
    /// the genp's certificate, serves for encryption and has a valid path to a trusted root.
    /// LARK_ERR_CMP_UNTRUSTED_IDENTITY_CERT otherwise.
    int checkIdentityCert(ByteView cert);
    /// The certificate given to requireIssuerOf; null in an enrolment.
    const ByteString* vouchedCert() const { return m_vouchedCert ? &*m_vouchedCert : nullptr; }
    /// LARK_ERR_CMP_UNTRUSTED_ANSWER for an answer that has no protection, or one that no trusted key verifies.
    int refuseUntrusted(const Round& round, bool isProtected, const ErrorTrace& reader);
    /// Its message.
    static std::string untrustedText(const Round& round, bool isProtected);
    /// The certificates that the handle trusts as roots.
    const std::vector<ByteString>& trustedRoots() const;

    /// The genm and its genp. After requireIssuerOf the genp's certificate must be trusted, and sign it.
    int open(Settings settings);
    /// Sends a request, connecting first if need be, and gives the answer.
    int ask(const Round& round, ByteView request, ByteString& answer);
    /// LARK_ERR_CMP_REJECTED unless the request was granted as it stood.
    int checkStatus(const Round& round, const CmpResponseBase& answer);
    /// Whether a pkiconf that fails to build is logged all the same, as the key recovery's is; that one is always
    /// built in software.
    enum class Unbuilt : bool { Unlogged, Logged };
    /// Sends the pkiconf and hangs up.
    int confirm(const char* label, Unbuilt unbuilt = Unbuilt::Unlogged);

    /// Has `builder` make a message: `whole()` when the store has what protects it, else `part()` and `compose` around
    /// the token's signature.
    template <class Builder, class Whole, class Part, class Compose>
    int build(Builder& builder, int failure, const Whole& whole, const Part& part, Compose compose, ByteString& der) {
        if (m_tokenKeyId) return buildInTwoSteps(builder, failure, part, compose, der);
        der = std::invoke(whole, builder);
        return checkBuilder(builder, failure);
    }

    template <class Builder, class Part, class Compose>
    int buildInTwoSteps(Builder& builder, int failure, const Part& part, Compose compose, ByteString& der) {
        const ByteString protectedPart = std::invoke(part, builder);
        if (const int status = checkBuilder(builder, failure)) return status;
        ByteString signature;
        if (const int status = sign(protectedPart, signature)) return status;
        der = std::invoke(compose, builder, signature);
        return checkBuilder(builder, failure);
    }

    int checkBuilder(const ErrorTrace& builder, int failure) {
        return builder.status() == 0 ? LARK_OK : call.failCore(failure, builder);
    }

    ApiCall& call;
    PCMPCodeBase store;

private:
    int sign(ByteView protectedPart, ByteString& signature);
    /// trusts() for a certificate that it has not judged yet.
    bool judge(ByteView cert);
    /// Whether the holder's certificate alone may tell OLD's key where the caller's evidence names no OLD.
    bool mayFallBack() const;
    /// Whether the holder's certificate was read from a place that others may write (the token), not given by the
    /// caller: OLD is then a certificate that the caller gave, whether or not a path leads to it.
    bool isWrittenByAnyone() const;
    /// OLD and ISSUER of trusts(), once an exchange; both empty when the caller's evidence names no OLD.
    void findOldAuthority();
    /// OLD and ISSUER from the holder's path to a trusted root.
    void findOldOnPath();
    /// OLD, and ISSUER the same, from the certificates that the caller gave, where no path gives them.
    void findOldAmongGiven();
    /// Whether `list`, a SEQUENCE OF Certificate, holds a certificate of the key and name of `old` that the key of
    /// `issuer` did not sign. A key is OLD's when its values are, however its SubjectPublicKeyInfo is spelt.
    bool isCrossCertified(ByteView old, ByteView issuer, ByteView list);
    /// Whether the key of `cert` is OLD's, by its values.
    bool hasOldKey(ByteView cert);
    /// Whether the key of `cert` is that of the genp's certificate, or of its certificate for identity data, by its
    /// values.
    bool isGenpKey(ByteView cert) const;
    /// Whether the certificates of `path` from `first` to before `end` are all among the trusted roots or the handle's
    /// caPubs.
    bool isGivenByCaller(PRFC3280_PathValidation& path, int first, int end) const;
    /// Whether the key of `issuerCert` verifies the signature of `cert`, remembered for the exchange.
    bool verifies(ByteView issuerCert, ByteView cert);
    /// Whether `cert` bears OLD's name, is within its validity, and is a CA certificate for signing certificates.
    bool isCaUnderOldName(ByteView cert);
    /// Whether `cert` has a valid path, revocation aside, to a trusted root.
    bool hasTrustedPath(ByteView cert);
    int send(const char* name, const std::string& label, ByteView request);
    int transmit(const char* name, ByteView request);
    int refuse(const char* request, const char* reason);
    void logMessage(const std::string& label, ByteView der) const;

    Authority m_authority;
    CTCPComm m_client;
    bool m_isConnected = false;
    std::optional<ByteString> m_tokenKeyId;
    std::optional<ByteString> m_vouchedCert;
    bool m_isOldFound = false;
    bool m_isVouchChecked = false;
    /// Whether the caller's certificates bear the holder's issuer name: the caller then gave the authority's
    /// certificate, and no key but one of theirs is OLD's.
    bool m_isIssuerNameGiven = false;
    /// The certificates read from the token.
    std::vector<ByteString> m_readCerts;
    ByteString m_oldCa;
    /// OLD's SubjectPublicKeyInfo.
    ByteString m_oldKey;
    ByteString m_oldIssuer;
    struct Verified {
        ByteString key;
        ByteString cert;
        bool verifies;
    };
    /// Each pair is verified once: an answer's certificates, at most CmpResponseBase::kMaxExtraCerts of them, can
    /// then cost no more than a few signatures each.
    std::vector<Verified> m_verified;
    /// What trusts() found for each certificate.
    std::vector<std::pair<ByteString, bool>> m_judged;
};

void logAuthority(const ApiCall& call, Authority authority);
/// Whether the key of `issuerCert` verifies the signature of `cert`.
bool certifies(ByteView issuerCert, ByteView cert);

/// Which of a certificate's two names.
enum class NameOf : u8 { Subject, Issuer };
/// The name, prepared for the comparison of RFC 5280, 7.1; none when the certificate does not decode.
std::optional<PreparedName> nameOf(ByteView cert, NameOf which);
/// Whether a name of `first` and one of `second` are one name as RFC 5280, 7.1 compares them: string type, case and
/// insignificant spaces aside (RFC 4518), RDN by RDN. A certificate that does not decode, an empty name, or a name that
/// cannot be told from another, matches nothing.
bool sameName(ByteView first, NameOf firstName, ByteView second, NameOf secondName);

}  // namespace Halyard
