/*
 * Exercises Base64 and the PEM armour around it, in both directions. Decoding mostly runs in
 * place, with one string as input and output, so the tests also show that a refused text leaves
 * that string unchanged. The PEM decoder is tried twice on each text, once bound to a label and
 * once taking any label or none.
 */
#include "Util/Pem.h"

#include <gtest/gtest.h>

#include "Util/Base64.h"
#include "support/Bytes.h"

namespace Halyard::test {
namespace {

TEST(Base64, MatchesRfc4648) {
    // The index is the number of bytes taken from "foobar": entry 4 encodes "foob" as "Zm9vYg==".
    const char* const encodings[] = {"", "Zg==", "Zm8=", "Zm9v", "Zm9vYg==", "Zm9vYmE=", "Zm9vYmFy"};
    for (size_t length = 0; length < std::size(encodings); ++length) {
        const ByteView plain = ByteView("foobar").first(length);
        ByteString text = base64Encode(plain);
        EXPECT_EQ(text.text(), encodings[length]);
        EXPECT_EQ(base64Decode(text, text), 0);
        EXPECT_EQ(text, plain);
    }
}

TEST(Base64, RefusesAllButTheAlphabet) {
    // Covers incomplete groups, line breaks and blanks, data after padding, misplaced padding, the
    // URL-safe characters and a byte above 0x7F. Whitespace is refused here, although the PEM
    // decoder accepts it in places.
    for (const char* text : {"Zm9vY", "Zm9v\r\nZg", "Zm9 ", "Zg==Zm9v", "Z=g=", "Z===", "====", "Zm-_", "Zm\xC1="}) {
        ByteString out("untouched");
        EXPECT_EQ(base64Decode(text, out), 1) << text;
        EXPECT_EQ(out.text(), "untouched");
    }
}

TEST(Pem, BreaksLinesWithCrLfAndEndsWithout) {
    // 48 bytes fill one line of 64 characters. 100 bytes give 136 characters: two full lines and
    // the 8 of "AAAAAA==".
    const std::string line(64, 'A');
    EXPECT_EQ(pemEncode(PemKind::Bare, ByteString::zeros(100)).text(), line + "\r\n" + line + "\r\nAAAAAA==");
    EXPECT_EQ(pemEncode(PemKind{10}, ByteString::zeros(48)).text(), line);
    EXPECT_EQ(pemEncode(PemKind::Crl, ByteString::zeros(48)).text(),
              "-----BEGIN X509 CRL-----\r\n" + line + "\r\n-----END X509 CRL-----");
}

TEST(Pem, DecodesByLabelOrWithout) {
    struct Case {
        const char* text;
        int byLabel;
        int any;
    };
    // In these cases 3 means that no usable BEGIN line was found, 4 that no matching END line
    // follows it, and 2 that the body is malformed. A space within a Base64 line is skipped, but a
    // tab is accepted only at the end of a line.
    const Case cases[] = {
        {"note\n-----BEGIN PKCS7-----\r\nZm 9\nv\n-----END PKCS7-----\nrest", 0, 0},
        // A block ends with the END line of its own label (RFC 7468, 2), and dashes alone make none.
        {"-----BEGIN PKCS7-----Zm9v-----END X509 CRL-----", 4, 4},
        {"-----END PKCS7-----Zm9v-----BEGIN PKCS7-----", 4, 4},
        {"-----BEGIN PKCS7-----\nZm9v\n-----", 4, 4},
        {"-----BEGIN PKCS7-----\nZm9v\n-----END PKCS7", 4, 4},
        {"---------------------------------------------------------------", 3, 3},
        {"-----BEGIN -PKCS7-----Zm9v-----END -PKCS7-----", 3, 3},
        {"-----BEGIN X509 CRL-----Zm9v-----END X509 CRL-----", 3, 0},
        {"Zm\r\n9v\r\n", 3, 0},
        {"-----BEGIN PKCS7-----\tZm9v-----END PKCS7-----", 2, 2},
        // Blanks, a tab among them, may end any line (RFC 7468, 3: *WSP eol).
        {"-----BEGIN PKCS7----- \t\r\nZm9v\t\r\n-----END PKCS7-----\t", 0, 0},
        {"-----BEGIN PKCS7-----\t\nZm\t \n9v\n-----END PKCS7-----", 0, 0},
        {"Zm9v\t", 3, 0},
        {"-----BEGIN PKCS7-----\nZm\t9v\n-----END PKCS7-----", 2, 2},
        {"-----BEGIN PKCS7-----Zm9v", 4, 4},
        {"-----BEGIN PKCS7", 3, 3},
    };
    for (const Case& c : cases) {
        ByteString labelled(c.text);
        ByteString any(c.text);
        EXPECT_EQ(pemDecode(PemKind::Pkcs7, labelled, labelled), c.byLabel) << c.text;
        EXPECT_EQ(pemDecodeAny(any, any), c.any) << c.text;
        // On failure the whole original text must survive, notes and armour included, because the
        // caller passed its only copy as the output.
        EXPECT_EQ(labelled.text(), c.byLabel == 0 ? "foo" : c.text);
        EXPECT_EQ(any.text(), c.any == 0 ? "foo" : c.text);
    }
}

}  // namespace
}  // namespace Halyard::test
