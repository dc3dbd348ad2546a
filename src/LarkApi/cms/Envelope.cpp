#include "LarkApi/cms/Envelope.h"

#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/CertChecks.h"
#include "LarkApi/crypt/ApiCipher.h"
#include "LarkApi/crypt/Generation.h"
#include "LarkApi/crypt/Options.h"
#include "LarkApi/crypt/Session.h"
#include "NvProcess/PPlainText.h"
#include "NvProcess/cms/PEnvelopedData.h"
#include "NvProcess/cms/PEnvelopedDataProcess.h"
#include "Util/Format.h"
#include "lark/envelope.h"

namespace Halyard {
namespace {

constexpr char kBadCertInSetFormat[] = "인증서 집합에서 %d번째 인증서는 잘못된 인증서 입니다. (%s%s)";

int checkRecipientUsage(ApiCall call, unsigned option, ByteView cert) {
    return option & LARK_CMS_ANY_KEY_USAGE ? LARK_OK : checkCertKeyUsage(call, CertPurpose::Encryption, cert);
}

int addRecipient(ApiCall& call, PEnvelopedData& builder, unsigned option, ByteView cert) {
    if (const int status = checkRecipientUsage(call, option, cert)) return status;
    if (const int status = chooseKeyTransport(call, cert, builder.m_keyTransport)) return status;
    if (builder.addRecipient(cert) == 0) return LARK_OK;
    if (generatorFails()) return call.fail(LARK_ERR_RANDOM);
    return call.failCore(LARK_ERR_BAD_CERT, msg::kBadRecipientCert, builder);
}

int addRecipients(ApiCall& call, PEnvelopedData& builder, unsigned option, ByteView set) {
    PPlainText certs;
    if (certs.fromASN1Object(set) != 0) return call.failCore(LARK_ERR_BAD_RECIPIENT_SET, certs);
    for (int i = 0; i < certs.getCount(); ++i) {
        const auto refuse = [&](const char* lead, const ByteString& reason) {
            return call.fail(LARK_ERR_BAD_CERT_IN_SET, formatText(kBadCertInSetFormat, i, lead, reason.c_str()));
        };
        const ByteString& cert = certs.get(i);
        if (checkRecipientUsage(call.as(nullptr), option, cert) != LARK_OK) return refuse("", call.ctx.pszLastMsg);
        if (const int status = chooseKeyTransport(call, cert, builder.m_keyTransport)) return status;
        if (builder.addRecipient(cert) != 0) {
            return generatorFails() ? call.fail(LARK_ERR_RANDOM) : refuse(msg::kCoreCauseTag, builder.errorText());
        }
    }
    return LARK_OK;
}

}  // namespace

int takeSession(ApiCall& call, ContentCipher& cipher) {
    const LarkApiContext& ctx = call.ctx;
    if (!hasSession(ctx)) return call.fail(LARK_ERR_NO_SESSION_KEY);
    cipher = {ctx.nSessionAlg, ctx.nSessionMode, ctx.pSessionKey, ctx.pSessionIv};
    return LARK_OK;
}

void keepAsSession(ApiCall& call, const ContentCipher& cipher) {
    setSessionKey(call, cipher.m_nSymmetricAlg, cipher.m_nEncryptionMode, cipher.m_bsKey, cipher.m_bsIV);
}

int chooseKeyTransport(ApiCall& call, ByteView cert, EncryptionScheme& scheme) {
    scheme.oaep = usesOaep(call.ctx);
    return scheme.oaep ? chooseHash(call, cert, scheme.hash) : LARK_OK;
}

int buildEnvelopedData(ApiCall& call, const EnvelopeRequest& request, ByteString& message) {
    call.info().print("(IN) Option = %x, SymAlg = %d", request.option, request.apiCipher);
    logData(call.info(), "(IN) RecCert", request.recipients);
    call.info().length("(IN) Content", request.content.size());
    int cipher = 0;
    if (const int status = checkSymmetricKeyIV(call, static_cast<unsigned>(request.apiCipher), cipher)) return status;

    PEnvelopedData builder;
    if (request.option & LARK_CMS_SESSION_KEY) {
        if (const int status = takeSession(call, builder)) return status;
    }
    builder.m_nSymmetricAlg = cipher;
    builder.m_nEncryptionMode = mode::kCbc;
    builder.m_wrapped = (request.option & LARK_CMS_CONTENT_INFO) != 0;
    builder.m_bsContentType = request.contentType;
    builder.m_bsContent = request.content;
    builder.choiceRecipientIdentifier(RRecipientIdentifier::kIssuerAndSerialNumber);

    const auto add = request.isList ? addRecipients : addRecipient;
    if (const int status = add(call, builder, request.option, request.recipients)) return status;
    if (builder.makeEnvelopedData(message) != 0) {
        return generatorFails() ? call.fail(LARK_ERR_RANDOM) : call.failCore(LARK_ERR_MAKE_ENVELOPED_DATA, builder);
    }
    call.info().dumpPublic("(OUT) EnvData", message);
    keepAsSession(call, builder);
    return LARK_OK;
}

int parseEnvelopedData(ApiCall& call, PEnvelopedDataProcess& reader, ByteView message) {
    const int result = reader.parseEnvelopedData(message);
    if (result == PEnvelopedDataProcess::kNotARecipient) return call.fail(LARK_ERR_NOT_A_RECIPIENT);
    return result == 0 ? LARK_OK : call.failCore(LARK_ERR_BAD_ENVELOPED_DATA, reader);
}

}  // namespace Halyard
