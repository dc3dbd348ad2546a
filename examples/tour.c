/* A short tour of Larkspur. It needs no server, only the sample certificates: lark_tour tests/data/pki */
#include <lark/lark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

enum { TEXT_SIZE = 2048, CP949 = 949, DER_SEQUENCE = 0x30, DER_TWO_LENGTH_OCTETS = 0x82 };

typedef struct {
    LarkBinStr cert;
    LarkBinStr key;
} Person;

static const char* sampleDir;
static const LarkBinStr letter = {(unsigned char*)"Meet me at noon.", 16};

/* Every text of the library is CP949; the terminal wants UTF-8. */
static void toUtf8(const char* text, char* out, size_t size) {
    memset(out, 0, size);
#ifdef _WIN32
    wchar_t wide[TEXT_SIZE] = {0};
    MultiByteToWideChar(CP949, 0, text, -1, wide, TEXT_SIZE - 1);
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, out, (int)size - 1, NULL, NULL);
#else
    char* in = (char*)text;
    size_t inLeft = strlen(text);
    size_t outLeft = size - 1;
    iconv_t converter = iconv_open("UTF-8", "CP949");
    if (converter == (iconv_t)-1) {
        snprintf(out, size, "%s", text);
        return;
    }
    iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
#endif
}

static void show(const char* label, const char* text) {
    char utf8[2 * TEXT_SIZE];
    toUtf8(text, utf8, sizeof utf8);
    printf("  %-12s %s\n", label, utf8);
}

static void showSize(const char* label, const LarkBinStr* bytes) {
    printf("  %-12s %d bytes\n", label, bytes->length);
}

/* Ends the tour unless a call gave the status expected of it, and shows the message of any failure: a failure that
   the tour asks for on purpose is labelled as expected. */
static void expect(LarkApiContext* ctx, int expected, int status) {
    char message[TEXT_SIZE];
    if (status != LARK_OK && LARK_API_GetErrInfo(ctx, sizeof message, message) == LARK_OK)
        show(status == expected ? "as expected" : "error", message);
    if (status == expected) return;
    fprintf(stderr, "Status %d where %d was expected.\n", status, expected);
    exit(EXIT_FAILURE);
}

static void check(LarkApiContext* ctx, int status) {
    expect(ctx, LARK_OK, status);
}

static LarkBinStr readCert(LarkApiContext* ctx, const char* name) {
    char path[TEXT_SIZE];
    LarkBinStr cert = {0};
    snprintf(path, sizeof path, "%s/%s.der", sampleDir, name);
    check(ctx, LARK_MEDIA_DISK_ReadCert(ctx, path, &cert));
    return cert;
}

static Person readPerson(LarkApiContext* ctx, const char* name) {
    char path[TEXT_SIZE];
    Person person = {readCert(ctx, name), {0}};
    snprintf(path, sizeof path, "%s/%s.key", sampleDir, name);
    check(ctx, LARK_MEDIA_DISK_ReadPriKey(ctx, path, NULL, &person.key)); /* the sample keys have no password */
    return person;
}

static void releasePerson(Person* person) {
    LARK_BINSTR_Delete(&person->cert);
    LARK_BINSTR_Delete(&person->key);
}

static void encode(LarkApiContext* ctx, const LarkBinStr* cert) {
    LarkBinStr text = {0};
    LarkBinStr decoded = {0};
    puts("Base64 and PEM");
    check(ctx, LARK_BASE64_Encode(ctx, &letter, &text));
    show("Base64", (const char*)text.data); /* a NUL follows every result */
    check(ctx, LARK_PEM_Encode(ctx, LARK_PEM_CERTIFICATE, cert, &text));
    showSize("as PEM", &text);
    check(ctx, LARK_PEM_Decode(ctx, &text, &decoded));
    showSize("back to DER", &decoded);
    LARK_BINSTR_Delete(&decoded);
    LARK_BINSTR_Delete(&text);
}

