/*
 * Tries the input as each record type in one list. For each type, read() decodes it twice,
 * borrowing and copying, passes the copy to the matching inspect(), and aborts if the two
 * encodings differ. No record is carried over from one type to the next.
 */
#include <cstdlib>

#include "ASN1Pkix/cmp/REncryptedValue.h"
#include "ASN1Pkix/cmp/RPKIStatusInfo.h"
#include "ASN1Pkix/cmp/RProofOfPossession.h"
#include "ASN1Pkix/cms/RCertificateChoices.h"
#include "ASN1Pkix/cms/RContentInfo.h"
#include "ASN1Pkix/cms/RESSCertID.h"
#include "ASN1Pkix/cms/REncryptedData.h"
#include "ASN1Pkix/cms/REnvelopedData.h"
#include "ASN1Pkix/cms/RExtendedCertificateOrCertificate.h"
#include "ASN1Pkix/cms/RKEKRecipientInfo.h"
#include "ASN1Pkix/cms/RKeyTransRecipientInfo.h"
#include "ASN1Pkix/cms/RRecipientInfo.h"
#include "ASN1Pkix/cms/RSignedAndEnvelopedData.h"
#include "ASN1Pkix/cms/RSignedData.h"
#include "ASN1Pkix/cms/RSignerInfo.h"
#include "ASN1Pkix/cms/RSigningCertificate.h"
#include "ASN1Pkix/ctl/RCertificateTrustList.h"
#include "ASN1Pkix/ctl/RSignatureToken.h"
#include "ASN1Pkix/ctl/RSignatureValue.h"
#include "ASN1Pkix/ctl/RTrustedCertificate.h"
#include "ASN1Pkix/ocsp/RBasicOCSPResponse.h"
#include "ASN1Pkix/ocsp/ROCSPResponse.h"
#include "ASN1Pkix/ocsp/RSignature.h"
#include "ASN1Pkix/ocsp/RSingleResponse.h"
#include "ASN1Pkix/ocsp/RTBSRequest.h"
#include "ASN1Pkix/pkcs/RCRLBag.h"
#include "ASN1Pkix/pkcs/RCertBag.h"
#include "ASN1Pkix/pkcs/REncryptedPrivateKeyInfo.h"
#include "ASN1Pkix/pkcs/RPBEParameter.h"
#include "ASN1Pkix/pkcs/RPBES2_params.h"
#include "ASN1Pkix/pkcs/RPBKDF2_params.h"
#include "ASN1Pkix/pkcs/RPFX.h"
#include "ASN1Pkix/pkcs/RSafeBag.h"
#include "ASN1Pkix/tsp/RTSTInfo.h"
#include "ASN1Pkix/tsp/RTimeStampResp.h"
#include "ASN1Pkix/vid/RIdentifyData.h"
#include "ASN1Pkix/vid/RVID.h"

using namespace Halyard;

namespace {

// The getters that do more than hand out a member.
void inspect(SETCodeBase&) {}

void inspect(RPKIStatusInfo& status) {
    status.getFailInfo();
    bool converted = false;
    // The bound is <= so that the index one past the end is asked for too: two strings give the
    // calls 0, 1 and 2, and an empty list still gives one call.
    for (int i = 0; i <= status.m_statusString.count(); ++i) status.m_statusString.getUTF8String(i, &converted);
}

void inspect(RCertificateTrustList& list) {
    list.getSequenceNumber();
    for (int i = 0; i <= list.m_subjectUsage.count(); ++i) list.m_subjectUsage.getOid(i);
}

void inspect(RBasicOCSPResponse& response) {
    response.getSignature();
    response.m_tbsResponseData.toASN1Object();
}

void inspect(RIdentifyData& data) {
    data.getRealName();
    data.getUserInfo();
}

/// A copying decode gives the same record as a borrowing one, and outlives its input.
template <class Record>
void read(ByteView der) {
    Record borrowing;
    // Most inputs fit few types, so a failed decode is no error here. Once this one succeeds,
    // though, the copying decode must succeed as well.
    if (borrowing.fromASN1Object(der, Copy::No) != 0) return;
    Record copying;
    if (copying.fromASN1Object(ByteString(der)) != 0) std::abort();
    // An overload of inspect() has to be declared above this template. One placed below would not
    // be found, and the empty overload for the base class would be taken without any warning.
    inspect(copying);
    // The copy is encoded after inspect(), so a getter that changed what the record encodes to
    // would show up as a difference.
    if (copying.toASN1Object() != borrowing.toASN1Object()) std::abort();
}

template <class... Records>
void readAsEach(ByteView der) {
    (read<Records>(der), ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    readAsEach<RContentInfo, RSignedData, RSignerInfo, RCertificateChoices, RExtendedCertificateOrCertificate,
               RSigningCertificate, RESSCertID, REnvelopedData, RRecipientInfo, RKeyTransRecipientInfo, REncryptedData,
               RSignedAndEnvelopedData, RPFX, RSafeBag, RCertBag, RCRLBag, REncryptedPrivateKeyInfo, RPBEParameter,
               RPBES2_params, RPBKDF2_params, RTBSRequest, RSignature, RVID, REncryptedValue, RProofOfPossession,
               RKEKRecipientInfo, ROCSPResponse, RBasicOCSPResponse, RSingleResponse, RTimeStampResp, RTSTInfo,
               RCertificateTrustList, RTrustedCertificate, RSignatureValue, RSignatureToken, RIdentifyData,
               RPKIStatusInfo>({data, size});
    return 0;
}
