/*
 * Checks how the library describes a certificate as text and numbers, through the getters on a
 * loaded certificate and through the view of a whole one. The input is a fixture that carries many
 * extensions, or Alice's certificate with single DER elements replaced, so that one field at a
 * time is odd, hostile or at the end of its range. The getters depend on the last successful load
 * into the fixture's handle, whereas the view gets its DER with the call. The tests fix the exact
 * wording, the statuses, the untouched buffers after a failure, and that no value can pass for
 * another line, location or name.
 */
#include <gmock/gmock.h>

#include <functional>
#include <vector>

#include "Platform/Clock.h"
#include "Util/UDatePlus.h"
#include "support/Api.h"
#include "support/CertGetters.h"
#include "support/Der.h"
#include "support/ScopedEnv.h"
#include "support/TestPki.h"

namespace Halyard::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// GoogleTest builds a fresh fixture for each test, so a loaded certificate never carries over from
// one to the next. The certificates made here by replacing elements no longer match their
// signature, which neither loading nor viewing minds.
class Cert : public ::testing::Test {
protected:
    // ASSERT_EQ leaves only this helper, not the test that calls it. After a failed load the test
    // goes on with whatever the handle held before.
    void load(ByteView der) { ASSERT_EQ(LARK_CERT_Load(handle, In(der)), LARK_OK) << handle.error(); }

    /// The text, or the status.
    std::string read(int (*get)(LarkApiContext*, int, char*), const char* preset = "") {
        // The preset is what the buffer holds at the call. It matters for LARK_CERT_GetCertPolicy,
        // which takes the separator between the arcs of an identifier from there.
        char text[4096];
        std::strcpy(text, preset);
        const int status = get(handle, sizeof text, text);
        return status == LARK_OK ? text : std::to_string(status);
    }

    // Works on the DER it is given, so no load is needed first. As in read(), a failure comes back
    // as its number in text, and a test can compare it with a string such as "1500".
    std::string viewOf(ByteView der) {
        char text[8192];
        const int status = LARK_UNI_ViewCert(handle, In(der), sizeof text, text);
        return status == LARK_OK ? text : std::to_string(status);
    }

    /// Alice's certificate with this one extension.
    static ByteString withExtension(std::string_view oid, ByteView value) {
        // Paths count elements from 0. In the signed part, {0, ...}, of a version 3 certificate
        // they are: 0 version, 1 serial number, 2 signature algorithm, 3 issuer, 4 validity, 5
        // subject, 6 public key, 7 extensions. {0, 7, 0} is the list inside the extensions' tag,
        // so the new list drops all of Alice's own extensions.
        return derReplace(TestPki::alice().certificate, {0, 7, 0},
                          tlv(0x30, {tlv(0x30, {derOid(oid), tlv(0x04, {value})})}));
    }

    // Both times are written as GeneralizedTime (tag 18) with four-digit years, since UTCTime
    // reaches only from 1950 to 2049.
    static ByteString withValidity(ByteView notBefore, ByteView notAfter) {
        return derReplace(TestPki::alice().certificate, {0, 4},
                          tlv(0x30, {tlv(0x18, {notBefore}), tlv(0x18, {notAfter})}));
    }

    const Handle handle;
    const ByteString every = fixture("cert/every-extension.der");
};

