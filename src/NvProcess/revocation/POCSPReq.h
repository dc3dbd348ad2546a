#pragma once

#include <optional>

#include "ASN1Pkix/ocsp/RAcceptableResponses.h"
#include "ASN1Pkix/ocsp/RTBSRequest.h"
#include "NvProcess/ProcessBase.h"

namespace Halyard {

/// What a CertID says of a certificate (RFC 6960, 4.1.1).
struct OcspCertId {
    bool operator==(const OcspCertId&) const = default;

    ByteString issuerNameHash;
    ByteString issuerKeyHash;
    ByteString serialNumber;  ///< the content octets, with their sign
};

/// Builds one OCSP request: add the targets and the options in any order, then make it once, signed or not.
/// A null `szHashAlgOID` is SHA-1.
class POCSPReq : public ProcessBase {
public:
    enum class Part : bool { Whole, TbsOnly };

    POCSPReq() : ProcessBase("POCSPReq") {}

    /// Names the requestor, as a signed request must.
    int setRequestorCert(ByteView cert);

    /// With MD5, SHA-1, SHA-256 or SHA-512.
    int addTargetCertByCert(ByteView issuerCert, ByteView targetCert, const char* szHashAlgOID);
    /// With SHA-1, trusting the target's authority key identifier to be the hash of its issuer's key.
    int addTargetCertByCert(ByteView targetCert);
    /// With the hashes above or SHA-384.
    int addTargetCertBySN(const OcspCertId& target, const char* szHashAlgOID);
    const OcspCertId& lastTarget() const { return m_lastTarget; }

    /// The octets are the extension's value as they stand, without an OCTET STRING around them.
    void setNonce(ByteView nonce);
    int addAcceptableResponseType(ByteView oid);

    int makeOcspReq(ByteString& out, Part part = Part::Whole);
    /// `caCerts` is a SEQUENCE OF Certificate, or empty. A hash of 0 is the default for the key.
    int makeSigOcspReq(ByteView privateKeyInfo, ByteView signerCert, ByteView caCerts, ByteString& out, int nHashAlg);

private:
    RTBSRequest& tbs() { return m_pTBSReq ? *m_pTBSReq : m_pTBSReq.emplace(RTBSRequest()); }
    void addExtension(ByteView oid, ByteView value);
    int refuseHash(int step, const char* szHashAlgOID, Site site = {});

    std::optional<RTBSRequest> m_pTBSReq;
    RExtensions m_pExtensions;
    RAcceptableResponses m_pAcceptableRes;
    OcspCertId m_lastTarget;
};

}  // namespace Halyard
