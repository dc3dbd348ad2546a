#include "support/ScopedEnv.h"

#include <cstdlib>
#include <ctime>

namespace Halyard::test {
namespace {

void setVariable(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
    _putenv_s(name.c_str(), value.value_or("").c_str());
    _tzset();
#else
    value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    tzset();
#endif
}

}  // namespace

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value) : m_name(std::move(name)) {
    if (const char* previous = std::getenv(m_name.c_str())) m_previous = previous;
    setVariable(m_name, value);
}

ScopedEnv::~ScopedEnv() {
    setVariable(m_name, m_previous);
}

}  // namespace Halyard::test
