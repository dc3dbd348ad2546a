/*
 * Checks the OCSP records against the openssl command line in both directions. The fixture has
 * openssl sign a request for three serials; one test rebuilds that request from its decoded parts
 * and compares the octets, the other has openssl answer it and decodes the answer. Both start from
 * the "request" file that the fixture's constructor leaves in the shared openssl object.
 */
#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/ocsp/RBasicOCSPResponse.h"
#include "ASN1Pkix/ocsp/ROCSPRequest.h"
#include "ASN1Pkix/ocsp/ROCSPResponse.h"
#include "ASN1Pkix/ocsp/RSingleResponse.h"
#include "support/Decoding.h"
#include "support/peers/OpenSsl.h"

namespace Halyard::test {
namespace {

class OcspRecordsPeer : public testing::Test {
protected:
    // Googletest builds the fixture anew for each test, so neither sees the other's files. The
    // first serial is valid, the second revoked and the third absent from the index written later,
    // which gives one answer of each status.
    OcspRecordsPeer() {
        openssl.putIdentity("ca", TestPki::ca());
        openssl.putIdentity("signer", TestPki::ocsp());
        openssl.run(
            "ocsp -issuer ca.pem -serial 0x1003 -serial 0x1006 -serial 0x9999 -signer signer.pem -signkey signer.key "
            "-reqout request");
    }

    OpenSsl openssl;
};

TEST_F(OcspRecordsPeer, BuildsTheSameSignedRequest) {
    const ByteString der = openssl.get("request");
    Decoded<RTBSRequest> theirs(derAt(der, {0}));
    Decoded<RSignature> theirSignature(derAt(der, {1}));

    RTBSRequest tbs;
    tbs.setRequestorName(theirs.m_requestorName);
    for (const ByteView entry : theirs.m_requestList) {
        Decoded<ROCSPCertID> certId(derAt(entry, {0}));
        // The serial goes through the setter as a bare magnitude, so a missing sign octet would
        // show in the final comparison.
        certId.setSerialNumber(ByteString(certId.m_serialNumber.getMagnitude()));
        RRequest request;
        request.setReqCert(certId);
        tbs.addRequestList(request);
    }
    RExtensions extensions;
    // Only extension 0 is carried over, so the comparison also requires that openssl sent exactly
    // one.
    extensions.add(theirs.m_requestExtensions[0]);
    tbs.setRequestExtensions(extensions);
    RSignature signature;
    signature.m_signatureAlgorithm = theirSignature.m_signatureAlgorithm;
    // Nothing is signed here: the bits are copied, since a new signature need not equal openssl's.
    signature.m_signature.setBitString(theirSignature.m_signature.getBitString());
    signature.addCert(TestPki::ocsp().certificate);

    ROCSPRequest request;
    EXPECT_EQ(request.setTBSRequest(tbs), 0);
    EXPECT_EQ(request.setSignature(signature), 0);
    EXPECT_EQ(request.toASN1Object(), der);
}

TEST_F(OcspRecordsPeer, ReadsAResponseAndGivesBackWhatWasSigned) {
    // Tab-separated lines of an openssl CA database: status, expiry, revocation time and reason,
    // serial, file name, subject.
    openssl.put("index",
                "V\t491201000000Z\t\t1003\tunknown\t/CN=Bob\n"
                "R\t491201000000Z\t210101000000Z,keyCompromise\t1006\tunknown\t/CN=Mallory\n");
    for (const bool byKey : {false, true}) {
        openssl.run(std::string("ocsp -index index -CA ca.pem -rsigner signer.pem -rkey signer.key -ndays 1 -noverify "
                                "-reqin request -respout response") +
                    (byKey ? " -resp_key_id" : ""));
        Decoded<ROCSPResponse> response(openssl.get("response"));
        EXPECT_EQ(response.m_responseBytes.getResponseType().text(), oid::kOcspBasic);
        const ByteView der = response.m_responseBytes.m_response.getValue();
        Decoded<RBasicOCSPResponse> basic(der);
        EXPECT_EQ(basic.getCerts(0), TestPki::ocsp().certificate);
        // 256 octets is the bare signature; the BIT STRING's unused-bits octet would make it 257.
        EXPECT_EQ(basic.getSignature().size(), 256u);

        RResponseData& data = basic.m_tbsResponseData;
        // The signature covers these octets, so encoding them differently would invalidate it.
        EXPECT_EQ(data.toASN1Object(), derAt(der, {0}));
        EXPECT_EQ(data.m_ucBitMask, RResponseData::kHasResponseExtensions);
        EXPECT_EQ(data.m_responderID.m_ucBitMask, byKey ? RResponderID::kByKey : RResponderID::kByName);

        const Decoded<RSingleResponse> good(data.getResponses(0));
        EXPECT_EQ(good.m_certStatus.m_ucBitMask, RCertStatus::kGood);
        // One day, from -ndays 1 above.
        EXPECT_EQ(good.m_nextUpdate.m_GMTTime - good.m_thisUpdate.m_GMTTime, 86'400);
        const RCertStatus revoked = Decoded<RSingleResponse>(data.getResponses(1)).m_certStatus;
        EXPECT_EQ(revoked.m_ucBitMask, RCertStatus::kRevoked);
        // 2021-01-01 00:00:00 UTC, the 210101000000Z of the index; reason 1 is its keyCompromise.
        EXPECT_EQ(revoked.m_revoked.m_revocationTime.m_GMTTime, 1'609'459'200);
        EXPECT_EQ(revoked.m_revoked.m_revocationReason.getIntValue(), 1);
        EXPECT_EQ(Decoded<RSingleResponse>(data.getResponses(2)).m_certStatus.m_ucBitMask, RCertStatus::kUnknown);
        // An index past the last response gives an empty value and leaves status 1 in the record,
        // so the status has to be read after this call.
        EXPECT_TRUE(data.getResponses(3).empty());
        EXPECT_EQ(data.status(), 1);
    }
}

}  // namespace
}  // namespace Halyard::test
