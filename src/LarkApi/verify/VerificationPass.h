#pragma once

#include "LarkApi/verify/PathBuilder.h"
#include "LarkApi/verify/Verification.h"
#include "NvProcess/path/PRFC3280_PathValidation.h"

namespace Halyard {

struct VerifyState;

/// One attempt to verify one certificate: its path, the trust in the root, validation and revocation.
class VerificationPass {
public:
    /// From run, with nothing stored: cached CA certificates failed in a way that fresh ones might not.
    static constexpr int kRefetch = 100;

    VerificationPass(const ApiCall& call, const VerifyRequest& request);

    /// A pass that bypasses the caches never gives kRefetch.
    int run(Caches caches);

    /// The certificate that was verified: for kCertTypeCrlIssuer, the one found for the name.
    ByteString m_target;

private:
    int compose();
    int establishTrust();
    int validate();
    void addPolicies();
    int failValidation(int reason);

    // RevocationWalk.cpp
    int checkRevocation();
    int checkAuthority(int index);
    int askResponder(int index);
    int vouchForAnswer(int verdict, ByteView responder);
    bool mustCheckOwnCrl() const;
    int consultCrl(int index);
    int failRevocation(int status, const char* subject);

    int refetch(const char* finding, const char* action = kVerifyAgain) const;
    bool isResponder() const { return m_request.certType == LARK_CERT_TYPE_OCSP_RESPONDER; }
    bool isCrlIssuer() const { return m_request.certType == kCertTypeCrlIssuer; }

    static constexpr char kVerifyAgain[] = "상위 인증서를 디렉토리 서버로부터 획득하여 다시 인증서를 검증합니다.....";

    ApiCall m_call;
    const VerifyRequest& m_request;
    VerifyState& m_state;
    CaList m_caList;
    PRFC3280_PathValidation m_validator;
};

}  // namespace Halyard
