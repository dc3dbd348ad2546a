#include "LarkApi/identity/IvsCertificates.h"

#include <algorithm>

#include "LarkApi/CertChecks.h"
#include "LarkApi/directory/LdapDirectory.h"
#include "LarkApi/verify/Verification.h"
#include "LarkApi/verify/VerifyState.h"
#include "NvCrypto/AlgorithmCodes.h"
#include "NvCrypto/NvHash.h"
#include "NvProcess/cert/PCertUtil2.h"
#include "Util/Format.h"
#include "Util/Log.h"
#include "Util/WholeFile.h"

namespace Halyard {
namespace {

struct Role {
    const char* cacheFile;
    const char* attribute;
    CertPurpose purpose;
    int failure;
    const char* name;
};

constexpr Role kSigning{"IVS_SignCert.der", "signcertificate", CertPurpose::Signing, LARK_ERR_IVS_NO_SIGN_CERT,
                        "서명용"};
constexpr Role kKeyManagement{"IVS_KmCert.der", ldap_attribute::kUserCertificate, CertPurpose::Encryption,
                              LARK_ERR_IVS_NO_KM_CERT, "키분배용"};

bool isCurrent(ByteView cert) {
    PCertUtil2 reader;
    i64 notBefore = 0;
    i64 notAfter = 0;
    const i64 now = platform::now();
    return reader.setCertificate(cert) == 0 && reader.getValidityNotBefore_value(notBefore) == 0 &&
           reader.getValidityNotAfter_value(notAfter) == 0 && notBefore <= now && now < notAfter;
}

bool isTrustworthy(ApiCall& call, ByteView cert) {
    if (!isCurrent(cert)) return false;
    return !call.ctx.pVerify->hasTrustedRoots() ||
           verifyCertificateChain(call, {.cert = cert, .checkRevocation = false}) == LARK_OK;
}

int fetchFromDirectory(ApiCall& call, const std::string& url, const Role& role, ByteString& cert) {
    DirectoryUrl entry;
    if (const int status = splitDirectoryURL(call, url, entry)) return status;
    const std::string failure =
        formatText("통합검증서버의 %s 인증서 획득 실패 (%s?%s)", role.name, foreignText(url).c_str(), role.attribute);
    std::vector<ByteString> values;
    if (fetchByLdap(call, entry, role.attribute, values) != LARK_OK)
        return call.fail(role.failure, ByteString::concat({failure, " - ", call.ctx.pszLastMsg}));

    const auto found = std::find_if(values.begin(), values.end(), [&](ByteView value) {
        return checkCertKeyUsage(call, role.purpose, value) == LARK_OK && isTrustworthy(call, value);
    });
    if (found == values.end()) return call.fail(role.failure, failure);
    cert = std::move(*found);
    call.clearLastError();
    return LARK_OK;
}

/// A certificate stands for the service whose directory entry it came from, so the cache keeps it under that address:
/// what was fetched for one service is never used for another. The address is the caller's setting, so only its
/// digest goes into the path.
std::string cacheFileOf(const std::string& url, const Role& role) {
    ByteString digest;
    NvHash().DigestData(alg::kSha256, ByteView(url), digest);
    return std::string("cache/IVS/") + digest.toHex().c_str() + '_' + role.cacheFile;
}

}  // namespace

int fetchIVSCerts(ApiCall& call, const std::string& url, IvsCert kind, Caches caches, ByteString& cert) {
    const Role& role = kind == IvsCert::Signing ? kSigning : kKeyManagement;
    const std::string relative = cacheFileOf(url, role);
    // The cache may have been filled by a handle that had no roots to check against.
    if (caches == Caches::Use && readCacheFile(call.ctx.szWorkDir, relative, cert) == 0 && isTrustworthy(call, cert))
        return LARK_OK;

    if (const int status = fetchFromDirectory(call, url, role, cert)) return status;
    if (writeCacheFile(call.ctx.szWorkDir, relative, cert) == 0) return LARK_OK;
    return call.fail(LARK_ERR_CERT_WRITE, "통합검증서버 인증서를 캐쉬에 저장하는데 실패하였습니다.");
}

}  // namespace Halyard
