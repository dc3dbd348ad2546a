/*
 * Makes and opens CMS EncryptedData for the exported API. Making takes its key material from the
 * session of the call, through takeSession, while opening is given the key as an argument and
 * passes the reader to keepAsSession once parsing has succeeded.
 */
#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/Messages.h"
#include "LarkApi/cms/Envelope.h"
#include "NvProcess/cms/PEncryptedData.h"
#include "NvProcess/cms/PEncryptedDataProcess.h"
#include "lark/envelope.h"

using namespace Halyard;

int LARK_CMS_MakeEncryptedData(LarkApiContext* ctx, unsigned int Option, const LarkBinStr* Content,
                               LarkBinStr* pEncryptedData) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(Content)) return call.badArgument(msg::kNeedDataToEncrypt);
        if (!pEncryptedData) return call.nullPointer("pEncryptedData");
        PEncryptedData builder;
        if (const int status = takeSession(call, builder)) return status;
        // Any value of Option other than 0 asks for the wrapped form.
        builder.m_wrapped = Option != 0;
        builder.m_bsContent = view(Content);
        call.info().print("(IN) Option = %x", Option);
        // The content is still plain here, so only its length is logged.
        call.info().length("(IN) Content", builder.m_bsContent.size());

        ByteString message;
        if (builder.makeEncryptedData(message) != 0) return call.failCore(LARK_ERR_MAKE_ENCRYPTED_DATA, builder);
        return call.deliverPublic(std::move(message), pEncryptedData, "encryptedData", "(OUT) EncryptedData");
    });
}

int LARK_CMS_ProcessEncryptedData(LarkApiContext* ctx, const LarkBinStr* pKey, const LarkBinStr* EncryptedData,
                                  LarkBinStr* pData) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(pKey)) return call.badArgument(msg::kNeedSymmetricKey);
        if (isAbsent(EncryptedData)) return call.badArgument(msg::kNeedDataToDecrypt);
        if (!pData) return call.nullPointer("pData");
        logData(call.info(), "(IN) EncryptedData", view(EncryptedData));

        PEncryptedDataProcess reader;
        reader.m_bsKey = view(pKey);
        if (reader.parseEncryptedData(view(EncryptedData)) != 0)
            return call.failCore(LARK_ERR_BAD_ENCRYPTED_DATA, reader);
        // Reached only after a successful parse, so a wrong key or damaged data leaves both the
        // session and pData as they were.
        keepAsSession(call, reader);
        // The length has to be logged before the next line moves the content away.
        call.info().length("(OUT) Content", reader.m_bsContent.size());
        return call.deliver(std::move(reader.m_bsContent), pData, "data");
    });
}
