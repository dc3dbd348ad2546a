#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "LarkApi/ApiCall.h"
#include "NvCrypto/NvHash.h"
#include "NvProcess/cms/PSignatureValueProcess.h"
#include "Util/Format.h"
#include "Util/WholeFile.h"
#include "lark/pkcs11.h"

using namespace Halyard;

namespace {

using Entry = PSignatureValueProcess::Token;

/// The entries of a signed list, each read when a search first comes to it: one that cannot be read spoils only the
/// searches that pass it.
class DriverList {
public:
    explicit DriverList(ApiCall& call) : m_call(call) {}

    int open(ByteView signedList, ByteView signerCert) {
        if (m_list.processSignatureValue(signedList, signerCert) != 0) return refuse();
        m_count = static_cast<size_t>(m_list.getSignatureTokenCount());
        return LARK_OK;
    }
    size_t count() const { return m_count; }

    /// The first entry of the name, in list order; `index` is count() when there is none.
    int find(std::string_view name, size_t& index) {
        for (index = 0; index < m_count; ++index) {
            if (!read(index)) return refuse();
            if (m_entries[index].driverName.text() == name) break;
        }
        return LARK_OK;
    }
    const Entry& operator[](size_t index) const { return m_entries[index]; }

    /// Whether every entry can be read and names one of `names`.
    bool isCoveredBy(const std::set<std::string, std::less<>>& names) {
        for (size_t index = 0; index < m_count; ++index) {
            if (!read(index) || !names.contains(m_entries[index].driverName.text())) return false;
        }
        return true;
    }

private:
    /// Reads the entry at `index` if no search has come to it yet.
    bool read(size_t index) {
        if (index < m_entries.size()) return true;
        if (m_list.getSignatureToken(static_cast<int>(index), m_entries.emplace_back()) == 0) return true;
        m_entries.pop_back();
        return false;
    }
    int refuse() { return m_call.failCore(LARK_ERR_BAD_DRIVER_INFO, m_list); }

    ApiCall& m_call;
    PSignatureValueProcess m_list;
    size_t m_count = 0;
    std::vector<Entry> m_entries;
};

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
        DriverList list(call);
        if (const int status = list.open(view(pSignatureToken), view(pSignerCert))) return status;

        // Every name of the list must be matched by a file: one file given twice does not stand for another.
        std::set<std::string, std::less<>> matched;
        for (std::string_view rest = pszLibPaths; !rest.empty();) {
            const std::string path(rest.substr(0, rest.find(',')));
            rest.remove_prefix(std::min(path.size() + 1, rest.size()));
            const std::string name = path.substr(path.find_last_of("/\\") + 1);
            size_t index = 0;
            if (const int status = list.find(name, index)) return status;
            if (index == list.count()) {
                return call.fail(LARK_ERR_DRIVER_NOT_LISTED,
                                 formatText("%s 드라이버 정보가 검증정보안에 포함되어있지 않습니다.", name.c_str()));
            }
            if (const int status = checkFile(call, path, list[index])) return status;
            matched.insert(name);
        }
        return list.isCoveredBy(matched) ? LARK_OK : call.fail(LARK_ERR_DRIVER_FILES_MISSING);
    });
}
