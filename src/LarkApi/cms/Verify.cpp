// Verifying signed messages, and asking who signed them.

#include <unordered_map>
#include <utility>

#include "ASN1Pkix/x509/LoggedData.h"
#include "ASN1Pkix/x509/RPCaPubs.h"
#include "LarkApi/TimeText.h"
#include "LarkApi/cms/SignedData.h"
#include "NvProcess/cms/PSignedDataProcess.h"
#include "Util/Format.h"
#include "Util/UDatePlus.h"
#include "lark/cms.h"

using namespace Halyard;

namespace {

// Both getters pass this name to runExport, so a call to LARK_CMS_GetSignerCert1 is reported as
// LARK_CMS_GetSignerCert; __func__ would tell the two apart.
constexpr char kGetterName[] = "LARK_CMS_GetSignerCert";
// The signers' indexes end where the other certificates' begin.
static_assert(PSignedDataProcess::kMaxSigners == LARK_CMS_OTHER_CERTS);

// Gathers what the getters need, because the message is a local of processSignedDataAs and is gone
// by the time they are called. The context receives the records in the last step, so a failure on
// the way leaves it with none, the caller having emptied it before.
int keepSigners(ApiCall& call, PSignedDataProcess& message) {
    auto records = std::make_unique<SignerRecords>();
    // The message's certificates stay where they are while it lives, so that one of them is known by its address.
    std::unordered_map<const ByteString*, size_t> kept;
    for (int i = 0; i < message.getSignerInfoCnt(); ++i) {
        // The reference holds until `signers` grows again in the next round, so nothing may be
        // appended before the last use of `signer` below.
        SignerRecords::Signer& signer = records->signers.emplace_back();
        message.getSigningTime(i, signer.signingTime);
        const ByteString& cert = message.getSignerCert(i);
        // The index offered is the one a new certificate would get; try_emplace keeps the earlier
        // index when the address is known. If the third signer shares the first one's certificate,
        // the offers are 0, 1 and 2, but the signers end up with 0, 1 and 0, and `certs` holds two
        // entries.
        const auto [place, isNew] = kept.try_emplace(&cert, records->certs.size());
        if (isNew) records->certs.push_back(cert);
        signer.cert = place->second;
    }
    const int result = message.getCaPubs(records->otherCerts);
    if (result != 0 && result != PSignedDataProcess::kNoCaPubs) return call.failCore(LARK_ERR_BAD_SIGNED_DATA, message);
    call.ctx.pSignerInfos = std::move(records);
    return LARK_OK;
}

// `index` counts from 0 within the other certificates, the offset being taken off already. A list
// that does not parse and an index past its end give the same status, so a caller can count up
// until LARK_ERR_NO_DATA.
int getOtherCert(ApiCall& call, const SignerRecords& records, int index, LarkBinStr* pCert) {
    RPCaPubs certs;
    if (certs.fromASN1Object(records.otherCerts, Copy::No) != 0 || index >= certs.count())
        return call.fail(LARK_ERR_NO_DATA);
    return call.deliver(certs[index], pCert, "pSignerCert", "(OUT) Cert");
}

// One index covers two lists: below LARK_CMS_OTHER_CERTS it picks a signer, from there on another
// certificate of the message, so LARK_CMS_OTHER_CERTS + 2 is the third of those. For these no
// signing time is written, and szSignTime may be null.
int getSignerCertByIndex(ApiCall& call, int index, LarkBinStr* pSignerCert, char* szSignTime, unsigned* signTimeValue) {
    // Negative values must go first: the later range checks look at the upper end alone, so -1
    // would reach the vector as a huge subscript.
    if (index < 0) return call.badArgument(msg::kNegativeIndex);
    if (!pSignerCert) return call.nullPointer("pSignerCert");
    if (!call.ctx.pSignerInfos) return call.fail(LARK_ERR_NO_SIGNER_CERT);
    const SignerRecords& records = *call.ctx.pSignerInfos;
    if (index & LARK_CMS_OTHER_CERTS) {
        call.info().print("(IN) Get Cert(Index = %d) in CaPubs.", index - LARK_CMS_OTHER_CERTS);
    } else {
        call.info().print("(IN) Index = %d", index);
    }
    if (index >= LARK_CMS_OTHER_CERTS) return getOtherCert(call, records, index - LARK_CMS_OTHER_CERTS, pSignerCert);

    if (!szSignTime) return call.nullPointer("szSignTime");
    const int count = static_cast<int>(records.signers.size());
    if (index >= count) {
        return call.fail(LARK_ERR_INDEX_OUT_OF_RANGE, formatText(msg::kIndexOutOfRangeFormat, "서명자 정보 집합", count,
                                                                 "서명자 정보", index, "서명자 정보"));
    }
    const SignerRecords::Signer& signer = records.signers[index];
    // A signing time of 0 means none and becomes an empty text, not the date that 0 would format
    // to. Otherwise a four-digit year gives 14 digits, 15 bytes with the terminator; no buffer
    // size is passed in, so szSignTime must have that room.
    const std::string time = signer.signingTime != 0 ? localTimeText(signer.signingTime, "%Y%m%d%H%M%S") : "";
    fillText(szSignTime, time.size() + 1, time);
    call.info().print("(OUT) SignTime = %s", szSignTime);
    if (signTimeValue) {
        *signTimeValue = clampedTime(signer.signingTime);
        call.info().print("(OUT) SignTime = %d", static_cast<int>(*signTimeValue));
    }
    return call.deliver(records.certs[signer.cert], pSignerCert, "pSignerCert", "(OUT) SignerCert");
}

}  // namespace

