#pragma once

#include <gmock/gmock.h>

#include "NvProcess/cmp/PCMPCodeBase.h"
#include "support/Der.h"
#include "support/ErrorChain.h"
#include "support/TestPki.h"

namespace Halyard::test {

inline constexpr char kAuthCode[] = "open sesame";

inline ByteString seq(std::initializer_list<ByteView> parts = {}) {
    return tlv(0x30, parts);
}

/// A store as an exchange has it after the genp. Bob stands in for the authority, since his key also encrypts.
struct Store : PCMPCodeBase {
    Store() {
        m_bsAuthCode = kAuthCode;
        m_bsSenderNonce = "ours";
        m_bsRecipNonce = "theirs";
        m_bsCaPubKeyInfo = TestPki::bob().publicKey();
        m_bsGenCert = kBoth;
        m_bsAlgName = m_bsKmAlgName = "RSA";
        m_nAlgInfo = m_nKmAlgInfo = 1024;
    }

    /// Alice's first request, with her key pairs made already.
    void enrol() {
        m_bsRefNum = "4711";
        setSignKeyPair(TestPki::alice().key, TestPki::alice().publicKey());
        setKmKeyPair(TestPki::aliceKm().key, TestPki::aliceKm().publicKey());
    }

    /// Her key update.
    void renew(bool newKeys) {
        m_bsAuthCode.clear();
        setOldSignKeyCert(TestPki::alice().key, TestPki::alice().certificate);
        setOldKmKeyCert(TestPki::aliceKm().key, TestPki::aliceKm().certificate);
        m_bsSenderName = m_bsSubjectDN;
        m_bsRecipientName = m_bsIssuerDN;
        m_ucKeyUpdate = newKeys;
    }

    ByteString key(KeyGetter get) {
        ByteString privateKeyInfo;
        EXPECT_EQ((this->*get)(privateKeyInfo), 0) << errorChain(*this);
        return privateKeyInfo;
    }
};

/// The content of the [n] field of a message's header; no bytes when it is absent.
inline ByteString headerField(ByteView message, int n) {
    const std::vector<ByteString> fields = derChildren(derAt(message, {0}));
    for (size_t i = 3; i < fields.size(); ++i) {
        if (fields[i][0] == 0xA0 + n) return derContents(derContents(fields[i]));
    }
    return {};
}

inline ByteString protectedPartOf(ByteView message) {
    return seq({derAt(message, {0}), derAt(message, {1})});
}

/// The bits of the BIT STRING at `path`.
inline ByteString bitsAt(ByteView der, std::initializer_list<size_t> path) {
    return ByteString(derContents(derAt(der, path)).view().from(1));
}

}  // namespace Halyard::test