// The view is compared in three pieces: its head, the start of the key and everything from the
// key's last octets to the end. The start of validity is matched only up to the tens of its day,
// so the local zone does not decide the result.
TEST_F(Cert, ViewOfEveryExtension) {
    const std::string text = viewOf(every);
    EXPECT_THAT(text,
                StartsWith("[버전]\r\nV3\r\n[일련번호]\r\n008a01\r\n[서명 알고리즘]\r\nsha256 With RSAEncryption\r\n"
                           "[발급자]\r\ncn=홍길동,o=종달새,c=KR\r\n[유효기간 (시작)]\r\n2026년 12월 2"));
    EXPECT_THAT(text,
                HasSubstr("[주체]\r\ncn=홍길동,o=종달새,c=KR\r\n[공개키]\r\nRSA (1024 Bit)\r\n"
                          "3081 8902 8181 00a4 c67f c52b 9bb9 6f66 a611 0b62 ddeb fc94 e696 964f 5d8f \r\n3a93 "));
    // Beginning with the end of the key's dump shows that nothing stands between the key and the
    // first extension. The match reaches to the end of the text, so the order of the sections,
    // their tabs and their line breaks are all fixed. The 86 after the key usage is its octet in
    // hex: 80 for digital signature, 04 for certificate signing and 02 for CRL signing.
    constexpr char kExtensions[] =
        " 0301 0001\r\n"
        "[기관 키 식별자]\r\n"
        "KeyID=0102030405\r\n"
        "인증서 발급자: \r\n"
        "디렉토리 주소:\r\n"
        "\tcn=홍길동,o=종달새,c=KR\r\n"
        "Certificate SerialNumber=8a01\r\n"
        "[주체 키 식별자]\r\n"
        "0102030405\r\n"
        "[주체 대체 이름]\r\n"
        "RFC822 Name=hong@example.kr\r\n"
        "DNS Name=example.kr\r\n"
        "IP Address=10.0.0.1\r\n"
        "IP Address=2001:db8:0:0:0:0:0:1\r\n"
        "Registered ID=1 2 3 4\r\n"
        "Other Name:\r\n"
        "     identifyData:\r\n"
        "          실명=홍길동\r\n"
        "          VID:\r\n"
        "             해쉬 알고리즘=SHA256\r\n"
        "             virtualID=0a0b0c\r\n"
        "[발급자 대체 이름]\r\n"
        "URL=http://ca.example.kr/\r\n"
        "디렉토리 주소:\r\n"
        "\tcn=CA\r\n"
        "[CRL 배포지점]\r\n"
        "[1] CRL Distribution Point\r\n"
        "     Distribution Point Name:\r\n"
        "\t     Full Name: \r\n"
        "\t          URL=ldap://c.kr/1\r\n"
        "http://c.kr/2\r\n"
        "     CRL Reason= keyCompromise, superseded \r\n"
        "[2] CRL Distribution Point\r\n"
        "     Distribution Point Name:\r\n"
        "\t     Full Name: \r\n"
        "\t          URL=http://c.kr/3\r\n"
        "[3] CRL Distribution Point\r\n"
        "     Distribution Point Name:\r\n"
        "\t     Full Name: \r\n"
        "\t          URL=http://c.kr/4\r\n"
        "[키 사용]\r\n"
        "Digital Signature, Key Cert Sign, CRL Sign (86)\r\n"
        "[기본 제한]\r\n"
        "Subject Type=CA, Path Length Constraint=0\r\n"
        "[이름 제한]\r\n"
        "소유자 및 소유자 대체 명칭 규정:\r\n"
        "    PERMITTEDSUBTREES:\r\n"
        "\t\tDNS Name=example.kr\r\n"
        "\t\tIP Address=10.0.0.0/255.0.0.0\r\n"
        "    EXCLUDEDSUBTREES:\r\n"
        "\t\tRFC822 Name=evil.kr\r\n"
        "[정책 제한]\r\n"
        "허용되지 않는 정책이 허용되는 인증경로 길이 : 1\r\n"
        "PolicyMapping이 허용되는 인증경로 길이 : 2\r\n"
        "\r\n"
        "[확장 키 사용]\r\n"
        "id-kp-timeStamping\r\n"
        "1 2 3\r\n"
        "[정책 매핑]\r\n"
        "Certificate Policies Mappings : \r\n"
        "\t[0]\r\n"
        "\t\t발급자 인증정책1 2 3\r\n"
        "\t\t호환될 인증정책1 2 4\r\n"
        "\r\n"
        "[인증서 정책]\r\n"
        "[1] Certificate Policy : \r\n"
        "\tPolicyIdentifier=1.2.410.200004.5.2.1.2\r\n"
        "\t[1,1] Policy Qualifier Info:\r\n"
        "\t\tPolicy Qualifier Id=CPS\r\n"
        "\t\tQualifier:\r\n"
        "\t\t\thttp://cps.kr/\r\n"
        "\t[1,2] Policy Qualifier Info:\r\n"
        "\t\tPolicy Qualifier Id=User Notice\r\n"
        "\t\tQualifier:\r\n"
        "\t\t\tNotice Reference:\r\n"
        "\t\t\t\tOrganization=Larkspur\r\n"
        "\t\t\t\tNotice Number=1, 2\r\n"
        "\t\t\tNotice Text=공인인증서\r\n"
        "[2] Certificate Policy : \r\n"
        "\tPolicyIdentifier=모든 발급 정책\r\n"
        "\r\n"
        "[기관 정보 엑세스]\r\n"
        "[1]AuthorityInfoAccess :\r\n"
        "\tAccess Method = 온라인 인증서 상태 프로토콜(1.3.6.1.5.5.7.48.1)\r\n"
        "\tAlternative Name:\r\n"
        "\t\tURL=http://ocsp.kr/\r\n"
        "[2]AuthorityInfoAccess :\r\n"
        "\tAccess Method = 인증 기관 발급자(1.3.6.1.5.5.7.48.2)\r\n"
        "\tAlternative Name:\r\n"
        "\t\tURL=ldap://dir.kr/cn=ca\r\n"
        "[모든 정책 사용 제한]\r\n"
        "3\r\n"
        "[최근 CRL]\r\n"
        "[1] CRL Distribution Point\r\n"
        "     Distribution Point Name:\r\n"
        "\t     Full Name: \r\n"
        "\t          URL=http://c.kr/delta\r\n";
    EXPECT_THAT(text, EndsWith(kExtensions));

    load(every);
    // These getters and the view must use the same words: a getter's whole text has to fill a
    // section, from the end of one heading to the bracket that opens the next. Key usage and basic
    // constraints are left out of the loop because their getters word them differently from the
    // view, as the checks below show.
    for (const auto get : {LARK_CERT_GetPolicyConstraints, LARK_CERT_GetCertPolicy, LARK_CERT_GetExtKeyUsage,
                           LARK_CERT_GetIssuerAltName, LARK_CERT_GetSubjectAltName, LARK_CERT_GetAuthKeyID,
                           LARK_CERT_GetSubKeyID, LARK_CERT_GetCRLDP, LARK_CERT_GetAIA}) {
        EXPECT_THAT(text, HasSubstr("]\r\n" + read(get) + "\r\n["));
    }
    EXPECT_EQ(read(LARK_CERT_GetUID), "홍길동");
    EXPECT_EQ(read(LARK_CERT_GetKeyUsage), "digitalSignature, keyCertSign, crlSign");
    EXPECT_EQ(read(LARK_CERT_GetBasicConstraints), "CA : TRUE, PathLenConstraint : 0");
    EXPECT_EQ(read(LARK_CERT_GetCertPolicy_PolicyID), "1 2 410 200004 5 2 1 2, 2 5 29 32 0");
    // The "-" left in the buffer replaces the dots of the identifier that the view prints.
    EXPECT_THAT(read(LARK_CERT_GetCertPolicy, "-"), HasSubstr("=1-2-410-200004-5-2-1-2\r\n"));
    EXPECT_EQ(read(LARK_CERT_GetCRLDP_URL), "ldap://c.kr/1|http://c.kr/2|http://c.kr/3");
}

