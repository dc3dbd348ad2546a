/*
 * Drives the calls that read a certificate's VID, compare DNs and ask a verification service, and
 * checks how they answer absent, malformed and unusable input. The fixture holds one handle and a
 * set of stock arguments, so that a test names only what it varies. Where a service or directory
 * is needed, a scripted TcpServer on the local machine plays it, and a settings file written into
 * the handle's work directory points at its port. No service here gives an answer that passes: the
 * tests look at the status, the error text, the log, the number of connections and the time taken.
 */
#include <gmock/gmock.h>

#include "VidCertificate.h"
#include "support/Api.h"
#include "support/Der.h"
#include "support/TcpServer.h"

namespace Halyard::test {
namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

class IdentityApi : public testing::Test {
protected:
    // Each call writes ivs.conf anew, so the port and time-out of an earlier call do not carry
    // over. One certificate stands for both the one asked about and the requester's. The status is
    // returned unchecked, since the callers expect different ones.
    int ask(int port, int timeoutSeconds = 30) {
        const std::string file =
            handle.workDir.put("ivs.conf", "[IVS]\nIP = 127.0.0.1\nPORT = " + std::to_string(port) +
                                               "\n[LARK_OPTION]\nTIME_OUT = " + std::to_string(timeoutSeconds) + "\n");
        return LARK_CERT_VerifyByIVS(handle, file.c_str(), cert, cert);
    }

