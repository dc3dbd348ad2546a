#include "LarkApi/verify/PathBuilder.h"

#include <algorithm>

#include "LarkApi/directory/IssuerRetrieval.h"
#include "LarkApi/verify/VerifyState.h"
#include "NvCrypto/AlgorithmCodes.h"
#include "NvCrypto/NvHash.h"
#include "NvProcess/cert/PCertUtil2.h"
#include "NvProcess/keys/PPublicKey.h"
#include "NvProcess/path/PRFC3280_PathValidation.h"
#include "Util/WholeFile.h"

namespace Halyard {
namespace {

/// The name comes from a certificate that nobody has verified, so only its digest goes into the path. Relative to the
/// work directory.
std::string cacheFileOf(ByteView issuerName) {
    ByteString digest;
    NvHash().DigestData(alg::kSha256, issuerName, digest);
    return std::string("cache/CaPubs/") + digest.toHex().c_str() + ".cpb";
}

int readIssuerName(ApiCall& call, int certType, ByteView cert, ByteString& issuerName) {
    if (certType == kCertTypeCrlIssuer) {
        issuerName = cert;
        return LARK_OK;
    }
    PCertUtil2 reader;
    issuerName = reader.getIssuerDN(cert);
    if (reader.status() == 0) return LARK_OK;
    if (ByteView(call.name()) != "LARK_CERT_Verify") return call.failCore(LARK_ERR_BAD_CERT, reader);
    const bool isResponder = certType == LARK_CERT_TYPE_OCSP_RESPONDER;
    return call.failCore(LARK_ERR_BAD_CERT, isResponder ? "잘못된 형식의 OCSP 인증서 입니다." : msg::kBadCertToVerify,
                         reader);
}

bool readCaches(const ApiCall& call, const std::string& relative, CaList& list) {
    if (const ByteString* known = list.cacheKey ? call.ctx.pVerify->fetchedObjects.find(*list.cacheKey) : nullptr) {
        list.certs = *known;
        list.source = CaList::Source::MemoryCache;
        return true;
    }
    const std::string file = call.ctx.szWorkDir + '/' + relative;
    call.exam().print(" +- Cache에서 획득하기 (획득 위치 : %s)", file.c_str());
    const bool isFound = readCacheFile(call.ctx.szWorkDir, relative, list.certs) == 0;
    call.exam().print(isFound ? "  +- 성공 ..." : "  +- 실패 ...");
    if (isFound) list.source = CaList::Source::DiskCache;
    return isFound;
}

/// Whether a list from the directory holds the issuer of `cert`: the path through it composes, and the key of the
/// certificate above `cert` verifies it. A list that does not is not kept for later calls, so that a directory cannot
/// fill the work directory with what it makes up, one issuer name at a time.
bool holdsIssuerOf(ByteView cert, const CaList& list) {
    PRFC3280_PathValidation path;
    if (!composePath(cert, list, path)) return false;
    PPublicKey key;
    return key.isIssuerCert(PublicKeySource::certificate(path.getCert(std::max(path.certCount() - 2, 0))), cert) == 0;
}

const char* ownerOf(int certType) {
    if (certType == LARK_CERT_TYPE_OCSP_RESPONDER) return "OCSP ";
    return certType == kCertTypeCrlIssuer ? "CRL 발급자 " : "";
}

}  // namespace

int buildCertPath(ApiCall call, int certType, ByteView cert, CaList& list, Caches caches, Keep keep) {
    call.exam().print("- 인증서 경로 획득");
    list = {};
    if (!call.ctx.pVerify->pCaPubs.empty()) {
        list.certs = call.ctx.pVerify->pCaPubs;
        return LARK_OK;
    }

    ByteString issuerName;
    if (const int status = readIssuerName(call, certType, cert, issuerName)) return status;
    // The path of a CRL issuer ends above the certificate of that name, where the path of its subjects ends with it.
    if (certType != kCertTypeCrlIssuer) list.cacheKey = issuerName.text();
    list.cacheFile = cacheFileOf(issuerName);
    if (caches == Caches::Use && readCaches(call, list.cacheFile, list)) return LARK_OK;

    if (const int status = fetchIssuerCert(call.as(nullptr), certType, cert, list.certs)) {
        call.exam().print("  +- 실패 ...");
        return call.fail(
            status,
            Message::escaped(ByteString::concat({ownerOf(certType), "인증서 경로 구축 실패 - ", call.ctx.pszLastMsg})));
    }
    list.source = CaList::Source::Directory;
    if (keep == Keep::AtOnce && certType != kCertTypeCrlIssuer && holdsIssuerOf(cert, list)) keepOnDisk(call.ctx, list);
    return LARK_OK;
}

void keepOnDisk(const LarkApiContext& ctx, const CaList& list) {
    // A failure to cache costs only a later fetch.
    if (list.source == CaList::Source::Directory) writeCacheFile(ctx.szWorkDir, list.cacheFile, list.certs);
}

bool composePath(ByteView cert, const CaList& list, PRFC3280_PathValidation& validator) {
    if (list.source == CaList::Source::MemoryCache) return validator.setComposedCertPath(cert, list.certs) == 0;
    return validator.composeCertPath(cert, list.certs) == 0;
}

void keepPath(LarkApiContext& ctx, const CaList& list, PRFC3280_PathValidation& validator) {
    if (list.cacheKey && list.source != CaList::Source::MemoryCache)
        ctx.pVerify->fetchedObjects.keep(*list.cacheKey, validator.getComposedCertPath());
}

void forgetPath(LarkApiContext& ctx, const CaList& list) {
    if (list.cacheKey) ctx.pVerify->fetchedObjects.drop(*list.cacheKey);
}

}  // namespace Halyard
