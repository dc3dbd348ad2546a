#include <algorithm>
#include <set>

#include "LarkApi/ApiCall.h"
#include "NvCrypto/NvHash.h"
#include "NvProcess/cms/PSignatureValueProcess.h"
#include "Util/Format.h"
#include "Util/WholeFile.h"
#include "lark/pkcs11.h"

using namespace Halyard;

namespace {

using Entry = PSignatureValueProcess::Token;

int readEntries(ApiCall& call, ByteView signedList, ByteView signerCert, std::vector<Entry>& entries) {
    PSignatureValueProcess list;
    if (list.processSignatureValue(signedList, signerCert) != 0) return call.failCore(LARK_ERR_BAD_DRIVER_INFO, list);
    for (int index = 0; index < list.getSignatureTokenCount(); ++index) {
        if (list.getSignatureToken(index, entries.emplace_back()) != 0)
            return call.failCore(LARK_ERR_BAD_DRIVER_INFO, list);
    }
    return LARK_OK;
}

int checkFile(ApiCall& call, const std::string& path, const Entry& entry) {
    ByteString contents;
    if (readWholeFile(path.c_str(), contents) != 0) {
        return call.fail(LARK_ERR_FILE_READ, formatText(msg::kFileReadFormat, path.c_str()));
    }
    NvHash hash;
    ByteString digest;
    if (hash.DigestData(entry.hashAlg, contents, digest) != 0) return call.failCore(LARK_ERR_DIGEST, hash);
    if (digest == entry.hashValue) return LARK_OK;
    return call.fail(
        LARK_ERR_DRIVER_INTEGRITY,
        formatText("보안 토큰 구동프로그램 (%s)의 무결성 검증에 실패하였습니다.", entry.driverName.c_str()));
}

}  // namespace

int LARK_PKCS11_VerifySignatureValue(LarkApiContext* ctx, const char* pszLibPaths, const LarkBinStr* pSignerCert,
                                     const LarkBinStr* pSignatureToken) {
    return runExport(ctx, __func__, [&](ApiCall& call) -> int {
        if (isAbsent(pszLibPaths)) return call.badArgument("Input module path (pszLibPaths).");
        if (isAbsent(pSignerCert)) return call.badArgument("Input signer certificate (pSignerCert).");
        if (isAbsent(pSignatureToken)) return call.badArgument("Input signature token (pSignatureToken).");
        std::vector<Entry> entries;
        if (const int status = readEntries(call, view(pSignatureToken), view(pSignerCert), entries)) return status;

        std::set<std::string_view> unchecked;
        for (const Entry& entry : entries) unchecked.insert(entry.driverName.text());
        for (std::string_view rest = pszLibPaths; !rest.empty();) {
            const std::string path(rest.substr(0, rest.find(',')));
            rest.remove_prefix(std::min(path.size() + 1, rest.size()));
            const std::string name = path.substr(path.find_last_of("/\\") + 1);
            const auto entry =
                std::ranges::find_if(entries, [&](const Entry& e) { return e.driverName.text() == name; });
            if (entry == entries.end()) {
                return call.fail(LARK_ERR_DRIVER_NOT_LISTED,
                                 formatText("%s 드라이버 정보가 검증정보안에 포함되어있지 않습니다.", name.c_str()));
            }
            if (const int status = checkFile(call, path, *entry)) return status;
            unchecked.erase(name);
        }
        return unchecked.empty() ? LARK_OK : call.fail(LARK_ERR_DRIVER_FILES_MISSING);
    });
}