// Runs each getter of the table at the exact size it needs and just below it.
TEST_F(Cert, TextGettersStayInsideTheirBuffers) {
    // With nothing loaded, that status wins over the null buffer; the same null buffer is a bad
    // argument once a certificate is there.
    for (const auto& [name, get] : kTextGetters) EXPECT_EQ(get(handle, 0, nullptr), LARK_ERR_CERT_NOT_LOADED) << name;
    load(every);
    for (const auto& [name, get] : kTextGetters) {
        SCOPED_TRACE(name);
        const std::string text = read(get);
        // The size counts the closing NUL. LARK_CERT_GetKeyUsage asks for two octets more than
        // that: its 38 characters "digitalSignature, keyCertSign, crlSign" need 41.
        const int needed = static_cast<int>(text.size()) + (get == LARK_CERT_GetKeyUsage ? 3 : 1);
        // One octet longer than the size passed in, so the last '#' is a guard that an overrun by
        // one would overwrite.
        const std::string untouched(needed + 1, '#');
        std::string buffer = untouched;
        EXPECT_EQ(get(handle, needed, nullptr), LARK_ERR_BAD_ARGUMENT);
        EXPECT_EQ(get(handle, -1, buffer.data()), LARK_ERR_BUFFER_TOO_SMALL);
        EXPECT_EQ(get(handle, needed - 1, buffer.data()), LARK_ERR_BUFFER_TOO_SMALL);
        // The message belongs to the latest call on the handle, so this check has to follow the
        // call with one octet too few directly.
        EXPECT_THAT(handle.error(), EndsWith("(필요한 메모리 크기 : " + std::to_string(needed) + ")"));
        EXPECT_EQ(buffer, untouched);
        EXPECT_EQ(get(handle, needed, buffer.data()), LARK_OK);
        // Through c_str() the comparison stops at the NUL the getter wrote and ignores the '#'
        // behind it.
        EXPECT_EQ(buffer.c_str(), text);
        EXPECT_EQ(buffer.back(), '#');
    }
}

