#pragma once

#include "LarkApi/PKCS11/NvCryptoki.h"
#include "LarkApi/cmp/Exchange.h"

namespace Halyard {

/// What a first request and a renewal share: the identity data, the key pairs, and the taking in of what is issued.
class Enrolment {
public:
    /// How the two report.
    struct Wording {
        Round round;
        int badRequest;
        int badAnswer;
        const char* confirmLabel;
        /// Follows "(OUT) " in the log.
        const char* outputPrefix;
    };

    /// A key pair on the token that is to be certified; empty when there is none.
    struct TokenPair {
        ByteString keyId;
        ByteString publicKeyInfo;
        ByteString pop;
    };

    Enrolment(Exchange& exchange, const Wording& wording) : m_exchange(exchange), m_wording(wording) {}

    /// Gives the store the domain parameters that the authority's algorithm needs.
    void chooseDomain();
    int prepareIdentityData(IdentityInputs inputs);

    /// LARK_ERR_BAD_ARGUMENT for an output missing for a kind that the genp has the request ask for, and
    /// LARK_ERR_CMP_SPECIAL_CERT for further kinds that have nowhere to go, before the request is made.
    int checkReceivers(const Receivers& receivers);
    /// Generates the pairs that the authority asks for. discardNewPairs removes those that end up uncertified.
    int genTokenKeyPairForCmp();
    /// Takes a pair that is on the token already.
    int keepTokenPair(const Credential& inForce);
    int makeTokenPop();
    void discardNewPairs();

    /// After an answer that grants the request: checks what was issued, confirms it, and puts it in its place.
    int accept(KeyPlace place, Issued& issued);

    TokenPair sign;
    TokenPair km;

private:
    int requireLocalKmKey();
    int generate(TokenKeyUsage usage, TokenPair& pair);
    int collect(Credentials& credentials);
    int joinRandom(Credential& first);
    int checkPublicKey(ByteView cert, ByteView requested);
    int checkIssuedBy(ByteView cert);
    int checkUsage(const Credential& credential);
    int checkSubjects(const Credentials& credentials);
    int checkKeysApart(const Credentials& credentials);
    /// Writes a credential's certificate, and its key where it has no key ID yet.
    int writeToToken(Credential& credential);
    /// After the confirmation: gives the pairs in force their new certificates, and restores the old ones if any write
    /// fails. LARK_ERR_CMP_ISSUED_NOT_STORED, naming the serial numbers of `issued`.
    int replaceInForce(const std::vector<Credential*>& inForce, const Credentials& issued);
    static TokenKeyUsage usageOf(const Credential& credential);
    static std::string serialsOf(const Credentials& credentials);
    void logIssued(const Credential& credential) const;

    ApiCall& call() const { return m_exchange.call; }
    PCMPCodeBase& store() const { return m_exchange.store; }

    Exchange& m_exchange;
    const Wording& m_wording;
    /// The pairs generated on the token for which no certificate has been confirmed.
    std::vector<ByteString> m_uncertifiedKeyIds;
};

void logIdentityInputs(const ApiCall& call, IdentityInputs inputs);
/// LARK_ERR_KEY_PAIR_MISMATCH unless the credential's key, if it has one, is the private half of its certificate's.
int checkKeyPair(ApiCall& call, const Credential& credential);

}  // namespace Halyard