static void inspect(LarkApiContext* ctx, const LarkBinStr* cert) {
    char text[TEXT_SIZE];
    char notBefore[LARK_CERT_TIME_SIZE];
    char notAfter[LARK_CERT_TIME_SIZE];
    puts("\nInspect a certificate");
    check(ctx, LARK_CERT_Load(ctx, cert));
    check(ctx, LARK_CERT_GetSubjectName(ctx, sizeof text, text));
    show("subject", text);
    check(ctx, LARK_CERT_GetIssuerName(ctx, sizeof text, text));
    show("issuer", text);
    check(ctx, LARK_CERT_GetKeyUsage(ctx, sizeof text, text));
    show("key usage", text);
    check(ctx, LARK_CERT_GetValidity(ctx, notBefore, notAfter));
    show("valid from", notBefore);
    show("valid until", notAfter);
}

/* CA certificates travel as a DER SEQUENCE OF Certificate. */
static void setCaCerts(LarkApiContext* ctx, const LarkBinStr* root, const LarkBinStr* ca) {
    enum { HEADER_SIZE = 4 };
    const int length = root->length + ca->length;
    unsigned char der[4096] = {DER_SEQUENCE, DER_TWO_LENGTH_OCTETS, (unsigned char)(length >> 8),
                               (unsigned char)length};
    const LarkBinStr list = {der, HEADER_SIZE + length};
    if (list.length > (int)sizeof der) exit(EXIT_FAILURE);
    memcpy(der + HEADER_SIZE, root->data, (size_t)root->length);
    memcpy(der + HEADER_SIZE + root->length, ca->data, (size_t)ca->length);
    check(ctx, LARK_CERT_SetCaPubs(ctx, &list));
}

static void verifyPath(LarkApiContext* ctx, const LarkBinStr* cert) {
    LarkBinStr root = readCert(ctx, "root");
    LarkBinStr ca = readCert(ctx, "ca");
    puts("\nVerify its path");
    check(ctx, LARK_CERT_AddTrustedCert(ctx, &root));
    setCaCerts(ctx, &root, &ca);
    /* Revocation checks need a server. A real program leaves them on. */
    check(ctx, LARK_CERT_SetVerifyEnv1(ctx, LARK_RANGE_FULL, LARK_CHECK_NONE, 0, NULL));
    check(ctx, LARK_CERT_Verify(ctx, cert, LARK_CERT_TYPE_SIGNING, NULL, 0, NULL, NULL));
    show("path", "valid for signing (revocation not checked)");
    LARK_BINSTR_Delete(&ca);
    LARK_BINSTR_Delete(&root);
}

static void protectKey(LarkApiContext* ctx, const Person* owner) {
    LarkBinStr stored = {0};
    LarkBinStr key = {0};
    puts("\nProtect a key, and try a wrong password before the right one");
    check(ctx, LARK_PRIKEY_Encrypt(ctx, LARK_CIPHER_SEED, "correct horse", &owner->key, &stored));
    showSize("PKCS#8", &stored);
    expect(ctx, LARK_ERR_WRONG_KEY_PASSWORD, LARK_PRIKEY_Decrypt(ctx, "wrong horse", &stored, &key));
    check(ctx, LARK_PRIKEY_Decrypt(ctx, "correct horse", &stored, &key));
    check(ctx, LARK_PRIKEY_CheckKeyPair(ctx, &owner->cert, &key));
    show("opened", "the key belongs to the certificate");
    check(ctx, LARK_PFX_Export(ctx, LARK_PFX_WITH_CA_CERTS, "correct horse", &owner->cert, &key, &stored));
    showSize("PKCS#12", &stored);
    LARK_BINSTR_Delete(&key);
    LARK_BINSTR_Delete(&stored);
}

