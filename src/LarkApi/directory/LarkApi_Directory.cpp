/*
 * Two exports that fetch published data for a caller: an object at a given URL, and the revocation
 * list that a certificate points to. Both check their arguments first, do the work inside
 * runExport() and hand the result over with deliver(), so nothing is delivered after a failure.
 * For LDAP a table turns the caller's data type into an attribute and, for user certificates, a
 * key usage to select by.
 */
#include <algorithm>

#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/CertChecks.h"
#include "LarkApi/directory/CrlRetrieval.h"
#include "LarkApi/directory/HttpDirectory.h"
#include "LarkApi/directory/LdapDirectory.h"
#include "NvProcess/cert/PCertUtil.h"
#include "lark/directory.h"

using namespace Halyard;

namespace {

struct DataKind {
    int type;
    const char* attribute;
    // Two types share the user certificate attribute; this tells their values apart. Any means
    // that the first value is taken unchecked.
    CertPurpose purpose = CertPurpose::Any;
};

constexpr DataKind kDataKinds[] = {
    {LARK_DATA_CA_CERT, ldap_attribute::kCaCertificate},
    {LARK_DATA_SIGNING_CERT, ldap_attribute::kUserCertificate, CertPurpose::Signing},
    {LARK_DATA_KEY_MANAGEMENT_CERT, ldap_attribute::kUserCertificate, CertPurpose::Encryption},
    {LARK_DATA_ARL, ldap_attribute::kArl},
    {LARK_DATA_CRL, ldap_attribute::kCrl},
    {LARK_DATA_DELTA_CRL, ldap_attribute::kDeltaCrl},
    {LARK_DATA_TRUST_LIST, ldap_attribute::kTrustList},
};

// Gives the first value that suits the type. If an entry holds a signing and then an encryption
// certificate and the latter is wanted, the first fails the check, the second passes, and the
// error of the first is cleared. If none suits, the status of the last check is returned; if the
// fetch failed, the loop has nothing to run over and its status stands.
int fetchKind(ApiCall& call, const DirectoryUrl& url, int type, ByteString& data) {
    const auto* kind = std::ranges::find(kDataKinds, type, &DataKind::type);
    if (kind == std::end(kDataKinds)) return call.fail(LARK_ERR_UNSUPPORTED_DATA_KIND);
    std::vector<ByteString> values;
    int status = fetchByLdap(call, url, kind->attribute, values);
    for (ByteString& value : values) {
        status = kind->purpose == CertPurpose::Any ? LARK_OK : checkCertKeyUsage(call, kind->purpose, value);
        if (status != LARK_OK) continue;
        call.clearLastError();
        data = std::move(value);
        break;
    }
    return status;
}

}  // namespace

int LARK_DIRX_GetDataByURL(LarkApiContext* ctx, int DataType, const char* pszURL, LarkBinStr* pData) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(pszURL)) return call.badArgument("획득할 데이터의 게시 위치를 지정해 주세요.");
        if (!pData) return call.nullPointer("pData");
        call.info().print("(IN) pszURL = %s", foreignText(pszURL).c_str());

        DirectoryUrl url;
        if (const int status = splitDirectoryURL(call, pszURL, url)) return status;
        ByteString data;
        const bool isHttp = url.scheme == DirectoryUrl::Scheme::Http;
        // An HTTP URL names the object itself, so DataType plays a part only for LDAP.
        if (const int status = isHttp ? fetchByHttp(call, url, data) : fetchKind(call, url, DataType, data))
            return status;
        return call.deliver(std::move(data), pData, "data");
    });
}

int LARK_DIRX_GetCRLByCert(LarkApiContext* ctx, const LarkBinStr* Cert, LarkBinStr* pCRL) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(Cert)) return call.badArgument(msg::kNeedCert);
        if (!pCRL) return call.nullPointer("pCRL");

        PCertUtil reader;
        if (reader.parseCertificate(view(Cert)) != 0) return call.failCore(LARK_ERR_BAD_CERT, reader);
        bool isCa = false;
        const int code = reader.getBasicConstraints_cA(isCa);
        // A certificate without basic constraints is no error; it counts as an end entity, for
        // which isCa starts as false.
        if (code != 0 && code != PCertUtil::kNotExist) return call.failCore(LARK_ERR_BAD_CERT, reader);
        const ByteView points = reader.getCRLDistributionPoints();
        // The getter returns only a view, so the status has to tell a missing extension from an
        // unreadable one.
        if (reader.status() == PCertUtil::kNotExist) return call.fail(LARK_ERR_NO_CRL_DP);
        if (reader.status() != 0) return call.failCore(LARK_ERR_BAD_CERT, reader);

        ByteString crl;
        // Certificates of CAs are revoked in the ARL, the others in the CRL.
        if (const int status = fetchCRLByDistPoints(call, isCa ? ListKind::Arl : ListKind::Crl, points, crl))
            return status;
        return call.deliver(std::move(crl), pCRL, "pCRL");
    });
}
