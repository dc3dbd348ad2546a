#include "Util/ErrorTrace.h"

#include "Util/Format.h"

namespace Halyard {

int ErrorTrace::fail(int code, const char* what, Cause cause, Site site) {
    const std::string frame =
        formatText("[%s:%d]%s::%s-%s(%d)", site.fileName(), site.line, m_pszClassName, m_pszMethodName, what, code);
    m_bsErrorText = ByteString::concat({frame, cause.text().empty() ? "" : ",", cause.text()});
    return code;
}

int ErrorTrace::failStatus(int code, const char* what, Cause cause, Site site) {
    m_nStatus = code;
    return fail(code, what, cause, site);
}

}  // namespace Halyard
