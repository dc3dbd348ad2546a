#include "LarkApi/directory/CrlRetrieval.h"

#include <algorithm>

#include "LarkApi/directory/HttpDirectory.h"
#include "LarkApi/directory/LdapDirectory.h"
#include "LarkApi/directory/LdapDn.h"
#include "NvProcess/cert/PCRLDistPointsUtil.h"
#include "Util/Format.h"
#include "Util/Stopwatch.h"
#include "Util/Text.h"

namespace Halyard {
namespace {

/// A directory name borrows its server from the next entry. One with a control character is left to the URL splitter
/// to refuse, since it could end up in a request line.
bool isDirectoryName(std::string_view entry) {
    return entry.find("://") == std::string_view::npos && std::ranges::none_of(entry, isAsciiControl);
}

int fetchList(const ApiCall& call, const DirectoryUrl& url, ListKind kind, ByteString& list) {
    if (url.scheme == DirectoryUrl::Scheme::Http) return fetchByHttp(call, url, list);
    const char* const usual = kind == ListKind::Arl ? ldap_attribute::kArl : ldap_attribute::kCrl;
    std::vector<ByteString> values;
    if (const int status = fetchByLdap(call, url, url.attribute.empty() ? usual : url.attribute, values)) return status;
    list = std::move(values.front());
    return LARK_OK;
}

}  // namespace

int fetchCRLByDistPoints(ApiCall call, ListKind kind, ByteView distributionPoints, ByteString& crl, size_t* reached) {
    PCRLDistPointsUtil points;
    ByteString text;
    if (points.parseCRLDistributionPoint(distributionPoints, text) != 0)
        return call.failCore(LARK_ERR_BAD_CRL_DP, points);

    const ApiCall attempt = call.as(nullptr);
    const std::vector<ByteString>& entries = points.addresses();
    const int count = static_cast<int>(entries.size());
    std::string report;
    for (int index = 0; index < count; ++index) {
        // A URI is IA5 text, in which a byte of 0x80 to 0x9F is a control, never half a CP949 character.
        call.exam().print("     +- 획득 위치 : %s", foreignText(entries[index].text()).c_str());
        const int server = isDirectoryName(entries[index].text()) && index + 1 < count ? index + 1 : index;
        DirectoryUrl url;
        if (splitDirectoryURL(attempt, entries[server].text(), url) != LARK_OK) {
            report += formatText("%d 번째 배포 지점 - %s : URL 처리 실패 (%s)\r\n", server,
                                 foreignText(entries[server].text()).c_str(), call.ctx.pszLastMsg.c_str());
            continue;
        }
        if (server != index) {
            url.path = entries[index].text();
            const ByteString& name = points.directoryNames()[index];
            if (url.scheme == DirectoryUrl::Scheme::Ldap && !name.empty() && !ldapDnOf(name, url.baseDn)) {
                report += formatText("%d 번째 배포 지점 - 디렉토리 이름 처리 실패\r\n", index);
                continue;
            }
        }

        const Stopwatch stopwatch;
        if (fetchList(attempt, url, kind, crl) == LARK_OK) {
            call.exam().print("     +- 성공 ... (획득 시간 : %-2.4fs)", stopwatch.seconds());
            call.clearLastError();
            if (reached) *reached = static_cast<size_t>(index);
            return LARK_OK;
        }
        report += formatText("%d 번째 배포 지점에서 CRL 획득실패 (%s)\r\n", index, call.ctx.pszLastMsg.c_str());
    }
    // Lines of escaped texts and stored messages, which keep their line breaks.
    return call.fail(LARK_ERR_CRL_FETCH, Message::escaped(report));
}

}  // namespace Halyard
