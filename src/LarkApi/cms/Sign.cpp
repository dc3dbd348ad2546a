// Making signed messages.

#include <utility>

#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/CertChecks.h"
#include "LarkApi/TimeText.h"
#include "LarkApi/cms/SignedData.h"
#include "LarkApi/crypt/Options.h"
#include "LarkApi/verify/PathBuilder.h"
#include "NvProcess/cms/PSignedData.h"
#include "lark/cms.h"

namespace Halyard {
namespace {

constexpr char kCannotReopen[] = "잘못된 서명을 추가할 서명 메시지입니다.";
constexpr int kUnknownSignerIdMethod = 3;

void logBytes(const LogLine& line, const SigningRequest& request, const char* label, ByteView bytes) {
    request.forEnvelope ? line.length(label, bytes.size()) : logData(line, label, bytes);
}

void logRequest(const ApiCall& call, const SigningRequest& request) {
    call.info().print("(IN) Option = %x, SignTime = %s", request.option,
                      isAbsent(request.signTime) ? "NULL" : request.signTime);
    logBytes(call.info(), request, "(IN) Content", request.content);
    logData(call.info(), "(IN) SignerCert", request.cert);
}

u8 formOf(const LarkApiContext& ctx, unsigned option) {
    u8 form = usesPss(ctx) ? PSignedData::kPss : 0;
    if (option & LARK_CMS_PKCS7) form |= PSignedData::kPkcs7Form;
    if (option & LARK_CMS_CONTENT_INFO) form |= PSignedData::kWrapped;
    if (option & LARK_CMS_DETACHED) form |= PSignedData::kDetached;
    return form;
}

int askForSignedAttributes(ApiCall& call, PSignedData& builder, const char* signTime) {
    builder.m_ucSignedAttrFlags = PSignedData::kTypeAndDigest | PSignedData::kSigningTime;
    return isAbsent(signTime) ? LARK_OK : parseTimeText(call, signTime, builder.m_tSigningTime);
}

int addSigner(ApiCall& call, PSignedData& builder, const SigningRequest& request) {
    if (request.option & LARK_CMS_NO_SIGNER) {
        return builder.addCert(request.cert) != 0 ? call.failCore(LARK_ERR_MAKE_SIGNED_DATA, builder) : LARK_OK;
    }
    if (const int status = refuseForeignKey(call, request.cert, request.privateKey)) return status;
    if (const int status = askForSignedAttributes(call, builder, request.signTime)) return status;
    int hash = 0;
    if (const int status = chooseHash(call, request.cert, hash)) return status;
    if (builder.addSignerCert(request.cert, request.privateKey, hash) != 0)
        return failSigning(call, LARK_ERR_MAKE_SIGNED_DATA, request.privateKey, builder);
    return request.option & LARK_CMS_WITH_CA_CERTS ? addCaCertificates(call, builder, request.cert) : LARK_OK;
}

int deliverSignedData(ApiCall& call, const SigningRequest& request, LarkBinStr* pSignedData) {
    ByteString message;
    if (const int status = buildSignedData(call, request, message)) return status;
    return call.deliver(std::move(message), pSignedData, "pSignedData");
}

}  // namespace

int buildSignedData(ApiCall& call, const SigningRequest& request, ByteString& signedData) {
    logRequest(call, request);
    if ((request.option & (LARK_CMS_NO_SIGNER | LARK_CMS_ANY_KEY_USAGE)) == 0) {
        if (const int status = checkCertKeyUsage(call, CertPurpose::Signing, request.cert)) return status;
    }
    logMessageHeading(call, " +- SignedData 생성 ");

    PSignedData builder;
    builder.m_ucOption = formOf(call.ctx, request.forEnvelope ? request.option & LARK_CMS_PKCS7 : request.option);
    if ((request.option & LARK_CMS_OTHER_SIGNER_ID) && builder.setSignerIdentifierMethod(kUnknownSignerIdMethod) != 0) {
        return call.failCore(LARK_ERR_MAKE_SIGNED_DATA, builder);
    }
    if (request.reopened.empty()) {
        builder.setTobeSignedData(request.content, Copy::No);
    } else if (builder.setSignedData(request.reopened, request.content) != 0) {
        return call.failCore(LARK_ERR_BAD_SIGNED_DATA, kCannotReopen, builder);
    }

    if (const int status = addSigner(call, builder, request)) return status;
    if (builder.makeSignedData(signedData) != 0) return call.failCore(LARK_ERR_MAKE_SIGNED_DATA, builder);
    logBytes(call.info(), request, "(OUT) SignedData", signedData);
    return LARK_OK;
}

int addCaCertificates(ApiCall& call, PSignedData& builder, ByteView cert) {
    CaList list;
    if (const int status = buildCertPath(call, LARK_CERT_TYPE_ANY, cert, list)) return status;
    return builder.addCaPubs(list.certs) != 0 ? call.failCore(LARK_ERR_MAKE_SIGNED_DATA, builder) : LARK_OK;
}

void logMessageHeading(const ApiCall& call, const char* title, Site site) {
    constexpr char kRule[] = "===================================================";
    for (const char* text : {kRule, title, kRule}) call.exam(site).print("%s", text);
}

}  // namespace Halyard

