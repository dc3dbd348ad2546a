#include <cstring>

#include "ASN1Pkix/cms/RRecipientIdentifier.h"
#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/Messages.h"
#include "LarkApi/cms/Envelope.h"
#include "LarkApi/cms/RecipientList.h"
#include "LarkApi/crypt/Generation.h"
#include "Util/Format.h"
#include "Util/Log.h"
#include "lark/envelope.h"

using namespace Halyard;

namespace {

constexpr char kNeedEnvelope[] = "암호 메시지를 지정해 주세요.";

struct EnvelopeArguments {
    unsigned option;
    const LarkBinStr* recipients;
    bool isList;
    const LarkBinStr* content;
    int apiCipher;
};

int makeEnvelopedData(ApiCall& call, const EnvelopeArguments& in, LarkBinStr* pEnvelopedData) {
    if (isAbsent(in.recipients)) return call.badArgument(msg::kNeedRecipientCert);
    if (!pEnvelopedData) return call.nullPointer("pEnvelopedData");
    const EnvelopeRequest request{in.option, in.apiCipher,     view(in.recipients),
                                  in.isList, view(in.content), oid::kData};
    ByteString message;
    if (const int status = buildEnvelopedData(call, request, message)) return status;
    return call.deliver(std::move(message), pEnvelopedData, "pEnvelopedData");
}

/// Writes both texts or neither.
int deliverIssuerAndSerial(ApiCall& call, const PEnvelopedDataProcess::Recipient& recipient, int size, char* issuerOut,
                           char* serialOut) {
    const ByteString serial = toHex(recipient.serial);
    if (const int status = call.deliverText(recipient.issuer, size, issuerOut, "pszIssuerName")) return status;
    if (const int status = call.deliverText(serial, size, serialOut, "pszSerialNum")) {
        std::memset(issuerOut, 0, recipient.issuer.size());
        return status;
    }
    call.info().print("(OUT) Issuer = %s, SerialNum = %s", foreignText(recipient.issuer.text()).c_str(),
                      serial.c_str());
    return LARK_OK;
}

int deliverKeyIdentifier(ApiCall& call, ByteView identifier, int size, char* out) {
    if (const int status = call.deliverText(toHex(identifier), size, out, "pszSubjectKeyID")) return status;
    call.info().print("(OUT) SKI = %s", out);
    return LARK_OK;
}

}  // namespace

namespace {

/// The body of LARK_CMS_MakeEnvelopedData and of LARK_CMS_EncryptData, whose messages name the export that was called.
int makeEnvelopedDataAs(LarkApiContext* ctx, const char* name, unsigned int Option, const LarkBinStr* RecCert,
                        const LarkBinStr* Content, int SymAlg, LarkBinStr* pEnvelopedData) {
    const EnvelopeArguments in{Option, RecCert, false, Content, SymAlg};
    return runExport(ctx, name, [&](ApiCall& call) { return makeEnvelopedData(call, in, pEnvelopedData); });
}

}  // namespace

int LARK_CMS_MakeEnvelopedData(LarkApiContext* ctx, unsigned int Option, const LarkBinStr* RecCert,
                               const LarkBinStr* Content, int SymAlg, LarkBinStr* pEnvelopedData) {
    return makeEnvelopedDataAs(ctx, __func__, Option, RecCert, Content, SymAlg, pEnvelopedData);
}

int LARK_CMS_EncryptData(LarkApiContext* ctx, unsigned int Option, const LarkBinStr* RecCert, const LarkBinStr* Content,
                         int SymAlg, LarkBinStr* pEnvelopedData) {
    return makeEnvelopedDataAs(ctx, __func__, Option, RecCert, Content, SymAlg, pEnvelopedData);
}

namespace {

/// The body of LARK_CMS_MakeEnvelopedDataWithMultiRecipients and of LARK_CMS_EncryptDataWithMultiReps, whose messages
/// name the export that was called.
int makeEnvelopedDataWithMultiRecipientsAs(LarkApiContext* ctx, const char* name, unsigned int Option,
                                           const LarkBinStr* RecCert, const LarkBinStr* Content, int SymAlg,
                                           LarkBinStr* pEnvelopedData) {
    const EnvelopeArguments in{Option, RecCert, true, Content, SymAlg};
    return runExport(ctx, name, [&](ApiCall& call) { return makeEnvelopedData(call, in, pEnvelopedData); });
}

}  // namespace

int LARK_CMS_MakeEnvelopedDataWithMultiRecipients(LarkApiContext* ctx, unsigned int Option, const LarkBinStr* RecCert,
                                                  const LarkBinStr* Content, int SymAlg, LarkBinStr* pEnvelopedData) {
    return makeEnvelopedDataWithMultiRecipientsAs(ctx, __func__, Option, RecCert, Content, SymAlg, pEnvelopedData);
}

int LARK_CMS_EncryptDataWithMultiReps(LarkApiContext* ctx, unsigned int Option, const LarkBinStr* RecCert,
                                      const LarkBinStr* Content, int SymAlg, LarkBinStr* pEnvelopedData) {
    return makeEnvelopedDataWithMultiRecipientsAs(ctx, __func__, Option, RecCert, Content, SymAlg, pEnvelopedData);
}

