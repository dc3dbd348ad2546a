#pragma once

#include <vector>

#include "NvProcess/revocation/POCSPReq.h"

namespace Halyard {

class RBasicOCSPResponse;
class RResponseData;

/// One SingleResponse.
struct SingleResInfo {
    static constexpr char kGood[] = "0";
    static constexpr char kUnknown[] = "X";

    OcspCertId certId;
    ByteString bsCertStatus;     ///< kGood, kUnknown, or the text of the revocation time
    int nRevocationReason = -1;  ///< -1 when none is given
    i64 tThisUpdate = 0;
    i64 tNextUpdate = 0;  ///< 0 when none is given
};

/// Reads one OCSP response (RFC 6960, 4.2). The signature must verify with the first certificate that the response
/// carries; checkResponder tells whether that certificate may speak for the issuer of the certificate in question, and
/// whether it is in good standing is the caller's to find out. A critical extension other than the nonce makes the
/// response one that cannot be processed.
class POCSPResProcess : public ProcessBase {
public:
    static constexpr int kMaxResponses = 128;

    POCSPResProcess() : ProcessBase("POCSPResProcess") {}

    /// 0 for a refusal too, of which only m_nResponseStatus is read.
    int parseOcspResponse(ByteView der);
    int parseBasicOCSPResponse(ByteView der);
    /// Status 1 before a response was read.
    const ByteString& getResponderCert();
    /// RFC 6960, 4.2.2.2: 0 when the answer is signed by the CA that issued the certificate in question (the same name
    /// and key, which `byIssuer` then says), or by a certificate that this CA issued with id-kp-OCSPSigning.
    /// 1 before a response was read; 2, 3: a certificate is malformed; 4 to 7: the signer has no such authority.
    int checkResponder(ByteView issuerCert, bool& byIssuer);

    int m_nResponseStatus = 0;  ///< -1 for a number that is no int
    // One of these two is empty.
    ByteString m_bsResponderKeyHash;
    ByteString m_bsResponderName;
    ByteString m_bsNonce;  ///< the extension's value as it stands; empty without one
    std::vector<SingleResInfo> m_stSingleRes;

private:
    int readResponderId(RResponseData& data);
    int checkSignature(RBasicOCSPResponse& response);
    int readResponses(const RResponseData& data);

    ByteString m_bsResponderCert;
};

}  // namespace Halyard
