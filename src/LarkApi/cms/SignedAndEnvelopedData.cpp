#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/CertChecks.h"
#include "LarkApi/cms/Envelope.h"
#include "LarkApi/cms/SignedData.h"
#include "LarkApi/crypt/ApiCipher.h"
#include "LarkApi/crypt/Generation.h"
#include "LarkApi/crypt/Options.h"
#include "LarkApi/verify/PathBuilder.h"
#include "NvProcess/cms/PEnvelopedDataProcess.h"
#include "NvProcess/cms/PSignedAndEnvelopedData.h"
#include "NvProcess/cms/PSignedAndEnvelopedDataProcess.h"
#include "NvProcess/cms/PSignedDataProcess.h"
#include "NvProcess/keys/PPrivateKey.h"
#include "lark/envelope.h"

using namespace Halyard;

namespace {

constexpr char kPkcs7Heading[] = "PKCS7 Format";
constexpr char kRfcHeading[] = "RFC Format";

struct Request {
    unsigned option;
    ByteView signerCert;
    ByteView signerKey;
    ByteView recipientCert;
    ByteView content;
    int apiCipher;
};

struct Receiver {
    ByteView cert;
    ByteView privateKey;
};

struct Opened {
    ByteString content;
    ByteString signerCert;
};

int checkKeyUsages(ApiCall& call, const Request& request) {
    if (request.option & LARK_CMS_ANY_KEY_USAGE) return LARK_OK;
    if (const int status = checkCertKeyUsage(call, CertPurpose::Signing, request.signerCert)) return status;
    return checkCertKeyUsage(call, CertPurpose::Encryption, request.recipientCert);
}

int addSigner(ApiCall& call, PSignedAndEnvelopedData& builder, const Request& request) {
    if (const int status = refuseForeignKey(call, request.signerCert, request.signerKey)) return status;
    int hash = 0;
    if (const int status = chooseHash(call, request.signerCert, hash)) return status;
    if (builder.addSigner(request.signerKey, request.signerCert, hash) != 0) {
        return failSigning(call, LARK_ERR_BAD_CERT, request.signerKey, builder, "잘못된 서명자의 인증서 입니다.");
    }
    if (!(request.option & LARK_CMS_WITH_CA_CERTS)) return LARK_OK;
    CaList chain;
    if (const int status = buildCertPath(call, LARK_CERT_TYPE_ANY, request.signerCert, chain)) return status;
    return builder.addCaPubs(chain.certs) == 0 ? LARK_OK : call.failCore(LARK_ERR_MAKE_SIGNED_ENVELOPED, builder);
}

int makePkcs7Form(ApiCall& call, const Request& request, ByteString& message) {
    call.info().print(kPkcs7Heading);
    call.info().print("(IN) Option = %d, SymAlg = %d", static_cast<int>(request.option), request.apiCipher);
    logData(call.info(), "(IN) SignerCert", request.signerCert);
    logData(call.info(), "(IN) RecipCert", request.recipientCert);
    call.info().length("(IN) Content", request.content.size());

    PSignedAndEnvelopedData builder;
    builder.m_pss = usesPss(call.ctx);
    if (const int status = chooseKeyTransport(call, request.recipientCert, builder.m_keyTransport)) return status;
    builder.m_wrapped = (request.option & LARK_CMS_CONTENT_INFO) != 0;
    builder.m_keyGiven = (request.option & LARK_CMS_SESSION_KEY) != 0;
    if (const int status = builder.m_keyGiven ? takeSession(call, builder) : LARK_OK) return status;
    builder.m_bsContent = request.content;
    builder.addRecipient(request.recipientCert);
    if (const int status = addSigner(call, builder, request)) return status;
    const auto apiCipher = static_cast<unsigned>(request.apiCipher);
    if (const int status = checkSymmetricKeyIV(call, apiCipher, builder.m_nSymmetricAlg)) return status;
    builder.m_nEncryptionMode = mode::kCbc;

    const int made = builder.makeSignedAndEnvelopedData(message);
    if (made != 0 && generatorFails()) return call.fail(LARK_ERR_RANDOM);
    switch (made) {
        case 0: break;
        case PSignedAndEnvelopedData::kBadRecipientCert:
            return call.failCore(LARK_ERR_BAD_CERT, msg::kBadRecipientCert, builder);
        case PPrivateKey::kBadPrivateKey: return call.fail(LARK_ERR_BAD_PRIVATE_KEY);
        default: return call.failCore(LARK_ERR_MAKE_SIGNED_ENVELOPED, builder);
    }
    keepAsSession(call, builder);
    call.info().dumpPublic("(OUT) SignedAndEnvData", message);
    return LARK_OK;
}

int makeRfcForm(ApiCall& call, const Request& request, ByteString& message) {
    call.info().print(kRfcHeading);
    const SigningRequest signing{.option = request.option,
                                 .content = request.content,
                                 .cert = request.signerCert,
                                 .privateKey = request.signerKey,
                                 .reopened = {},
                                 .forEnvelope = true};
    ByteString signedData;
    // As the PKCS#7 form says it: a signature that could not be made for want of random bytes.
    if (const int status = buildSignedData(call, signing, signedData))
        return generatorFails() ? call.fail(LARK_ERR_RANDOM) : status;
    const EnvelopeRequest envelope{.option = request.option,
                                   .apiCipher = request.apiCipher,
                                   .recipients = request.recipientCert,
                                   .isList = false,
                                   .content = signedData,
                                   .contentType = oid::kSignedData};
    return buildEnvelopedData(call, envelope, message);
}

int openPkcs7Form(ApiCall& call, Receiver receiver, ByteView message, Opened& opened) {
    call.info().print(kPkcs7Heading);
    logData(call.info(), "(IN) MyCert", receiver.cert);
    logData(call.info(), "(IN) SignedAndEnvData", message);

    PSignedAndEnvelopedDataProcess reader;
    reader.setReceiverInfo(receiver.cert, receiver.privateKey);
    if (const int result = reader.parseSignedAndEnvelopedData(message)) {
        if (generatorFails()) return call.fail(LARK_ERR_RANDOM);
        return call.failCore(result == PSignedAndEnvelopedDataProcess::kUnsupportedKey
                                 ? LARK_ERR_UNSUPPORTED_KEY_ALGORITHM
                                 : LARK_ERR_BAD_SIGNED_ENVELOPED,
                             reader);
    }
    if (reader.getSignerCert(0, opened.signerCert) != 0) return call.fail(LARK_ERR_NO_SIGNER_CERT);
    opened.content = std::move(reader.m_bsContent);
    logData(call.info(), "(OUT) SignerCert", opened.signerCert);
    call.info().length("(OUT) Content", opened.content.size());
    keepAsSession(call, reader);
    return LARK_OK;
}

int verifyInnerMessage(ApiCall& call, ByteString& signedData, Opened& opened) {
    // Some senders put the tag of an OCTET STRING on the message.
    if (!signedData.empty() && signedData[0] == ber::identifier(Tag::OctetString)) {
        signedData[0] = ber::identifier(Tag::Sequence);
    }
    PSignedDataProcess reader;
    const int result = reader.parseSignedData(signedData, Copy::No);
    if (result == PSignedDataProcess::kNoSignerCert || result == PSignedDataProcess::kNoSigner) {
        return call.fail(LARK_ERR_NO_SIGNER_CERT);
    }
    if (result == PSignedDataProcess::kUnsupportedKey) return call.failCore(LARK_ERR_UNSUPPORTED_KEY_ALGORITHM, reader);
    if (result != 0) return call.failCore(LARK_ERR_BAD_SIGNED_DATA, reader);
    opened.content = reader.content();
    opened.signerCert = reader.getSignerCert(0);
    return LARK_OK;
}

int openRfcForm(ApiCall& call, Receiver receiver, ByteView message, Opened& opened) {
    call.info().print(kRfcHeading);
    PEnvelopedDataProcess reader;
    if (reader.setRecipientIdentifier(receiver.cert, receiver.privateKey) != 0)
        return call.failCore(LARK_ERR_BAD_CERT, reader);
    if (const int status = parseEnvelopedData(call, reader, message)) return status;
    ByteString type;
    if (reader.getContentType(type) != 0 || type != oid::kSignedData) {
        return call.fail(LARK_ERR_BAD_SIGNED_DATA, "암호 메시지안에 포함된 메시지가 서명 메시가 아닙니다.");
    }
    ByteString signedData;
    if (reader.getContent(signedData) != 0) {
        return generatorFails() ? call.fail(LARK_ERR_RANDOM) : call.failCore(LARK_ERR_DECRYPT, reader);
    }
    if (const int status = verifyInnerMessage(call, signedData, opened)) return status;
    keepAsSession(call, reader);
    return LARK_OK;
}

}  // namespace

