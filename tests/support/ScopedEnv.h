#pragma once

#include <optional>
#include <string>

namespace Halyard::test {

/// Sets an environment variable, or with no value removes it, until the end of the scope. TZ takes effect at once.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_previous;
};

}  // namespace Halyard::test