static void signAndVerify(LarkApiContext* ctx, const Person* signer) {
    LarkBinStr message = {0};
    LarkBinStr content = {0};
    LarkBinStr cert = {0};
    char signTime[LARK_CMS_SIGN_TIME_SIZE];
    char name[TEXT_SIZE];
    int signers = 0;
    puts("\nSign and verify");
    check(ctx, LARK_CMS_SignData(ctx, LARK_CMS_CONTENT_INFO, &signer->cert, &signer->key, &letter, NULL, &message));
    showSize("message", &message);
    check(ctx, LARK_CMS_VerifyData(ctx, 0, &message, &content, &signers));
    /* The signatures are sound; whether their makers deserve trust is a question of its own. */
    for (int i = 0; i < signers; ++i) {
        check(ctx, LARK_CMS_GetSignerCert(ctx, i, &cert, signTime));
        check(ctx, LARK_CERT_Verify(ctx, &cert, LARK_CERT_TYPE_SIGNING, NULL, 0, NULL, NULL));
        check(ctx, LARK_CERT_Load(ctx, &cert));
        check(ctx, LARK_CERT_GetUID(ctx, sizeof name, name));
        show("signed by", name);
    }
    show("content", (const char*)content.data);
    LARK_BINSTR_Delete(&cert);
    LARK_BINSTR_Delete(&content);
    LARK_BINSTR_Delete(&message);
}

static void envelopeAndOpen(LarkApiContext* ctx, const Person* recipient) {
    LarkBinStr message = {0};
    LarkBinStr content = {0};
    puts("\nEnvelope and open");
    check(ctx, LARK_CMS_EncryptData(ctx, LARK_CMS_CONTENT_INFO, &recipient->cert, &letter, LARK_CIPHER_SEED, &message));
    showSize("message", &message);
    check(ctx, LARK_CMS_DecryptData(ctx, &recipient->cert, &recipient->key, &message, &content));
    show("content", (const char*)content.data);
    LARK_BINSTR_Delete(&content);
    LARK_BINSTR_Delete(&message);
}

/* A handle logs when it finds a switch file in its work directory. */
static void logOneCall(LarkApiContext* ctx) {
    static const char settings[] = "[LOG_INFO]\nLOG_LEVEL = INFO\nLOG_TYPE = CONSOLE\n";
    static const char switchFile[] = "tour-log/_LARK_DO_LOG";
    const LarkBinStr contents = {(unsigned char*)settings, sizeof settings - 1};
    LarkApiContext* logging = NULL;
    LarkBinStr text = {0};
    puts("\nThe log");
    fflush(stdout);
    check(ctx, LARK_MEDIA_DISK_WriteFile(ctx, switchFile, &contents));
    check(NULL, LARK_API_Init(&logging, "tour-log"));
    check(logging, LARK_BASE64_Encode(logging, &letter, &text));
    remove(switchFile);
    LARK_BINSTR_Delete(&text);
    LARK_API_Finish(&logging);
}

int main(int argc, char** argv) {
    LarkApiContext* ctx = NULL;
    if (argc != 2) {
        fputs("Usage: lark_tour SAMPLE-DIRECTORY\n", stderr);
        return EXIT_FAILURE;
    }
    sampleDir = argv[1];
#ifdef _WIN32
    SetConsoleOutputCP(CP_UTF8);
#endif
    check(NULL, LARK_API_Init(&ctx, "."));
    Person gildong = readPerson(ctx, "hangul");
    Person bob = readPerson(ctx, "bob");

    encode(ctx, &gildong.cert);
    inspect(ctx, &gildong.cert);
    verifyPath(ctx, &gildong.cert);
    protectKey(ctx, &gildong);
    signAndVerify(ctx, &gildong);
    envelopeAndOpen(ctx, &bob);
    logOneCall(ctx);

    releasePerson(&bob);
    releasePerson(&gildong);
    LARK_API_Finish(&ctx);
    return EXIT_SUCCESS;
}
