#pragma once

#include <vector>

#include "LarkApi/ApiCall.h"

// The four conversations with a certificate authority. Each reports its own failure and returns the status. None of
// them removes a key that was in force, except the revocation of one on a token.

namespace Halyard {

struct Authority {
    const char* address;
    unsigned port;
};

/// What a subscriber is given on registering.
struct Registration {
    const char* refNum;
    const char* authCode;
};

/// The makings of the identity data. Either text may be null or empty.
struct IdentityInputs {
    const char* idn;
    /// Where to find the certificate that it is encrypted to, in place of the one that the authority sends.
    const char* caCertLocation;
};

enum class KeyPlace : bool { Software, Token };

/// A certificate and its key, which is either at hand or on the token.
struct Credential {
    static constexpr char kSign[] = "sign";
    static constexpr char kKm[] = "km";

    bool isSign() const { return type == kSign; }
    bool isKm() const { return type == kKm; }
    bool isOther() const { return !isSign() && !isKm(); }

    ByteString type;
    ByteString cert = {};
    ByteString key = {};
    ByteString keyId = {};
};

using Credentials = std::vector<Credential>;

struct Issued {
    /// For signing, then for key management, then the others, which are never on the token.
    Credentials credentials;
    ByteString caPubs;
    /// The token's key pairs that a renewal replaced: to be deleted once the caller has the new ones.
    std::vector<ByteString> supersededKeyIds;
};

/// Where the caller takes what an answer brings, kind by kind. Each kind that the request is to ask for needs all its
/// outputs, checked before the request leaves: after the confirmation nothing may be found missing.
struct Receivers {
    struct Output {
        const LarkBinStr* string;
        const char* name;
    };
    std::vector<Output> sign;
    std::vector<Output> km;
    /// Whether certificates of further kinds have somewhere to go.
    bool takesOthers;
};

struct Renewal {
    unsigned char keyUpdate;  ///< 1 for new keys
    unsigned option;          ///< for the log
    KeyPlace oldKeys;
    KeyPlace newKeys;
};

int runInitExchange(ApiCall& call, Authority authority, Registration registration, IdentityInputs identity,
                    KeyPlace keys, const Receivers& receivers, Issued& issued);
int runKeyUpdateExchange(ApiCall& call, Authority authority, const Renewal& renewal, IdentityInputs identity,
                         Credentials inForce, const Receivers& receivers, Issued& issued);
int runRevocationExchange(ApiCall& call, Authority authority, unsigned reasonCode, KeyPlace keys, Credentials revoked);
int runKeyRecoveryExchange(ApiCall& call, Authority authority, Registration registration, const Credential& signing,
                           Credential& recovered);

}  // namespace Halyard