namespace {

/// The body of LARK_CMS_MakeSignedAndEnvData and of LARK_CMS_SignAndEncData, whose messages name the export that was
/// called.
int makeSignedAndEnvDataAs(LarkApiContext* ctx, const char* name, unsigned int Option, const LarkBinStr* SignerCert,
                           const LarkBinStr* SignerPriKey, const LarkBinStr* RecipCert, const LarkBinStr* Content,
                           int SymAlg, LarkBinStr* pSignedAndEnvlopedData) {
    return runExport(ctx, name, [&](ApiCall& call) {
        if (isAbsent(SignerCert)) return call.badArgument(msg::kNeedSignerCert);
        if (isAbsent(SignerPriKey)) return call.badArgument(msg::kNeedSignerKey);
        if (isAbsent(RecipCert)) return call.badArgument(msg::kNeedRecipientCert);
        if (!pSignedAndEnvlopedData) return call.nullPointer("pSignedAndEnvlopedData");
        const Request request{Option, view(SignerCert), view(SignerPriKey), view(RecipCert), view(Content), SymAlg};
        if (const int status = checkKeyUsages(call, request)) return status;

        const auto make = Option & LARK_CMS_PKCS7 ? makePkcs7Form : makeRfcForm;
        ByteString message;
        if (const int status = make(call, request, message)) return status;
        return call.deliver(std::move(message), pSignedAndEnvlopedData, "pSignedAndEnvlopedData");
    });
}

}  // namespace

