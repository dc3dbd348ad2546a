/*
 * Opens a library context in a temporary work directory, reads back its errors and logs, and
 * closes it again. Setup failures throw, so a test does not go on with a context that was not set
 * up.
 */
#include "support/Api.h"

#include <cctype>
#include <stdexcept>

#include "Util/Log.h"

namespace Halyard::test {

Handle::Handle(const char* logLevel) : m_logs(logLevel != nullptr) {
    // Written before the context is initialised, so that the settings are already there.
    if (m_logs) workDir.put("_LARK_DO_LOG", std::string("[LOG_INFO]\nLOG_TYPE=FILE\nLOG_LEVEL=") + logLevel + '\n');
    if (LARK_API_Init(&m_ctx, workDir.path().c_str()) != LARK_OK) throw std::runtime_error("LARK_API_Init failed");
}

Handle::~Handle() {
    LARK_API_Finish(&m_ctx);
    // Resets the log of the process while the directory still exists: members are destroyed only
    // after this body.
    if (m_logs) setProcessLog(0, "");
}

std::string Handle::error() const {
    char message[8192];
    return LARK_API_GetErrInfo(m_ctx, sizeof message, message) == LARK_OK ? message : "";
}

void Handle::configure(std::string_view contents) const {
    if (LARK_API_SetConfFile(m_ctx, workDir.put("lark.conf", contents).c_str()) != LARK_OK) {
        throw std::runtime_error(error());
    }
}

std::string Handle::log() const {
    std::string text;
    for (const std::string& name : workDir.files()) {
        if (name.ends_with(".log")) text += workDir.get(name).text();
    }
    return text;
}

bool Handle::logShows(ByteView secret) const {
    const std::string text = log();
    std::string digits;
    for (const unsigned char c : text) {
        // Dropping white space and case joins digits split over lines: "AB", a line break and "CD"
        // become "abcd".
        if (!std::isspace(c)) digits += static_cast<char>(std::tolower(c));
    }
    return text.find(secret.text()) != std::string::npos || digits.find(toHex(secret).text()) != std::string::npos;
}

}  // namespace Halyard::test
