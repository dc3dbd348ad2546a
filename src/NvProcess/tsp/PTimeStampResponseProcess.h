#pragma once

#include <optional>

#include "ASN1Pkix/tsp/RTSTInfo.h"
#include "NvProcess/cms/PSignedDataProcess.h"

namespace Halyard {

class PCertUtil;

class RPKIStatusInfo;

/// Reads a TimeStampResp and checks the token in it (RFC 3161, 2.4.2). The authority's certificate must be in the token
/// and be meant for time-stamping; whether it deserves trust is left to the caller.
class PTimeStampResponseProcess : public ProcessBase {
public:
    PTimeStampResponseProcess() : ProcessBase("PTimeStampResponseProcess") {}

    /// The authority's key is of an algorithm or size that is not supported: its signature was not checked.
    static constexpr int kUnsupportedKey = PSignedDataProcess::kUnsupportedKey;

    /// 0 also for a refusal: see m_nPKIStatus. 2 for a bad token, or kUnsupportedKey.
    int parseTimeStampResponse(ByteView response, ByteString* token);
    /// kUnsupportedKey, or another code for a bad token.
    int parseTimeStampToken(ByteView token);

    // The fields of a token that passed its check. Status 1 without one.

    /// Status kNotExist without one.
    const ByteString& getTSACert();
    const ByteString& getPolicy();
    /// The OID of the imprint's hash.
    const ByteString& getHashAlg();
    const ByteString& getHashedMsg();
    /// Status 2 for a negative number.
    const ByteString& getSerialNum();
    /// The magnitude. Status kNotExist for a token that has none.
    const ByteString& getNonce();
    /// The INTEGER's content, its sign included, which stands for its value alone (X.690 8.3.2). Status kNotExist
    /// for a token that has none.
    const ByteString& getNonceValue();
    int getGenTime(i64& seconds, int& microseconds);

    int m_nPKIStatus = 0;
    // Of a refusal.
    ByteString m_bsStatusString;
    u32 m_nFailInfo = 0;

private:
    int readRefusal(RPKIStatusInfo& status);
    int checkToken(ByteView token, RTSTInfo& info);
    int checkSignedAttributes();
    int checkAuthority(RTSTInfo& info);
    static bool isForTimeStamping(PCertUtil& cert);
    bool enterField(Site site = {});

    std::optional<PSignedDataProcess> m_signedDataProcess;
    std::optional<RTSTInfo> m_pTSTInfo;
};

}  // namespace Halyard