int LARK_CMS_MakeSignedAndEnvData(LarkApiContext* ctx, unsigned int Option, const LarkBinStr* SignerCert,
                                  const LarkBinStr* SignerPriKey, const LarkBinStr* RecipCert,
                                  const LarkBinStr* Content, int SymAlg, LarkBinStr* pSignedAndEnvlopedData) {
    return makeSignedAndEnvDataAs(ctx, __func__, Option, SignerCert, SignerPriKey, RecipCert, Content, SymAlg,
                                  pSignedAndEnvlopedData);
}

int LARK_CMS_SignAndEncData(LarkApiContext* ctx, unsigned int Option, const LarkBinStr* SignerCert,
                            const LarkBinStr* SignerPriKey, const LarkBinStr* RecipCert, const LarkBinStr* Content,
                            int SymAlg, LarkBinStr* pSignedAndEnvlopedData) {
    return makeSignedAndEnvDataAs(ctx, __func__, Option, SignerCert, SignerPriKey, RecipCert, Content, SymAlg,
                                  pSignedAndEnvlopedData);
}

namespace {

/// The body of LARK_CMS_ProcessSignedAndEnvData and of LARK_CMS_VerifyAndDecData, whose messages name the export that
/// was called.
int processSignedAndEnvDataAs(LarkApiContext* ctx, const char* name, unsigned int Option, const LarkBinStr* MyCert,
                              const LarkBinStr* MyPriKey, const LarkBinStr* SignedAndEnvData, LarkBinStr* pData,
                              LarkBinStr* pSignerCert) {
    return runExport(ctx, name, [&](ApiCall& call) {
        if (isAbsent(MyCert)) return call.badArgument(msg::kNeedRecipientCert);
        if (isAbsent(MyPriKey)) return call.badArgument("수신자의 개인키를 지정해 주세요.");
        if (isAbsent(SignedAndEnvData)) return call.badArgument("서명 및 암호 메시지를 지정해 주세요.");
        if (!pData) return call.nullPointer("pData");
        if (!pSignerCert) return call.nullPointer("pSignerCert");

        const auto open = Option & LARK_CMS_PKCS7 ? openPkcs7Form : openRfcForm;
        Opened opened;
        if (const int status = open(call, {view(MyCert), view(MyPriKey)}, view(SignedAndEnvData), opened))
            return status;
        moveInto(*pData, std::move(opened.content));
        return call.deliver(std::move(opened.signerCert), pSignerCert, "signerCert");
    });
}

}  // namespace

int LARK_CMS_ProcessSignedAndEnvData(LarkApiContext* ctx, unsigned int Option, const LarkBinStr* MyCert,
                                     const LarkBinStr* MyPriKey, const LarkBinStr* SignedAndEnvData, LarkBinStr* pData,
                                     LarkBinStr* pSignerCert) {
    return processSignedAndEnvDataAs(ctx, __func__, Option, MyCert, MyPriKey, SignedAndEnvData, pData, pSignerCert);
}

int LARK_CMS_VerifyAndDecData(LarkApiContext* ctx, unsigned int Option, const LarkBinStr* MyCert,
                              const LarkBinStr* MyPriKey, const LarkBinStr* SignedAndEnvData, LarkBinStr* pData,
                              LarkBinStr* pSignerCert) {
    return processSignedAndEnvDataAs(ctx, __func__, Option, MyCert, MyPriKey, SignedAndEnvData, pData, pSignerCert);
}