namespace {

/// The body of LARK_CMS_ProcessEnvelopedData and of LARK_CMS_DecryptData, whose messages name the export that was
/// called.
int processEnvelopedDataAs(LarkApiContext* ctx, const char* name, const LarkBinStr* MyCert, const LarkBinStr* MyPriKey,
                           const LarkBinStr* EnvData, LarkBinStr* pData) {
    return runExport(ctx, name, [&](ApiCall& call) -> int {
        if (isAbsent(MyCert)) return call.badArgument(msg::kNeedCert);
        if (isAbsent(MyPriKey)) return call.badArgument(msg::kNeedPrivateKey);
        if (isAbsent(EnvData)) return call.badArgument(kNeedEnvelope);
        if (!pData) return call.nullPointer("pData");
        logData(call.info(), "(IN) MyCert", view(MyCert));
        logData(call.info(), "(IN) EnvData", view(EnvData));

        PEnvelopedDataProcess reader;
        if (reader.setRecipientIdentifier(view(MyCert), view(MyPriKey)) != 0)
            return call.failCore(LARK_ERR_BAD_CERT, reader);
        if (const int status = parseEnvelopedData(call, reader, view(EnvData))) return status;
        ByteString content;
        if (reader.getContent(content) != 0) {
            return generatorFails() ? call.fail(LARK_ERR_RANDOM) : call.failCore(LARK_ERR_DECRYPT, reader);
        }
        keepAsSession(call, reader);
        call.info().length("(OUT) Content", content.size());
        return call.deliver(std::move(content), pData, "pData");
    });
}

}  // namespace

int LARK_CMS_ProcessEnvelopedData(LarkApiContext* ctx, const LarkBinStr* MyCert, const LarkBinStr* MyPriKey,
                                  const LarkBinStr* EnvData, LarkBinStr* pData) {
    return processEnvelopedDataAs(ctx, __func__, MyCert, MyPriKey, EnvData, pData);
}

int LARK_CMS_DecryptData(LarkApiContext* ctx, const LarkBinStr* MyCert, const LarkBinStr* MyPriKey,
                         const LarkBinStr* EnvData, LarkBinStr* pData) {
    return processEnvelopedDataAs(ctx, __func__, MyCert, MyPriKey, EnvData, pData);
}

int LARK_CMS_GetEnvDataRecipCnt(LarkApiContext* ctx, const LarkBinStr* EnvData, unsigned int* pCnt) {
    return runExport(ctx, __func__, [&](ApiCall& call) -> int {
        if (isAbsent(EnvData)) return call.badArgument(kNeedEnvelope);
        if (!pCnt) return call.nullPointer("pCnt");
        logData(call.info(), "(IN) EnvData", view(EnvData));

        PEnvelopedDataProcess reader;
        int count = 0;
        const int result = reader.getRecipientCnt(view(EnvData), count);
        *pCnt = static_cast<unsigned>(count);
        if (result != 0) return call.failCore(LARK_ERR_BAD_ENVELOPED_DATA, reader);
        call.info().print("(OUT) Recipient Count = %d", count);

        auto list = std::make_unique<RecipientList>();
        for (int i = 0; i < count; ++i) {
            if (reader.getRecipient(i, list->recipients.emplace_back()) != 0)
                return call.failCore(LARK_ERR_BAD_ENVELOPED_DATA, reader);
        }
        ctx->pRecipInfos = std::move(list);
        return LARK_OK;
    });
}

int LARK_CMS_GetEnvDataRecipInfo(LarkApiContext* ctx, int Index, int Size, char* pszIssuerName, char* pszSerialNum,
                                 char* pszSubjectKeyID) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (!ctx->pRecipInfos) return call.fail(LARK_ERR_NO_RECIPIENT_INFOS);
        if (!pszIssuerName) return call.nullPointer("pszIssuerName");
        if (!pszSerialNum) return call.nullPointer("pszSerialNum");
        if (!pszSubjectKeyID) return call.nullPointer("pszSubjectKeyID");
        call.info().print("(IN) Index = %d", Index);

        const auto& recipients = ctx->pRecipInfos->recipients;
        const int count = static_cast<int>(recipients.size());
        if (Index < 0 || Index >= count) {
            constexpr char kItem[] = "수신자 정보";
            return call.fail(LARK_ERR_INDEX_OUT_OF_RANGE,
                             formatText(msg::kIndexOutOfRangeFormat, "수신자 정보 집합", count, kItem, Index, kItem));
        }
        for (char* buffer : {pszIssuerName, pszSerialNum, pszSubjectKeyID}) {
            if (Size > 0) std::memset(buffer, 0, static_cast<size_t>(Size));
        }
        const auto& recipient = recipients[static_cast<size_t>(Index)];
        return recipient.kind == RRecipientIdentifier::kIssuerAndSerialNumber
                   ? deliverIssuerAndSerial(call, recipient, Size, pszIssuerName, pszSerialNum)
                   : deliverKeyIdentifier(call, recipient.keyIdentifier, Size, pszSubjectKeyID);
    });
}