    const Handle handle{"INFO"};
    // Declared ahead of `random`, which is initialised from it: members are built in the order of
    // their declaration.
    const ByteString randomBytes = noise(20);
    In random{randomBytes};
    In cert{TestPki::bob().certificate};
    In junk{"junk"};
    Out out;
};

TEST_F(IdentityApi, RefusesMissingArguments) {
    // An empty text counts as missing just as a null does, both for the number and for a DN. The
    // null settings path in the LARK_VID_VerifyByIVS rows is not what is refused: VidPeerTest gets
    // 0 from that call with the same null.
    const int statuses[] = {
        LARK_VID_GetRandomFromPriKey(handle, nullptr, out),
        LARK_VID_GetRandomFromPriKey(handle, junk, nullptr),
        LARK_VID_HashOfIDN_R(handle, nullptr, random, kIdn, out),
        LARK_VID_HashOfIDN_R(handle, cert, nullptr, kIdn, out),
        LARK_VID_HashOfIDN_R(handle, cert, random, "", out),
        LARK_VID_HashOfIDN_R(handle, cert, random, kIdn, nullptr),
        LARK_VID_Verify(handle, nullptr, random, kIdn),
        LARK_VID_Verify(handle, cert, nullptr, kIdn),
        LARK_VID_VerifyByIVS(handle, nullptr, cert, random, nullptr, cert),
        LARK_VID_VerifyByIVS(handle, nullptr, nullptr, random, kIdn, cert),
        LARK_VID_VerifyByIVS(handle, nullptr, cert, random, kIdn, nullptr),
        LARK_CERT_VerifyByIVS(handle, nullptr, nullptr, cert),
        LARK_CERT_VerifyByIVS(handle, nullptr, cert, nullptr),
        LARK_UTIL_CompareDN(handle, nullptr, "c=KR"),
        LARK_UTIL_CompareDN(handle, "c=KR", ""),
    };
    EXPECT_THAT(statuses, testing::Each(LARK_ERR_BAD_ARGUMENT));
}

TEST_F(IdentityApi, TellsWhatIsAbsentFromWhatIsMalformed) {
    // A key that can be read but carries no random number gives 3500, and text that is no key
    // gives 2000.
    EXPECT_EQ(LARK_VID_GetRandomFromPriKey(handle, In(TestPki::bob().key), out), 3500);
    EXPECT_EQ(LARK_VID_GetRandomFromPriKey(handle, junk, out), 2000);
    // An empty number makes LARK_VID_Verify take its third argument as a finished hash. Both ways
    // must report the certificate's own state: 3501 for Bob's, which has no VID, and 1500 for one
    // that cannot be read.
    for (const char* idn : {kIdn, ""}) {
        EXPECT_EQ(LARK_VID_Verify(handle, cert, random, idn), 3501);
        EXPECT_EQ(LARK_VID_Verify(handle, junk, random, idn), 1500);
    }
    // The VID here is noise that fits no holder, and the hash is still given with 0: the call
    // takes the digest's OID from the certificate and leaves the comparison to LARK_VID_Verify.
    const ByteString withVid = certificateWithVid("1.3.14.3.2.26", noise(20));
    EXPECT_EQ(LARK_VID_HashOfIDN_R(handle, In(withVid), random, kIdn, out), 0);
    // One octet short of the 20 used for the random number elsewhere, which is enough to be
    // refused.
    EXPECT_EQ(LARK_VID_HashOfIDN_R(handle, In(withVid), In(noise(19)), kIdn, out), 1500);
    EXPECT_EQ(LARK_VID_HashOfIDN_R(handle, In(certificateWithVid("1.2.3", noise(20))), random, kIdn, out), 1500);
    EXPECT_EQ(LARK_VID_VerifyByIVS(handle, nullptr, junk, random, kIdn, cert), 1500);
    EXPECT_THAT(handle.error(), StartsWith("[LARK_VID_VerifyByIVS] 잘못된 본인확인 할 인증서입니다. <zephlib> "));
}

TEST_F(IdentityApi, ComparesNames) {
    // The two texts of the last row differ only by a trailing space, which a readable name would
    // ignore, so the mismatch there comes from the keyword.
    const std::string longKeyword(50, 'k');
    // The matching rows show what is ignored: the order of the parts, the case of keywords and of
    // plain ASCII values, and space that is repeated or at an end, so `a \t  b` equals `A B\t`.
    // Case counts once a value holds a character such as `@` or a Hangul syllable. `st` is another
    // word for `street`, but `s` is not one for `st`. A comma with no keyword after it belongs to
    // the value, as in `Lark, Inc.`.
    const struct {
        std::string first, second;
        bool same;
    } cases[] = {
        {"cn=홍길동,o=Lark  Spur,c=KR", "C=kr, O=lark spur ,CN=홍길동", true},
        {"cn=홍a,c=KR", "cn=홍A,c=KR", false},
        {"cn=a@b,c=KR", "cn=A@b,c=KR", false},
        {"cn=a \t  b,c=KR", "cn=A B\t,c=KR", true},
        {"st=Main Road,c=KR", "street=main road,c=KR", true},
        {"s=Main Road,c=KR", "st=Main Road,c=KR", false},
        {"pc=04524,dc=lark,serialnumber=7", "SerialNumber=7,PostalCode=04524,DC=LARK", true},
        {"o=Lark, Inc.,c=KR", "c=KR,o=LARK, INC.", true},
        {"o=Lark, Inc.,c=KR", "c=KR,o=Lark", false},
        {"cn=a,c=KR", "cn=a,c=KR,o=x", false},
        {"cn=a,o=x,c=KR", "cn=a,c=KR", false},
        {"x=1", "x=1", false},  // a text that cannot be read names nothing, however alike
        {"cn=a+o=b", "cn=a+o=b", false},
        {"garbage", "garbage", false},
        {"x=1", "X=1", false},
        {longKeyword + "=1", longKeyword + "=1 ", false},
    };
    for (const auto& [first, second, same] : cases) {
        EXPECT_EQ(LARK_UTIL_CompareDN(handle, first.c_str(), second.c_str()), same ? LARK_OK : LARK_ERR_DN_MISMATCH)
            << first << " / " << second;
    }
    // The last row leaves this text. Its names cannot be read, so such a pair is reported in the
    // same words as two names that differ.
    EXPECT_EQ(handle.error(), "[LARK_UTIL_CompareDN] 서로 다른 DN입니다.");
}

TEST_F(IdentityApi, UnusableSettingsKeepTheirDefaultsAndAnOversizedRequestIsNotSent) {
    // Of the 600 letters 511 are kept, and port 0 and the word `soon` give way to 8080 and 10. The
    // certificate of 5,100 octets grows to 6,800 characters in base64, too many for a request, so
    // the status is 1005 and not the 2100 of a failed connection.
    const std::string file = handle.workDir.put(
        "ivs.conf", "[IVS]\nIP = " + std::string(600, 'h') + "\nPORT = 0\n[LARK_OPTION]\nTIME_OUT = soon\n");
    EXPECT_EQ(LARK_CERT_VerifyByIVS(handle, file.c_str(), In(noise(5100)), junk), 1005);
    EXPECT_THAT(handle.log(), HasSubstr("IVS IP = " + std::string(511, 'h') + ", Port = 8080"));
    EXPECT_THAT(handle.log(), HasSubstr("IVS Timeout = 10"));
}

TEST_F(IdentityApi, APortOutsideOneTo65535ConnectsNowhere) {
    const TcpServer server([](Connection& client) { client.receiveUntil("</IVS>"); });
    const int port = server.port();
    // The first three are equal to the server's port modulo 65536, so a number cut to 16 bits
    // would reach the server. With port 40000 they are 105536, -25536 and 171072. Likewise 65536
    // would become 0, and -1 would become 65535.
    for (const int given : {port + 65536, port - 65536, port + 131072, 65536, -1}) {
        EXPECT_EQ(ask(given), 2100) << given << ": " << handle.error();
        EXPECT_THAT(handle.error(), HasSubstr("port=" + std::to_string(given))) << given;
        EXPECT_THAT(handle.log(), HasSubstr("fnc=connect,port=" + std::to_string(given))) << given;
    }
    EXPECT_EQ(server.connections(), 0);
    // The count of zero above means something only if the server can be reached at all, which this
    // call shows. Its status is left aside, as the handler sends no answer.
    ask(port, 1);
    EXPECT_EQ(server.connections(), 1) << "the port itself is reached";
}

TEST_F(IdentityApi, ATimeOutOfZeroOrBelowIsTenSeconds) {
    const TcpServer server([](Connection& client) {
        client.receiveUntil("</IVS>");
        // The body is as long as promised, so the call fails on its content with 2103 and no
        // time-out has to run out. The value in force is read from the log.
        client.send("HTTP/1.0 200 OK\nContent-Length: 1\n\nx");
    });
    for (const int seconds : {0, -1}) {
        EXPECT_EQ(ask(server.port(), seconds), 2103) << seconds << handle.error();
        const std::string log = handle.log();
        // The 17 characters are the label's 14, two digits and the line end, so 100 would not pass
        // for 10. rfind takes the latest entry, not one of an earlier round.
        EXPECT_EQ(log.substr(log.rfind("IVS Timeout = "), 17), "IVS Timeout = 10\n") << seconds;
    }
}

/// The service's directory is read under ConfFilePath's TIME_OUT and MAX_ANSWER_MB alone, whatever the handle's own
/// configuration sets: a silent directory is given up after the file's time-out, not the handle's; a slow one is
/// waited for as long as the file says; an answer is bounded by the file's MAX_ANSWER_MB.
TEST_F(IdentityApi, TheServicesDirectoryIsReadUnderTheSettingsOfTheFile) {
    using namespace std::chrono_literals;
    const ByteString large(std::string(size_t{2} << 20, 'Z'));
    const auto octets = [](ByteView bytes) { return tlv(0x04, {bytes}); };
    // An LDAP search entry whose one attribute holds 2 MiB of the letter Z. That is no
    // certificate, so the answer within the limit ends in LARK_ERR_IVS_NO_KM_CERT as well, and the
    // rows are told apart by time and error text.
    const ByteString entry = tlv(
        0x64, {octets("cn=IVS,c=KR"), tlv(0x30, {tlv(0x30, {octets("userCertificate"), tlv(0x31, {octets(large)})})})});
    const ByteString done = tlv(0x65, {tlv(0x0A, {hex("20")}), octets(""), octets("")});  // noSuchObject
    // In each row the file and the handle are set so that obeying the handle would show. With 2 s
    // in the file and 10 s in the handle, the call must end between 1.9 s and 3 s.
    const struct {
        const char* what;
        std::string file, handle;
        std::chrono::milliseconds delay;
        bool answers;
        std::chrono::milliseconds least, most;
        bool tooLong;
    } cases[] = {
        {"silent, 2 s in the file, 10 s in the handle", "TIME_OUT = 2", "TIME_OUT=10", 0ms, false, 1900ms, 3000ms,
         false},
        {"2.5 s late, 8 s in the file, 1 s in the handle", "TIME_OUT = 8", "TIME_OUT=1", 2500ms, false, 2400ms, 4000ms,
         false},
        {"2 MiB, 1 MiB in the file, 64 MiB in the handle", "MAX_ANSWER_MB = 1", "MAX_ANSWER_MB=64", 0ms, true, 0ms,
         3000ms, true},
        {"2 MiB, 64 MiB in the file, 1 MiB in the handle", "MAX_ANSWER_MB = 64", "MAX_ANSWER_MB=1", 0ms, true, 0ms,
         3000ms, false},
    };
    for (const auto& [what, file, own, delay, answers, least, most, tooLong] : cases) {
        const TcpServer directory([&, delay = delay, answers = answers](Connection& peer) {
            // Two octets, the tag and the length, tell how much follows. The length is taken as a
            // single octet, which holds for a request with fewer than 128 octets of content.
            const ByteString request = peer.receive(2);
            const ByteString rest = peer.receive(request.size() == 2 ? request[1] : 0);
            const ByteString whole = ByteString::concat({request, rest});
            if (delay > 0ms && answers == false) std::this_thread::sleep_for(delay);
            // The request's message ID is repeated in each reply, since an LDAP client matches
            // replies to requests by it.
            if (answers) peer.send(tlv(0x30, {derAt(whole, {0}), entry}));
            if (answers || delay > 0ms) peer.send(tlv(0x30, {derAt(whole, {0}), done}));
            // Keeps the connection open, so that in the silent row the client's time-out ends the
            // wait and not a closed socket.
            peer.stall();
        });
        // The directory is read before the service is contacted, and the check ends there, so
        // nothing needs to listen on port 1.
        const std::string settings = handle.workDir.put(
            "ivs.conf", "[IVS]\nIP = 127.0.0.1\nPORT = 1\nSVR_KM_CERT_URL = ldap://127.0.0.1:" +
                            std::to_string(directory.port()) + "/cn=IVS,c=KR\n[LARK_OPTION]\n" + file + "\n");
        handle.configure("[LARK_OPTION]\n" + own + "\n");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(LARK_VID_VerifyByIVS(handle, settings.c_str(), cert, random, kIdn, cert), LARK_ERR_IVS_NO_KM_CERT)
            << what;
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took, least) << what;
        EXPECT_LT(took, most) << what;
        EXPECT_EQ(directory.connections(), 1) << what;
        EXPECT_EQ(handle.error().find("errcode=0x4,") != std::string::npos, tooLong) << what << handle.error();
        if (delay > 0ms) {
            EXPECT_THAT(handle.error(), HasSubstr("errcode=0x20,")) << what;  // the directory's own answer
        }
    }
}

