/*
 * Sends a time stamp request built by our record to openssl's authority and decodes the reply. One
 * test follows a granted token from the response through the signed data to the token info, the
 * other reads a refusal. They differ only in the policy they ask for, and replyTo does the rest in
 * an OpenSsl object of its own.
 */
#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/cms/RSignedData.h"
#include "ASN1Pkix/tsp/RTSTInfo.h"
#include "ASN1Pkix/tsp/RTimeStampReq.h"
#include "ASN1Pkix/tsp/RTimeStampResp.h"
#include "support/Decoding.h"
#include "support/peers/OpenSsl.h"

namespace Halyard::test {
namespace {

// 32 octets, the length the authority expects for SHA-256; the value itself is arbitrary.
const ByteString kDigest = ByteString(std::string(32, 'd'));

/// What OpenSSL's authority answers to a request of ours.
ByteString replyTo(const char* policyOid) {
    ASN1ObjectIdentifier policy;
    policy.setOID(policyOid);
    RTimeStampReq request;
    request.setVersion(1);
    request.m_messageImprint.m_hashAlgorithm.setAlgorithm(oid::kSha256);
    request.m_messageImprint.setHashedMessage(kDigest);
    request.setReqPolicy(policy);
    // The top bit is set, so as an INTEGER this nonce needs a leading zero octet, which the
    // granted token shows as `00 f0 0d`.
    request.setNonce(hex("f00d"));
    request.setCertReq(true);

    OpenSsl openssl;
    openssl.putIdentity("tsa", TestPki::tsa());
    openssl.put("request", request.toASN1Object());
    // openssl reads this as hexadecimal and issues the next number, 9a.
    openssl.put("serial", "99\n");
    // 1.2.3 is the only policy accepted, which is what makes a request for 1.2.4 fail. Accuracy,
    // ordering and the authority's name are switched on to fill the optional fields of the token.
    openssl.put("tsa.cnf",
                "[tsa]\ndefault_tsa = a\n[a]\nserial = serial\nsigner_digest = sha256\ndefault_policy = 1.2.3\n"
                "digests = sha256\naccuracy = secs:1, microsecs:300\nordering = yes\ntsa_name = yes\n");
    return openssl.bytes("ts -reply -config tsa.cnf -queryfile request -signer tsa.pem -inkey tsa.key");
}

TEST(TspRecordsPeer, ReadsTheTokenGrantedToOurRequest) {
    const ByteString der = replyTo("1 2 3");
    Decoded<RTimeStampResp> response(der);
    EXPECT_EQ(response.m_status.m_status.getIntValue(), RPKIStatusInfo::kGranted);
    EXPECT_EQ(response.m_timeStampToken.toASN1Object(), derAt(der, {1}));
    const Decoded<RSignedData> token(response.m_timeStampToken.getContent());
    // The certificate is included because the request asked for it.
    EXPECT_EQ(token.m_certificates[0], TestPki::tsa().certificate);

    Decoded<RTSTInfo> info(token.m_encapContentInfo.getContent());
    // Four bits for accuracy, ordering, nonce and authority name; extensions are absent.
    EXPECT_EQ(info.m_ucBitMask, 0x0Fu);
    EXPECT_EQ(info.getPolicy().text(), "1 2 3");
    EXPECT_EQ(info.m_messageImprint.getAlgorithmIdentifier().text(), oid::kSha256);
    EXPECT_EQ(info.m_messageImprint.getHashedMessage(), kDigest);
    EXPECT_EQ(info.m_nonce.getValue(), hex("00f00d"));
    EXPECT_EQ(info.m_accuracy.m_ucBitMask, RAccuracy::kHasSeconds | RAccuracy::kHasMicros);
    EXPECT_EQ(info.m_accuracy.m_micros.getIntValue(), 300);
    EXPECT_EQ(info.m_tsa.m_ucBitMask, RGeneralName::kDirectoryName);
    ByteString serial;
    EXPECT_EQ(info.getSerialNumber(serial), 0);
    // As an INTEGER 9a takes a leading zero, which getSerialNumber leaves off.
    EXPECT_EQ(serial, hex("9a"));
}

TEST(TspRecordsPeer, ReadsARejection) {
    // Failure bits are counted from the most significant one, and unacceptedPolicy is bit 15, so
    // the mask is 0x00010000.
    constexpr u32 kUnacceptedPolicy = 0x80000000 >> 15;
    Decoded<RTimeStampResp> response(replyTo("1 2 4"));
    // A refusal carries no token, so no optional field is marked.
    EXPECT_EQ(response.m_ucBitMask, 0u);
    EXPECT_EQ(response.m_status.m_status.getIntValue(), RPKIStatusInfo::kRejection);
    EXPECT_EQ(response.m_status.getFailInfo(), kUnacceptedPolicy);
    EXPECT_THAT(response.m_status.m_statusString.getUTF8String(0).c_str(), testing::HasSubstr("policy"));
}

}  // namespace
}  // namespace Halyard::test