// A load that fails leaves the certificate loaded before, as a failed call leaves every state of the handle.
TEST_F(Cert, LoadingReplacesOnlyOnSuccessOrForgets) {
    load(every);
    EXPECT_EQ(LARK_CERT_Load(handle, In("")), LARK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(read(LARK_CERT_GetSerialNum), "008a01");
    load(withExtension("1.2.3", hex("0500")));
    // 1502 means that the loaded certificate lacks the field, unlike 1501, which comes when none
    // is loaded. The difference shows below that the failed load kept this certificate: the answer
    // stays 1502 and does not become 1501.
    EXPECT_EQ(read(LARK_CERT_GetCRLDP_URL), "1502");
    EXPECT_EQ(handle.error(), "[LARK_CERT_GetCRLDP_URL] CRL 배포 지점 필드가 없습니다.");
    int version = 0;
    EXPECT_EQ(LARK_CERT_GetVersion(handle, &version), LARK_OK);
    EXPECT_EQ(version, 3);

    // The first 200 octets are a certificate cut short, whose outer length promises more than
    // there is.
    EXPECT_EQ(LARK_CERT_Load(handle, In(every.view().first(200))), LARK_ERR_BAD_CERT);
    EXPECT_EQ(read(LARK_CERT_GetCRLDP_URL), "1502");
    load(every);
    EXPECT_EQ(read(LARK_CERT_GetSerialNum), "008a01");
    EXPECT_EQ(LARK_CERT_Unload(handle), LARK_OK);
    EXPECT_EQ(read(LARK_CERT_GetSignature), "1501");
}

// A getter gives its whole text or fails: an algorithm's name that its buffer cannot hold, or an identifier with an arc
// beyond 64 bits, which cannot be written out, is a certificate that cannot be described.
TEST_F(Cert, AnAlgorithmIsNamedWholeOrNotAtAll) {
    std::string longOid = "1.2.840.113549.1.1.1";
    // Each round adds a dot and ten digits, so the 20 characters grow by 6 * 11 to 86. Every arc
    // still fits 64 bits, which leaves the length of the text as the only reason to fail.
    for (int i = 1; i <= 6; ++i) longOid += "." + std::string(10, static_cast<char>('0' + i));
    // The last arc takes more than ten octets of seven bits each and does not start with zero bits
    // only, so it is at least 2^70.
    const ByteString hugeArc = tlv(0x06, {hex("2a 86 48 86 f7 0d 81 80 80 80 80 80 80 80 80 80 80 01")});
    const struct {
        const char* what;
        ByteString oid;
        int status;
        const char* algorithm;
    } cases[] = {
        {"an RSA key", derOid("1.2.840.113549.1.1.1"), LARK_OK, "rsaEncryption"},
        {"an unknown key of a short OID", derOid("1.2.3.4"), LARK_OK, "1 2 3 4 : UnKnown Subject Algorithm"},
        {"an OID of 86 characters", derOid(longOid), LARK_ERR_BAD_CERT, nullptr},
        {"an arc beyond 64 bits", hugeArc, LARK_ERR_BAD_CERT, nullptr},
    };
    for (const auto& [what, oid, status, algorithm] : cases) {
        SCOPED_TRACE(what);
        // {0, 6, 0, 0} is the identifier within the key's algorithm; its parameters and the key
        // itself stay as they were.
        load(derReplace(TestPki::alice().certificate, {0, 6, 0, 0}, oid));
        char name[LARK_CERT_ALGORITHM_SIZE] = "untouched";
        char key[2048] = "untouched";
        EXPECT_EQ(LARK_CERT_GetPubKey(handle, sizeof key, name, key), status) << handle.error();
        // No expected name means that the call fails, and then neither output may have been
        // written, not even the key, which could have been given.
        if (algorithm) {
            EXPECT_STREQ(name, algorithm);
        } else {
            EXPECT_STREQ(name, "untouched");
            EXPECT_STREQ(key, "untouched");
        }
    }
    // The signature's algorithm of such an identifier fails likewise.
    load(derReplace(derReplace(TestPki::alice().certificate, {1, 0}, hugeArc), {0, 2, 0}, hugeArc));
    // Both places that name the algorithm, {0, 2, 0} in the signed part and {1, 0} beside the
    // signature, hold the same identifier, so a difference between them cannot be the cause of the
    // failure.
    EXPECT_EQ(read(LARK_CERT_GetSignatureAlgorithm), std::to_string(LARK_ERR_BAD_CERT));
}

// A value is one line, and one item, wherever a multi-line text shows it: CR, LF, '|' and every other control
// character in it show as '?', as a NUL does, so that no value of a certificate forges a line or a location.
TEST_F(Cert, AValueIsOneLineWhereverItIsPrinted) {
    using namespace std::string_view_literals;
    // Line breaks as a pair and alone, the '|' that separates locations, terminal escape
    // sequences, and other control characters. The last value is built from a string_view because
    // a plain literal would end at its NUL.
    const std::string values[] = {
        "x\r\nDNS Name=www.bank.example",         "x\nURL=http://evil.example/", "x\rURL=y",
        "http://a.example/|http://evil.example/", "x\x1b[2J\x1b]0;owned\x07y",   std::string("x\t\x7f\x01\0y"sv)};
    const auto shown = [](std::string value) {
        for (char& c : value) {
            // Replaces octet for octet, so "x\rURL=y" is expected as "x?URL=y". Without the cast,
            // octets of UTF-8 text could be negative as char and would count as control
            // characters.
            if (static_cast<u8>(c) < 0x20 || c == 0x7F || c == '|') c = '?';
        }
        return value;
    };
    const auto count = [](const std::string& text, std::string_view part) {
        size_t found = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
        return found;
    };
    // A general name of the kind directoryName (tag A4) that holds a name of one CN, as a
    // UTF8String.
    const auto directoryName = [](std::string_view value) {
        return tlv(0xA4, {tlv(0x30, {tlv(0x31, {tlv(0x30, {derOid("2.5.4.3"), tlv(0x0C, {value})})})})});
    };
    // From the outside in: the list of points, one point, its distributionPoint field, the
    // fullName choice within that, and the name itself.
    const auto distributionPoint = [](ByteView name) {
        return tlv(0x30, {tlv(0x30, {tlv(0xA0, {tlv(0xA0, {name})})})});
    };
    // Each place builds a certificate with the value in one field and lists the getters that print
    // this field. The subject has none here, so only the view is checked for it.
    const struct {
        const char* place;
        std::function<ByteString(std::string_view)> cert;
        std::vector<int (*)(LarkApiContext*, int, char*)> getters;
    } places[] = {
        {"SAN rfc822Name",
         [](std::string_view v) { return withExtension("2.5.29.17", tlv(0x30, {tlv(0x81, {v})})); },
         {LARK_CERT_GetSubjectAltName}},
        {"SAN dNSName",
         [](std::string_view v) { return withExtension("2.5.29.17", tlv(0x30, {tlv(0x82, {v})})); },
         {LARK_CERT_GetSubjectAltName}},
        {"SAN directoryName",
         [&](std::string_view v) { return withExtension("2.5.29.17", tlv(0x30, {directoryName(v)})); },
         {LARK_CERT_GetSubjectAltName}},
        {"IAN URI",
         [](std::string_view v) { return withExtension("2.5.29.18", tlv(0x30, {tlv(0x86, {v})})); },
         {LARK_CERT_GetIssuerAltName}},
        {"CRL DP URI",
         [&](std::string_view v) { return withExtension("2.5.29.31", distributionPoint(tlv(0x86, {v}))); },
         {LARK_CERT_GetCRLDP, LARK_CERT_GetCRLDP_URL}},
        {"CRL DP directoryName",
         [&](std::string_view v) { return withExtension("2.5.29.31", distributionPoint(directoryName(v))); },
         {LARK_CERT_GetCRLDP, LARK_CERT_GetCRLDP_URL}},
        {"AIA URI",
         [](std::string_view v) {
             return withExtension("1.3.6.1.5.5.7.1.1",
                                  tlv(0x30, {tlv(0x30, {derOid("1.3.6.1.5.5.7.48.2"), tlv(0x86, {v})})}));
         },
         {LARK_CERT_GetAIA}},
        {"subject",
         [](std::string_view v) {
             return derReplace(TestPki::alice().certificate, {0, 5},
                               tlv(0x30, {tlv(0x31, {tlv(0x30, {derOid("2.5.4.3"), tlv(0x0C, {v})})})}));
         },
         {}},
    };
    for (const auto& place : places) {
        // A value of one plain line, for the number of lines and items that the text has.
        const ByteString plainCert = place.cert("plain");
        load(plainCert);
        for (const std::string& value : values) {
            SCOPED_TRACE(std::string(place.place) + " " + toHex(value).c_str());
            const ByteString cert = place.cert(value);
            // The view's pair of texts comes first and the getters' pairs follow, all of them the
            // harmless certificate against the forged one.
            std::vector<std::pair<std::string, std::string>> texts = {{viewOf(plainCert), viewOf(cert)}};
            for (const auto get : place.getters) {
                // A getter reads what is loaded, so the two certificates take turns in the handle
                // for every getter.
                load(plainCert);
                const std::string plain = read(get);
                load(cert);
                texts.emplace_back(plain, read(get));
            }
            // The value must show in its masked form, and the text must have as many breaks and
            // separators as with "plain". Counting "\n" besides "\r\n" also catches a line feed
            // that stands alone.
            for (const auto& [plain, forged] : texts) {
                EXPECT_THAT(forged, HasSubstr(shown(value)));
                EXPECT_EQ(count(forged, "\r\n"), count(plain, "\r\n")) << forged;
                EXPECT_EQ(count(forged, "\n"), count(plain, "\n")) << forged;
                EXPECT_EQ(count(forged, "|"), count(plain, "|")) << forged;
            }
        }
    }
}

// A NUL in a value of a name shows as '?', at its end as inside it, wherever a name is printed: no getter gives the
// genuine name's text, nor does LARK_UTIL_CompareDN take what one gives for it.
TEST_F(Cert, ANulInANameValueShowsWhereverTheNameIsPrinted) {
    constexpr char kGenuine[] = "cn=bank.example,c=KR";
    const auto nameWith = [](u8 type, std::string_view value) {
        const auto rdn = [](const char* oid, u8 tag, std::string_view text) {
            return tlv(0x31, {tlv(0x30, {derOid(oid), tlv(tag, {text})})});
        };
        // The country comes first in the DER and last in the text, since names print from their
        // last element: this one reads "cn=...,c=KR".
        return tlv(0x30, {rdn("2.5.4.6", 0x13, "KR"), rdn("2.5.4.3", type, value)});
    };
    // Each character in `width` octets, the high ones first.
    const auto wide = [](std::string_view text, size_t width) {
        // For a width of 2, 'b' becomes 00 62, and a NUL in the value becomes 00 00, a character
        // of its own and not just a high octet.
        std::string out;
        for (const char c : text) out += std::string(width - 1, '\0') + c;
        return out;
    };
    using namespace std::string_view_literals;
    // The NUL stands at the end, in the middle and at the start, and in each string type under its
    // own tag, since a check made for one type says nothing about the others.
    const struct {
        const char* type;
        u8 tag;
        std::string value;
        const char* shown;  ///< the CN as printed; null where the name cannot be printed
    } cases[] = {
        {"UTF8String", 0x0C, std::string("bank.example\0"sv), "bank.example?"},
        {"UTF8String", 0x0C, std::string("bank.example\0\0\0"sv), "bank.example???"},
        {"UTF8String", 0x0C, std::string("bank\0.example"sv), "bank?.example"},
        {"UTF8String", 0x0C, std::string("\0bank.example"sv), "?bank.example"},
        {"PrintableString", 0x13, std::string("bank.example\0"sv), "bank.example?"},
        {"T61String", 0x14, std::string("bank.example\0\0"sv), "bank.example??"},
        {"IA5String", 0x16, std::string("bank.example\0"sv), "bank.example?"},
        {"BMPString", 0x1E, wide("bank.example\0"sv, 2), "bank.example?"},
        {"BMPString", 0x1E, wide("bank\0.example"sv, 2), "bank?.example"},
        {"UniversalString", 0x1C, wide("bank.example\0"sv, 4), nullptr},
    };
    const ByteString& alice = TestPki::alice().certificate;
    for (const auto& [type, tag, value, shown] : cases) {
        SCOPED_TRACE(std::string(type) + " " + toHex(value).c_str());
        const ByteString name = nameWith(tag, value);
        const ByteString directoryName = tlv(0xA4, {name});
        const std::string printed = shown ? std::string("cn=") + shown + ",c=KR" : "";
        // The same name goes into every field from which a getter prints one. In the authority key
        // identifier the issuer is joined by a serial number (82 01 01), as RFC 5280 wants the two
        // together.
        const struct {
            const char* getter;
            ByteString cert;
            int (*get)(LarkApiContext*, int, char*);
        } places[] = {
            {"subject", derReplace(alice, {0, 5}, name), LARK_CERT_GetSubjectName},
            {"issuer", derReplace(alice, {0, 3}, name), LARK_CERT_GetIssuerName},
            {"UID", derReplace(alice, {0, 5}, name), LARK_CERT_GetUID},
            {"subjectAltName", withExtension("2.5.29.17", tlv(0x30, {directoryName})), LARK_CERT_GetSubjectAltName},
            {"issuerAltName", withExtension("2.5.29.18", tlv(0x30, {directoryName})), LARK_CERT_GetIssuerAltName},
            {"authorityCertIssuer", withExtension("2.5.29.35", tlv(0x30, {tlv(0xA1, {directoryName}), hex("820101")})),
             LARK_CERT_GetAuthKeyID},
            {"distribution point",
             withExtension("2.5.29.31", tlv(0x30, {tlv(0x30, {tlv(0xA0, {tlv(0xA0, {directoryName})})})})),
             LARK_CERT_GetCRLDP},
            {"distribution point URL",
             withExtension("2.5.29.31", tlv(0x30, {tlv(0x30, {tlv(0xA0, {tlv(0xA0, {directoryName})})})})),
             LARK_CERT_GetCRLDP_URL},
        };
        for (const auto& place : places) {
            SCOPED_TRACE(place.getter);
            load(place.cert);
            const std::string text = read(place.get);
            EXPECT_THAT(text, Not(HasSubstr(kGenuine)));
            // This getter gives the bare value of the CN, without "cn=" or the country, so it is
            // compared as a whole and not searched for the full name.
            if (place.get == LARK_CERT_GetUID) {
                EXPECT_NE(text, "bank.example");
                if (shown) {
                    EXPECT_EQ(text, shown);
                }
            } else if (shown) {
                EXPECT_THAT(text, HasSubstr(printed));
            }
            if (place.get == LARK_CERT_GetSubjectName || place.get == LARK_CERT_GetIssuerName) {
                EXPECT_THAT(viewOf(place.cert), Not(HasSubstr(kGenuine)));
                if (shown) {
                    EXPECT_THAT(viewOf(place.cert), HasSubstr(printed));
                }
                if (shown) {
                    // The printed text is fed back as a caller would do it:
                    // "cn=bank.example?,c=KR" must not match the genuine name, so the '?' must not
                    // count as a wildcard either.
                    EXPECT_EQ(LARK_UTIL_CompareDN(handle, text.c_str(), kGenuine), LARK_ERR_DN_MISMATCH);
                }
            }
        }
    }
}

TEST_F(Cert, HostileAndBrokenExtensions) {
    load(withExtension("2.5.29.17",
                       tlv(0x30, {tlv(0x82, {std::string_view("good.kr\0.evil", 13)}), tlv(0x82, {"next"})})));
    // The first name is passed with its length, 13 octets with the NUL as the eighth. Treated as a
    // C string it would read as just "good.kr".
    EXPECT_EQ(read(LARK_CERT_GetSubjectAltName), "DNS Name=good.kr?.evil\r\nDNS Name=next");
    // X.690 8.2.2: any octet but 00 is TRUE.
    load(withExtension("2.5.29.19", hex("3003 010101")));
    EXPECT_EQ(read(LARK_CERT_GetBasicConstraints), "CA : TRUE");
    load(withExtension("2.5.29.19", hex("3003 010100")));
    EXPECT_EQ(read(LARK_CERT_GetBasicConstraints), "CA : FALSE");

    // A NULL (05 00) stands where each of these extensions needs another type. The whole view
    // fails; the extension is not left out silently.
    for (const char* oid : {"2.5.29.14", "2.5.29.15", "2.5.29.54", "2.5.29.32"}) {
        EXPECT_EQ(viewOf(withExtension(oid, hex("0500"))), "1500") << oid;
    }
    // This extension is well formed but not one the view can describe, and that fails the view
    // too, with a cause of its own.
    EXPECT_EQ(viewOf(withExtension("1.3.6.1.5.5.7.1.11", hex("3000"))), "1500");
    EXPECT_THAT(handle.error(), EndsWith("This function does not supported."));
    // Input that does not even begin as a certificate gets statuses other than the 1500 of a bad
    // extension.
    EXPECT_EQ(viewOf(hex("01 00")), "1013");
    EXPECT_EQ(viewOf("-----BEGIN"), "7000");
}

TEST_F(Cert, TimesAtTheEndsOfTheirRange) {
    const ByteString forever = withValidity("19600101000000Z", "99991231235959Z");
    load(forever);
    // Starting at 1 shows that the 0 below was written and not left over.
    unsigned notBefore = 1, notAfter = 1;
    ASSERT_EQ(LARK_CERT_GetValidity2(handle, &notBefore, &notAfter), LARK_OK);
    // 1960 lies before the epoch and is held at 0, and 9999 lies beyond 32 bits and is held at the
    // largest value.
    EXPECT_EQ(notBefore, 0U);
    EXPECT_EQ(notAfter, 0xFFFFFFFF);
    char from[LARK_CERT_TIME_SIZE], to[LARK_CERT_TIME_SIZE];
    EXPECT_EQ(LARK_CERT_GetValidity(handle, from, nullptr), LARK_ERR_BUFFER_TOO_SMALL);
    ASSERT_EQ(LARK_CERT_GetValidity(handle, from, to), LARK_OK);
    EXPECT_THAT(to, StartsWith("9999-12-31 "));

    int days = 0;
    ASSERT_EQ(LARK_CERT_GetRemainDays(handle, In(forever), &days), LARK_OK);
    // 7000 * 365 is 2,555,000 days. An end held within 32-bit seconds could not give more than
    // 49,710, so the days are counted from the full date.
    EXPECT_GT(days, 7000 * 365);
    const auto endingIn = [](i64 seconds) {
        return withValidity("20200101000000Z", utcTimeText(platform::now() + seconds, "%Y%m%d%H%M%SZ"));
    };
    days = 3;
    // An end at the present second already counts as expired.
    EXPECT_EQ(LARK_CERT_GetRemainDays(handle, In(endingIn(0)), &days), LARK_ERR_CERT_EXPIRED);
    // One day and one hour make 2 days, as a day that has begun counts in full. The hour also
    // keeps the answer steady while seconds pass between making the certificate and asking. A near
    // end is reported through the status, and the number of days is still given.
    EXPECT_EQ(LARK_CERT_GetRemainDays(handle, In(endingIn(kSecondsPerDay + kSecondsPerHour)), &days),
              LARK_ERR_VALIDITY_PERIOD);
    EXPECT_EQ(days, 2);
    EXPECT_THAT(handle.error(), AllOf(StartsWith("인증서가 2"), EndsWith("일에 만료됩니다. (남은 일수 : 2)")));
}

// A time prints as its date, before 1970 and after 2038 as well; only the seconds of GetValidity2 are held within
// what an unsigned number can say, as its documentation has it.
TEST_F(Cert, ATimePrintsAsItsDate) {
    const ScopedEnv zone("TZ", "UTC");
    // UTCTime (17) has two digits for the year: 50 and above are 19xx, below that 20xx, so
    // "500101" is 1950 and "491231" is 2049. GeneralizedTime (18) writes all four. The seconds for
    // 2049 and 2050 are past 2^31 - 1 yet fit an unsigned number; those for 9999 do not.
    const struct {
        u8 tag;
        const char* time;
        const char* text;
        const char* viewed;
        unsigned seconds;
    } cases[] = {
        {0x17, "500101000000Z", "1950-01-01 00:00:00", "1950년 01월 01일 00:00:00", 0},
        {0x17, "691231235959Z", "1969-12-31 23:59:59", "1969년 12월 31일 23:59:59", 0},
        {0x18, "19691231000000Z", "1969-12-31 00:00:00", "1969년 12월 31일 00:00:00", 0},
        {0x18, "00010101000000Z", "0001-01-01 00:00:00", "0001년 01월 01일 00:00:00", 0},
        {0x17, "491231235959Z", "2049-12-31 23:59:59", "2049년 12월 31일 23:59:59", 2'524'607'999U},
        {0x18, "20500101000000Z", "2050-01-01 00:00:00", "2050년 01월 01일 00:00:00", 2'524'608'000U},
        {0x18, "99991231235959Z", "9999-12-31 23:59:59", "9999년 12월 31일 23:59:59", 0xFFFFFFFF},
    };
    for (const auto& [tag, time, text, viewed, seconds] : cases) {
        SCOPED_TRACE(time);
        // The end stays at December 2049 even where the start is later, as loading does not
        // compare the two.
        const ByteString cert = derReplace(TestPki::alice().certificate, {0, 4},
                                           tlv(0x30, {tlv(tag, {time}), tlv(0x18, {"20491201000000Z"})}));
        load(cert);
        char from[LARK_CERT_TIME_SIZE], to[LARK_CERT_TIME_SIZE];
        ASSERT_EQ(LARK_CERT_GetValidity(handle, from, to), LARK_OK);
        EXPECT_STREQ(from, text);
        unsigned notBefore = 7, notAfter = 7;
        ASSERT_EQ(LARK_CERT_GetValidity2(handle, &notBefore, &notAfter), LARK_OK);
        EXPECT_EQ(notBefore, seconds);
        EXPECT_THAT(viewOf(cert), HasSubstr(std::string("[유효기간 (시작)]\r\n") + viewed + "\r\n"));
    }

    // A placeholder of zeros, or a text that is not a whole time, is no date: the certificate does not decode
    // (RFC 5280, 4.1.2.5.2), so no getter gives another date for it.
    for (const std::string placeholder : {"00000000000000Z", "0"}) {
        SCOPED_TRACE(placeholder);
        const ByteString cert = derReplace(TestPki::alice().certificate, {0, 4},
                                           tlv(0x30, {tlv(0x18, {"20210101000000Z"}), tlv(0x18, {placeholder})}));
        EXPECT_EQ(LARK_CERT_Load(handle, In(cert)), LARK_ERR_BAD_CERT);
    }
}

TEST_F(Cert, DescribesKeys) {
    // The buffer is read as well as written: with this marker in it, LARK_CERT_GetPubKey2
    // describes the key passed in last, and no certificate has to be loaded.
    char algorithm[LARK_CERT_ALGORITHM_SIZE] = LARK_CERT_DESCRIBE_GIVEN_KEY;
    char size[LARK_CERT_KEYLEN_SIZE];
    ASSERT_EQ(LARK_CERT_GetPubKey2(handle, algorithm, size, In(TestPki::kcdsa2048().publicKey())), LARK_OK);
    EXPECT_STREQ(algorithm, "KCDSA");
    EXPECT_STREQ(size, "2048 Bits");
    Out key;
    // The first call replaced the marker with "KCDSA", so this one asks for the key of a loaded
    // certificate, and there is none.
    EXPECT_EQ(LARK_CERT_GetPubKey2(handle, algorithm, size, key), LARK_ERR_CERT_NOT_LOADED);
    EXPECT_THAT(viewOf(TestPki::kcdsa2048().certificate), HasSubstr("[공개키]\r\n1 2 410 200004 1 "));

    // The algorithm now says elliptic curve but names no curve, and the key's own octets are
    // unchanged. LARK_CERT_GetPubKey2, which has to state a size, fails on it, while
    // LARK_CERT_GetPubKey below only needs the name and the octets and succeeds.
    load(derReplace(every, {0, 6, 0}, tlv(0x30, {derOid("1.2.840.10045.2.1")})));
    EXPECT_EQ(LARK_CERT_GetPubKey2(handle, algorithm, size, key), LARK_ERR_BAD_CERT);
    // A missing output buffer is reported ahead of the bad key, which is still the one loaded.
    EXPECT_EQ(LARK_CERT_GetPubKey2(handle, algorithm, nullptr, key), LARK_ERR_BAD_ARGUMENT);
    char digits[512];
    ASSERT_EQ(LARK_CERT_GetPubKey(handle, sizeof digits, algorithm, digits), LARK_OK);
    EXPECT_STREQ(algorithm, "ecPublicKey");
}

}  // namespace
}  // namespace Halyard::test