TEST_F(IdentityApi, ABrokenServiceGivesAStatus) {
    // The length 7167 is refused from the header, with no body sent. The length 7166 is taken and
    // that row fails for its status 500 instead, so the limit lies between the two.
    const struct {
        std::string reply;
        int status;
        const char* message;
    } cases[] = {
        {"", 1017, "IVS에서 응답이 없습니다."},
        {"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", 2102, "받는데 실패"},
        {"HTTP/1.0 200 OK\nContent-Length: -1\n\n", 2102, "받는데 실패"},
        {"HTTP/1.0 200 OK\nContent-Length: 7167\n\n", 2102, "The recived data(7167) is too big."},
        {"HTTP/1.0 500\nContent-Length: 7166\n\n" + std::string(7166, 'x'), 2102, "(HTTP status 500)"},
    };
    for (const auto& [reply, status, message] : cases) {
        const TcpServer server([&reply = reply](Connection& client) {
            client.receiveUntil("</IVS>");
            client.send(reply);
            client.stall();
        });
        // An empty reply can end only with the time-out, so that row waits 1 s and not 30.
        EXPECT_EQ(reply.empty() ? ask(server.port(), 1) : ask(server.port()), status) << reply;
        EXPECT_THAT(handle.error(), HasSubstr(message));
    }
    EXPECT_EQ(ask(unusedPort()), 2100);
}

}  // namespace
}  // namespace Halyard::test
