// Every export that needs random bytes, in a process to which the operating system gives none: getrandom fails as it
// does under an old kernel or a strict sandbox.

#if defined(__linux__)

#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <functional>

#include "Util/Format.h"
#include "support/Api.h"
#include "support/Der.h"
#include "support/NoEntropy.h"
#include "support/TcpServer.h"
#include "support/TestPki.h"

namespace Halyard::test {
namespace {

/// What `body` gives in a child process without entropy.
std::string withoutEntropy(const std::function<std::string()>& body) {
    // The child's only way to report: gtest failures recorded after the fork stay in the child's
    // memory, so body returns text and the parent judges it.
    int pipeEnds[2];
    EXPECT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        // Comes after the fork, so that the parent keeps its entropy for the tests that follow.
        // The child has just this one thread.
        denyEntropyToThisThread();
        const std::string text = body();
        const bool written = write(pipeEnds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        // _exit skips the exit handlers and the flushing of stdio buffers copied from the parent,
        // which would otherwise run or print twice. A short write shows up as exit status 3.
        _exit(written ? 0 : 3);
    }
    // The parent's copy of the write end has to go: while it is open, read never sees the end of
    // the data and the loop below would hang.
    close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t count; (count = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, count);
    close(pipeEnds[0]);
    int status = -1;
    // Waits only after reading to the end. A child with more text than the pipe holds blocks in
    // write until someone reads, and would never exit if the parent waited first.
    EXPECT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has not exited in this sense, so a crash in body fails here as
    // well.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return text;
}

// One call to make without entropy. call puts the output that must stay empty into the Out it is
// given; other outputs are locals of the lambda and are not reported.
struct Attempt {
    const char* name;
    int status;
    std::function<int(const Handle&, Out&)> call;
};

TEST(NoEntropy, WhatNeedsRandomBytesFailsAndGivesNothing) {
    const Identity& bob = TestPki::bob();
    const Identity& dave = TestPki::kcdsa2048();
    // A port without a listener: the status expected of CMP_CertRequest is that of making its
    // message, which comes before a server is needed.
    const int port = unusedPort();
    // Made while there is entropy, opened where there is none: the key block's RSA is blinded.
    const auto made = [&](bool pkcs7) {
        const Handle handle;
        Out message;
        const int status =
            pkcs7 ? LARK_CMS_MakeSignedAndEnvData(handle, LARK_CMS_PKCS7, In(dave.certificate), In(dave.key),
                                                  In(bob.certificate), In("secret"), LARK_CIPHER_SEED, message)
                  : LARK_CMS_MakeEnvelopedData(handle, 0, In(bob.certificate), In("secret"), LARK_CIPHER_SEED, message);
        EXPECT_EQ(status, LARK_OK) << handle.error();
        // The copy outlives message, which goes with the handle at the end of the lambda.
        return message.copy();
    };
    const ByteString envelope = made(false);
    const ByteString sealed = made(true);
    // The set that the call for several recipients takes, here with bob's certificate as its one
    // member.
    const ByteString recipients = [&] {
        const Handle handle;
        Out set;
        EXPECT_EQ(LARK_UTIL_AddObject(handle, In(bob.certificate), set), LARK_OK);
        return set.copy();
    }();
    // A key and its certificate in the clear, which an import asked for encrypted keys has to encrypt.
    const ByteString clearPfx = [&] {
        // A PKCS#7 ContentInfo of type data: the OID, then the content as an OCTET STRING inside
        // an explicit [0] tag.
        const auto data = [](ByteView content) {
            return tlv(0x30, {derOid("1.2.840.113549.1.7.1"), tlv(0xA0, {tlv(0x04, {content})})});
        };
        // A PKCS#12 SafeBag: the type, the value under [0] and a set of attributes. The one
        // attribute is a localKeyId of "1", equal in both bags, which is what pairs the key with
        // its certificate.
        const auto bag = [](const char* type, ByteView value) {
            const ByteString id =
                tlv(0x31, {tlv(0x30, {derOid("1.2.840.113549.1.9.21"), tlv(0x31, {tlv(0x04, {ByteView("1")})})})});
            return tlv(0x30, {derOid(type), tlv(0xA0, {value}), id});
        };
        const ByteString certValue =
            tlv(0x30, {derOid("1.2.840.113549.1.9.22.1"), tlv(0xA0, {tlv(0x04, {bob.certificate})})});
        const ByteString bags =
            tlv(0x30, {bag("1.2.840.113549.1.12.10.1.1", bob.key), bag("1.2.840.113549.1.12.10.1.3", certValue)});
        // The PFX has version 3, one unencrypted part and no MAC. Reading it takes no random
        // bytes, so the failure expected of the import comes from encrypting the key it hands out.
        return tlv(0x30, {derInteger(3), data(tlv(0x30, {data(bags)}))});
    }();
    // The statuses are those of the export's own task, where it has one: a signature fails as a
    // signature, a key pair as a key pair. The lambdas capture by reference, so what they use has
    // to be made before the fork and live until the report is in.
    const Attempt attempts[] = {
        {"GenRandom", LARK_ERR_RANDOM, [](const Handle& h, Out& out) { return LARK_CRYPT_GenRandom(h, 20, out); }},
        {"GenKeyAndIV", LARK_ERR_RANDOM,
         [](const Handle& h, Out&) { return LARK_CRYPT_GenKeyAndIV(h, LARK_CIPHER_SEED); }},
        {"GenKeyPair RSA", LARK_ERR_GENERATE_KEY_PAIR,
         [](const Handle& h, Out& out) {
             Out publicKey;
             return LARK_CRYPT_GenKeyPair(h, LARK_KEYPAIR_RSA1024, out, publicKey);
         }},
        {"GenKeyPair KCDSA", LARK_ERR_GENERATE_KEY_PAIR,
         [](const Handle& h, Out& out) {
             Out publicKey;
             return LARK_CRYPT_GenKeyPair(h, LARK_KEYPAIR_KCDSA2048, out, publicKey);
         }},
        {"AsymEncrypt", LARK_ERR_ENCRYPT,
         [&](const Handle& h, Out& out) {
             // PKCS#1 v1.5 fills the block with random non-zero bytes when it encrypts to a public
             // key.
             return LARK_CRYPT_AsymEncrypt(h, LARK_KEY_PUBLIC, In(bob.certificate), In("secret"), out);
         }},
        // RSA too: its private operations are blinded.
        {"Sign RSA", LARK_ERR_SIGN,
         [&](const Handle& h, Out& out) {
             return LARK_CRYPT_Sign(h, In(bob.certificate), In(bob.key), LARK_HASH_SHA256, In("text"), out);
         }},
        {"Sign KCDSA", LARK_ERR_SIGN,
         [&](const Handle& h, Out& out) {
             // KCDSA draws a fresh secret number for each signature, so it cannot sign without
             // entropy.
             return LARK_CRYPT_Sign(h, In(dave.certificate), In(dave.key), LARK_HASH_SHA256, In("text"), out);
         }},
        {"MakeEnvelopedData", LARK_ERR_RANDOM,
         [&](const Handle& h, Out& out) {
             return LARK_CMS_MakeEnvelopedData(h, 0, In(bob.certificate), In("secret"), LARK_CIPHER_SEED, out);
         }},
        {"MakeEnvelopedDataWithMultiRecipients", LARK_ERR_RANDOM,
         [&](const Handle& h, Out& out) {
             return LARK_CMS_MakeEnvelopedDataWithMultiRecipients(h, 0, In(recipients), In("secret"), LARK_CIPHER_SEED,
                                                                  out);
         }},
        {"MakeSignedAndEnvData", LARK_ERR_RANDOM,
         [&](const Handle& h, Out& out) {
             return LARK_CMS_MakeSignedAndEnvData(h, LARK_CMS_PKCS7, In(dave.certificate), In(dave.key),
                                                  In(bob.certificate), In("secret"), LARK_CIPHER_SEED, out);
         }},
        {"MakeSignedAndEnvData RFC", LARK_ERR_RANDOM,
         [&](const Handle& h, Out& out) {
             return LARK_CMS_MakeSignedAndEnvData(h, 0, In(dave.certificate), In(dave.key), In(bob.certificate),
                                                  In("secret"), LARK_CIPHER_SEED, out);
         }},
        {"SignAndEncData PKCS7", LARK_ERR_RANDOM,
         [&](const Handle& h, Out& out) {
             return LARK_CMS_SignAndEncData(h, LARK_CMS_PKCS7, In(bob.certificate), In(bob.key), In(bob.certificate),
                                            In("secret"), LARK_CIPHER_SEED, out);
         }},
        {"SignAndEncData RFC", LARK_ERR_RANDOM,
         [&](const Handle& h, Out& out) {
             return LARK_CMS_SignAndEncData(h, 0, In(bob.certificate), In(bob.key), In(bob.certificate), In("secret"),
                                            LARK_CIPHER_SEED, out);
         }},
        {"ProcessEnvelopedData", LARK_ERR_RANDOM,
         [&](const Handle& h, Out& out) {
             // Opening draws random bytes only for the blinding. The status names that cause and
             // does not pass it off as a wrong key or a damaged message.
             return LARK_CMS_ProcessEnvelopedData(h, In(bob.certificate), In(bob.key), In(envelope), out);
         }},
        {"ProcessSignedAndEnvData", LARK_ERR_RANDOM,
         [&](const Handle& h, Out& out) {
             Out signer;
             return LARK_CMS_ProcessSignedAndEnvData(h, LARK_CMS_PKCS7, In(bob.certificate), In(bob.key), In(sealed),
                                                     out, signer);
         }},
        {"MakeSignedData", LARK_ERR_MAKE_SIGNED_DATA,
         [&](const Handle& h, Out& out) {
             // Signs with dave's KCDSA key, so the missing random number stops the signature and
             // with it the whole message.
             return LARK_CMS_MakeSignedData(h, 0, In(dave.certificate), In(dave.key), In("text"), nullptr, out);
         }},
        {"PRIKEY_Encrypt", LARK_ERR_KEY_ENCRYPT,
         [&](const Handle& h, Out& out) {
             // The key is encrypted under a password, and the salt for that has to be drawn.
             return LARK_PRIKEY_Encrypt(h, LARK_CIPHER_SEED, "password", In(bob.key), out);
         }},
        // Its salts are drawn, as a key file's are.
        {"PFX_Export", LARK_ERR_PFX_EXPORT,
         [&](const Handle& h, Out& out) {
             return LARK_PFX_Export(h, 0, "password", In(bob.certificate), In(bob.key), out);
         }},
        {"PFX_ImportMultiPair2 with encrypted keys", LARK_ERR_KEY_ENCRYPT,
         [&](const Handle& h, Out& out) {
             Out certs, caPubs;
             // out stands in the place of the keys, the output that must not be filled when they
             // cannot be encrypted.
             return LARK_PFX_ImportMultiPair2(h, LARK_PFX_ENCRYPTED_KEYS, "password", In(clearPfx), certs, out, caPubs);
         }},
        {"TSP_MakeReqMsg", LARK_ERR_RANDOM,
         [](const Handle& h, Out& out) {
             return LARK_TSP_MakeReqMsg(h, In("text"), LARK_HASH_SHA256, nullptr, 0, nullptr, nullptr, out);
         }},
        {"CMP_CertRequest", LARK_ERR_CMP_MAKE_GENM,
         [&](const Handle& h, Out& out) {
             Out key, kmCert, kmKey, caPubs;
             return LARK_CMP_CertRequest(h, "127.0.0.1", port, "ref", "code", nullptr, nullptr, out, key, kmCert, kmKey,
                                         caPubs);
         }},
    };
    std::string expected;
    // One line per attempt: name, status and the size of the output. The 0 demands that a failed
    // call leaves its output empty.
    for (const Attempt& attempt : attempts) expected += formatText("%s %d 0\n", attempt.name, attempt.status);

    std::string message;
    const std::string report = withoutEntropy([&] {
        std::string lines;
        for (const Attempt& attempt : attempts) {
            // A new handle and a new Out for each attempt, so that neither an error nor output of
            // an earlier one can be taken for this one's.
            const Handle handle;
            Out out;
            const int status = attempt.call(handle, out);
            lines += formatText("%s %d %zu\n", attempt.name, status, out.view().size());
            // Keeps the first error text alone, that of GenRandom, which is why that attempt has
            // to stay at the head of the table.
            if (message.empty()) message = handle.error();
        }
        return lines + message;
    });
    // Has to be an ASSERT: only if the report starts with the expected lines is the rest of it the
    // message, and substr would throw on a report shorter than expected.
    ASSERT_THAT(report, testing::StartsWith(expected));
    // The pattern has to match the whole rest: the export's own message, then the trace of the
    // library beneath, down to the function that failed to get random bytes.
    EXPECT_THAT(report.substr(expected.size()),
                testing::MatchesRegex("\\[LARK_CRYPT_GenRandom\\] 랜덤값을 생성하는데 실패하였습니다\\. <zephlib> .*"
                                      "-ZCRV_GenerateRandom\\(3\\), Staged operation failed\\.\\(110\\)"));
}

}  // namespace
}  // namespace Halyard::test

#endif