using namespace Halyard;

namespace {

/// The body of LARK_CMS_MakeSignedData and of LARK_CMS_SignData, whose messages name the export that was called.
int makeSignedDataAs(LarkApiContext* ctx, const char* name, unsigned int Option, const LarkBinStr* SignerCert,
                     const LarkBinStr* SignerPriKey, const LarkBinStr* Content, const char* SignTime,
                     LarkBinStr* pSignedData) {
    return runExport(ctx, name, [&](ApiCall& call) {
        if (isAbsent(SignerCert)) return call.badArgument(msg::kNeedSignerCert);
        if (isAbsent(SignerPriKey)) return call.badArgument(msg::kNeedSignerKey);
        if (!pSignedData) return call.nullPointer("pSignedData");
        return deliverSignedData(call, {Option, view(Content), view(SignerCert), view(SignerPriKey), SignTime},
                                 pSignedData);
    });
}

}  // namespace

int LARK_CMS_MakeSignedData(LarkApiContext* ctx, unsigned int Option, const LarkBinStr* SignerCert,
                            const LarkBinStr* SignerPriKey, const LarkBinStr* Content, const char* SignTime,
                            LarkBinStr* pSignedData) {
    return makeSignedDataAs(ctx, __func__, Option, SignerCert, SignerPriKey, Content, SignTime, pSignedData);
}

int LARK_CMS_SignData(LarkApiContext* ctx, unsigned int Option, const LarkBinStr* SignerCert,
                      const LarkBinStr* SignerPriKey, const LarkBinStr* Content, const char* SignTime,
                      LarkBinStr* pSignedData) {
    return makeSignedDataAs(ctx, __func__, Option, SignerCert, SignerPriKey, Content, SignTime, pSignedData);
}

namespace {

/// The body of LARK_CMS_MakeSignedDataWithAddSigner and of LARK_CMS_AddSigner, whose messages name the export that was
/// called.
int makeSignedDataWithAddSignerAs(LarkApiContext* ctx, const char* name, unsigned int Option,
                                  const LarkBinStr* SignerCert, const LarkBinStr* SignerPriKey,
                                  const LarkBinStr* Content, const char* SignTime, LarkBinStr* pSignedData) {
    return runExport(ctx, name, [&](ApiCall& call) {
        const bool signs = (Option & LARK_CMS_NO_SIGNER) == 0;
        if (isAbsent(SignerCert)) return call.badArgument(msg::kNeedSignerCert);
        if (isAbsent(pSignedData)) return call.badArgument(msg::kNeedSignedData);
        if (signs && isAbsent(SignerPriKey)) return call.badArgument(msg::kNeedSignerKey);
        const ByteView key = signs ? view(SignerPriKey) : ByteView();
        return deliverSignedData(call, {Option, view(Content), view(SignerCert), key, SignTime, view(pSignedData)},
                                 pSignedData);
    });
}

}  // namespace

int LARK_CMS_MakeSignedDataWithAddSigner(LarkApiContext* ctx, unsigned int Option, const LarkBinStr* SignerCert,
                                         const LarkBinStr* SignerPriKey, const LarkBinStr* Content,
                                         const char* SignTime, LarkBinStr* pSignedData) {
    return makeSignedDataWithAddSignerAs(ctx, __func__, Option, SignerCert, SignerPriKey, Content, SignTime,
                                         pSignedData);
}

