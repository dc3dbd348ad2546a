#pragma once

#include <optional>

#include "ASN1Pkix/cmp/RPKIMessage.h"
#include "NvProcess/cmp/PCMPCodeBase.h"

namespace Halyard {

/// What the request builders share. Each builds a header and a body, and ends in one of two ways: it protects the
/// message itself, or it hands out the ProtectedPart for a token to sign and then composes the message around that
/// signature. All of these are getters: their DER is good when status() is 0.
class CmpRequestBase : public ProcessBase {
protected:
    /// What the headers differ in.
    struct HeaderFields {
        ByteView senderKID = {};
        ByteView recipNonce = {};
        /// Whose signature will protect the message; without one, a password-based MAC will.
        std::optional<ByteView> signerCert = {};
        /// Takes the place of the store's in choosing that MAC.
        std::optional<int> caCode = {};
    };
    struct HeaderSteps {
        int sender = 2;
        int recipient = 3;
        int mac = 0;
        int signerKey = 0;
        int signature = 0;
        int time = 0;
        const char* timeLabel = "m_pPKIMessage";
    };

    CmpRequestBase(const char* className, PCMPCodeBase& store) : ProcessBase(className), m_store(store) {}

    /// Enters the calling method with an empty message.
    void startMessage(const char* method = __builtin_FUNCTION());
    int drawSenderNonce(int step, Site site = {});
    int makeHeader(const HeaderFields& fields, const HeaderSteps& steps, Site site = {});

    /// The end of a getter whose message could not be built.
    const ByteString& failBuild(Site site = {}) { return failResult(1, "this", *this, site); }
    const ByteString& protectWithSecret(ByteView secret, int step, Site site = {});
    const ByteString& protectWithKey(PCMPCodeBase::KeyGetter getKey, ByteView cert, Site site = {});
    const ByteString& protectedPart();
    /// Status 1 when no message has been built.
    const ByteString& compose(ByteView signature, Site site = {});

    PCMPCodeBase& m_store;
    RPKIMessage m_pPKIMessage;

private:
    const ByteString& protect(ByteView secretOrKey, ByteView cert, int step, Site site);
};

}  // namespace Halyard
