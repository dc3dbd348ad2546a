#pragma once

#include <optional>

#include "ASN1Pkix/ctl/RSignatureValue.h"
#include "NvProcess/ProcessBase.h"

namespace Halyard {

/// Checks the signed list of a token driver's files, and hands out its entries.
class PSignatureValueProcess : public ProcessBase {
public:
    struct Token {
        ByteString driverName;
        int hashAlg = 0;
        ByteString hashValue;
    };

    PSignatureValueProcess() : ProcessBase("PSignatureValueProcess") {}

    /// 0 when the list names this certificate as its signer and bears its signature. After a failure there are no
    /// entries.
    int processSignatureValue(ByteView signatureValue, ByteView signerCert);
    int getSignatureTokenCount();
    int getSignatureToken(int index, Token& token);

private:
    int check(RSignatureValue& list, ByteView signatureValue, ByteView signerCert);
    int failUnprocessed(Site site = {});

    std::optional<RSignatureValue> m_pSignatureValue;
};

}  // namespace Halyard