namespace {

/// The body of LARK_CMS_ProcessSignedData and of LARK_CMS_VerifyData, whose messages name the export that was called.
int processSignedDataAs(LarkApiContext* ctx, const char* name, unsigned int Option, const LarkBinStr* SignedData,
                        LarkBinStr* pData, int* pSignerCertCnt) {
    // The argument checks come before the context is touched, so a call refused by them leaves the
    // last message's signers in place. From the reset on, the context has signers again only if
    // keepSigners succeeds.
    return runExport(ctx, name, [&](ApiCall& call) {
        if (isAbsent(SignedData)) return call.badArgument(msg::kNeedSignedData);
        if (!pData) return call.nullPointer("pData");
        if (!pSignerCertCnt) return call.nullPointer("pSignerCertCnt");
        call.info().print("(IN) Option = %x", Option);
        logData(call.info(), "(IN) SignedData", view(SignedData));
        logMessageHeading(call, " +- SignedData 검증 ");
        // The signers of a message that is refused are nobody's: not even the last message's stay.
        call.ctx.pSignerInfos.reset();

        PSignedDataProcess message;
        // This bit turns pData round: for a detached message it is the input holding the original
        // content, otherwise the output for the content found inside.
        const bool detached = (Option & LARK_CMS_DETACHED) != 0;
        if (detached) {
            if (isAbsent(pData)) return call.badArgument("원본 메시지를 지정해 주세요.");
            logData(call.info(), "(IN) Content", view(pData));
            // parseSignedData also checks the signatures, as its kBadSignature result shows, so
            // the content has to be set before it runs.
            message.setDetachedContent(view(pData));
        }
        const int result = message.parseSignedData(view(SignedData), Copy::No);
        // Among the refusals here, this one alone sets the count; after the others *pSignerCertCnt
        // keeps the caller's value.
        if (result == PSignedDataProcess::kNoSigner) *pSignerCertCnt = 0;
        if (result == PSignedDataProcess::kNoSigner || result == PSignedDataProcess::kNoSignerCert)
            return call.fail(LARK_ERR_NO_SIGNER_CERT);
        if (result == PSignedDataProcess::kUnsupportedKey)
            return call.failCore(LARK_ERR_UNSUPPORTED_KEY_ALGORITHM, message);
        // A bad signature passes on purpose: count, signers and embedded content are still handed
        // over, and the last line then returns LARK_ERR_BAD_SIGNATURE. Filled outputs are
        // therefore no proof of a good signature; the status is.
        if (result != 0 && result != PSignedDataProcess::kBadSignature)
            return call.failCore(LARK_ERR_BAD_SIGNED_DATA, message);

        *pSignerCertCnt = message.getSignerInfoCnt();
        call.info().print("SignerCnt = %d", *pSignerCertCnt);
        if (const int status = keepSigners(call, message)) return status;
        if (!detached) call.deliver(message.content(), pData, "pData", "(OUT) Content");
        return result == 0 ? LARK_OK : call.fail(LARK_ERR_BAD_SIGNATURE);
    });
}

}  // namespace

int LARK_CMS_ProcessSignedData(LarkApiContext* ctx, unsigned int Option, const LarkBinStr* SignedData,
                               LarkBinStr* pData, int* pSignerCertCnt) {
    // __func__ has to be read here, since inside processSignedDataAs it would name that function
    // instead of the export.
    return processSignedDataAs(ctx, __func__, Option, SignedData, pData, pSignerCertCnt);
}

int LARK_CMS_VerifyData(LarkApiContext* ctx, unsigned int Option, const LarkBinStr* SignedData, LarkBinStr* pData,
                        int* pSignerCertCnt) {
    return processSignedDataAs(ctx, __func__, Option, SignedData, pData, pSignerCertCnt);
}

int LARK_CMS_GetSignerCert(LarkApiContext* ctx, int nIndex, LarkBinStr* pSignerCert, char* szSignTime) {
    return runExport(ctx, kGetterName, [&](ApiCall& call) {
        return getSignerCertByIndex(call, nIndex, pSignerCert, szSignTime, nullptr);
    });
}

int LARK_CMS_GetSignerCert1(LarkApiContext* ctx, int nIndex, LarkBinStr* pSignerCert, unsigned int* signTimeValue) {
    // getSignerCertByIndex refuses a null szSignTime for a signer, so the text goes to a scratch
    // buffer and the caller gets the number.
    char unused[LARK_CMS_SIGN_TIME_SIZE];
    return runExport(ctx, kGetterName, [&](ApiCall& call) {
        return getSignerCertByIndex(call, nIndex, pSignerCert, unused, signTimeValue);
    });
}
