/*
 * Computes digests and generates or verifies MACs for the exported API. The exports run their
 * bodies inside runExport, which hands them an ApiCall for logging, failure codes and delivery of
 * results. The two forms of a MAC export differ in how the password arrives, as a C string or as a
 * LarkBinStr, and then share one core per operation. Arguments are checked and the algorithm code
 * is translated before an engine is built, and that engine lives for a single call.
 */
#include <utility>

#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/ApiCall.h"
#include "LarkApi/ApiHash.h"
#include "NvCrypto/NvHash.h"
#include "NvCrypto/NvMac.h"
#include "lark/crypt.h"

using namespace Halyard;

namespace {

// Both forms of a MAC export log and report under the name of the first.
constexpr char kGenMac[] = "LARK_CRYPT_GenMAC";
constexpr char kVerifyMac[] = "LARK_CRYPT_VerifyMAC";

/// Logs the code, and gives the toolkit's.
std::optional<int> readMacAlg(const ApiCall& call, unsigned macAlg) {
    // Logged before the lookup, so that a code which is then refused still shows in the log.
    call.info().print("(IN) MacAlg = 0x%02X", macAlg);
    switch (macAlg) {
        case LARK_MAC_HMAC_SHA1: return alg::kHmacSha1;
        case LARK_MAC_HMAC_MD5: return alg::kHmacMd5;
        case LARK_MAC_DES: return alg::kDesMac;
        case LARK_MAC_HMAC_SHA256: return alg::kHmacSha256;
        // The cores turn the empty result into LARK_ERR_UNSUPPORTED_MAC before they log the data
        // or build an engine.
        default: return std::nullopt;
    }
}

// The checks run in a fixed order: password, output pointer, algorithm. A call with several
// mistakes reports the first of these. The data is not checked for absence here.
int genMacCore(ApiCall& call, unsigned macAlg, ByteView password, const LarkBinStr* data, LarkBinStr* pMAC) {
    if (password.empty()) return call.badArgument(msg::kNeedPassword);
    if (!pMAC) return call.nullPointer("pMAC");
    const std::optional<int> code = readMacAlg(call, macAlg);
    if (!code) return call.fail(LARK_ERR_UNSUPPORTED_MAC);
    logData(call.info(), "(IN) TBMData", view(data));

    NvMac engine;
    // The MAC is made in a local and handed over after success, so a failed generation writes
    // nothing to pMAC from here.
    ByteString mac;
    if (engine.GenerateMAC(*code, password, view(data), mac) != 0) return call.failCore(LARK_ERR_MAKE_MAC, engine);
    return call.deliver(std::move(mac), pMAC, "mac", "(OUT) MacValue");
}

int verifyMacCore(ApiCall& call, unsigned macAlg, ByteView password, const LarkBinStr* data, const LarkBinStr* mac) {
    if (password.empty()) return call.badArgument(msg::kNeedPassword);
    // A missing MAC is an argument error, kept apart from LARK_ERR_BAD_MAC, which tells of a
    // comparison that was tried.
    if (isAbsent(mac)) return call.badArgument("MAC 값을 지정해 주세요.");
    const std::optional<int> code = readMacAlg(call, macAlg);
    if (!code) return call.fail(LARK_ERR_UNSUPPORTED_MAC);
    logData(call.info(), "(IN) TBMData", view(data));
    logData(call.info(), "(IN) MAC", view(mac));

    NvMac engine;
    if (engine.VerifyMAC(*code, password, view(data), view(mac)) != 0) return call.failCore(LARK_ERR_BAD_MAC, engine);
    return LARK_OK;
}

}  // namespace

int LARK_CRYPT_Hash(LarkApiContext* ctx, unsigned int hashAlg, const LarkBinStr* data, LarkBinStr* pDigest) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (!pDigest) return call.nullPointer("pDigest");
        call.info().print("(IN) HashAlg = 0x%02X", hashAlg);
        // toolkitHashOf can give 0, which signing accepts as "no hash". A digest needs a real one,
        // so value_or(0) folds the unknown code and the 0 into one refusal.
        const int hash = toolkitHashOf(static_cast<int>(hashAlg)).value_or(0);
        if (hash == 0) return call.fail(LARK_ERR_UNSUPPORTED_HASH);
        logData(call.info(), "(IN) TBHData", view(data));

        NvHash engine;
        ByteString digest;
        if (engine.DigestData(hash, view(data), digest) != 0) return call.failCore(LARK_ERR_DIGEST, engine);
        return call.deliver(std::move(digest), pDigest, "digest", "(OUT) Hash");
    });
}

int LARK_CRYPT_GenMAC(LarkApiContext* ctx, unsigned int macAlg, const char* password, const LarkBinStr* data,
                      LarkBinStr* pMAC) {
    return runExport(ctx, kGenMac, [&](ApiCall& call) { return genMacCore(call, macAlg, password, data, pMAC); });
}

int LARK_CRYPT_GenMAC2(LarkApiContext* ctx, unsigned int macAlg, const LarkBinStr* password, const LarkBinStr* data,
                       LarkBinStr* pMAC) {
    return runExport(ctx, kGenMac, [&](ApiCall& call) { return genMacCore(call, macAlg, view(password), data, pMAC); });
}

int LARK_CRYPT_VerifyMAC(LarkApiContext* ctx, unsigned int macAlg, const char* password, const LarkBinStr* data,
                         const LarkBinStr* mac) {
    return runExport(ctx, kVerifyMac, [&](ApiCall& call) { return verifyMacCore(call, macAlg, password, data, mac); });
}

int LARK_CRYPT_VerifyMAC2(LarkApiContext* ctx, unsigned int macAlg, const LarkBinStr* password, const LarkBinStr* data,
                          const LarkBinStr* mac) {
    return runExport(ctx, kVerifyMac,
                     [&](ApiCall& call) { return verifyMacCore(call, macAlg, view(password), data, mac); });
}