int LARK_CMS_AddSigner(LarkApiContext* ctx, unsigned int Option, const LarkBinStr* SignerCert,
                       const LarkBinStr* SignerPriKey, const LarkBinStr* Content, const char* SignTime,
                       LarkBinStr* pSignedData) {
    return makeSignedDataWithAddSignerAs(ctx, __func__, Option, SignerCert, SignerPriKey, Content, SignTime,
                                         pSignedData);
}

int LARK_CMS_AddUnsignedAttr(LarkApiContext* ctx, const char* attrType, const LarkBinStr* attrValue,
                             LarkBinStr* pSignedData) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(attrType)) return call.badArgument("Content Type 을 지정해 주세요.");
        if (isAbsent(attrValue)) return call.badArgument("Content 를 지정해 주세요.");
        if (isAbsent(pSignedData)) return call.badArgument(msg::kNeedSignedData);

        PSignedData builder;
        builder.m_ucOption = PSignedData::kWrapped;
        if (builder.setSignedData(view(pSignedData)) != 0)
            return call.failCore(LARK_ERR_BAD_SIGNED_DATA, kCannotReopen, builder);
        ByteString message;
        if (builder.addUnsignedAttribute(attrType, view(attrValue)) != 0 || builder.makeSignedData(message) != 0) {
            return call.failCore(LARK_ERR_MAKE_SIGNED_DATA, builder);
        }
        return call.deliver(std::move(message), pSignedData, "pSignedData", "(OUT) SignedData");
    });
}

int LARK_CMS_MakeTBSData(LarkApiContext* ctx, unsigned int Option, const LarkBinStr* SignerCert,
                         const LarkBinStr* Content, const char* SignTime, LarkBinStr* pTBSData) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(SignerCert)) return call.badArgument(msg::kNeedSignerCert);
        if (!pTBSData) return call.nullPointer("pTBSData");
        // The message kept for LARK_CMS_ComposeSignedData is replaced only once this one's data to be signed is out.
        auto kept = std::make_unique<PSignedData>();
        PSignedData& builder = *kept;
        const ByteView cert = view(SignerCert);
        logRequest(call, {.option = Option, .content = view(Content), .cert = cert, .signTime = SignTime});

        builder.m_ucOption = formOf(*ctx, Option & ~LARK_CMS_DETACHED);
        builder.setTobeSignedData(view(Content));
        if (const int status = askForSignedAttributes(call, builder, SignTime)) return status;
        if (Option & LARK_CMS_WITH_CA_CERTS) {
            if (const int status = addCaCertificates(call, builder, cert)) return status;
        }
        int hash = 0;
        if (const int status = chooseHash(call, cert, hash)) return status;
        ByteString toBeSigned;
        if (builder.getTBSData(cert, toBeSigned, hash) != 0) return call.failCore(LARK_ERR_SPLIT_SIGNING, builder);
        if (const int status = call.deliver(std::move(toBeSigned), pTBSData, "pTBSData", "(OUT) TBSData"))
            return status;
        ctx->pSignedData = std::move(kept);
        return LARK_OK;
    });
}

int LARK_CMS_ComposeSignedData(LarkApiContext* ctx, const LarkBinStr* Signature, LarkBinStr* pSignedData) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(Signature)) return call.badArgument(msg::kNeedSignature);
        if (!pSignedData) return call.badArgument(msg::kNeedSignedData);
        if (!ctx->pSignedData) return call.fail(LARK_ERR_NO_TBS_DATA);
        logData(call.info(), "(IN) Signature", view(Signature));

        ByteString message;
        if (ctx->pSignedData->composeSignedData(view(Signature), message) != 0)
            return call.failCore(LARK_ERR_SPLIT_SIGNING, *ctx->pSignedData);
        return call.deliver(std::move(message), pSignedData, "pSignedData", "(IN) SignedData");
    });
}

int LARK_CMS_SetOption(LarkApiContext* ctx, unsigned int Option) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        ctx->bareTokenMessages = Option == LARK_CMS_OPTION_BARE_TOKEN_MESSAGES;
        call.info().print("(IN) Option = 0x%x", Option);
        const bool idle = Option == LARK_CMS_OPTION_NONE || Option == LARK_CMS_OPTION_RESERVED1 ||
                          Option == LARK_CMS_OPTION_RESERVED2;
        return idle || ctx->bareTokenMessages ? LARK_OK : call.badArgument(msg::kUnsupportedOption);
    });
}
