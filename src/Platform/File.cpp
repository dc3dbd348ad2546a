/*
 * Writes to standard output, and makes and recognises the names of temporary files.
 * temporarySibling and isTemporaryName must agree on the form, since the name is what marks a file
 * as a possible leftover.
 */
#include "Platform/File.h"

#include <cstdio>

#include "Platform/Clock.h"
#include "Platform/Process.h"

namespace Halyard::platform {

void writeToConsole(ByteView bytes) {
    if (bytes.empty()) return;
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

std::string detail::temporarySibling(std::string_view path) {
    const size_t separator = path.find_last_of(pathSeparators());
    // The separator stays with the directory: "a/b" gives "a/", and a bare name gives an empty
    // text, which means the current folder.
    const std::string directory(path.substr(0, separator == std::string_view::npos ? 0 : separator + 1));
    return directory + ".lark" + std::to_string(threadId()) + '-' + std::to_string(monotonicNanoseconds());
}

bool detail::isTemporaryName(std::string_view name) {
    constexpr std::string_view kPrefix = ".lark";
    if (!name.starts_with(kPrefix)) return false;
    name.remove_prefix(kPrefix.size());
    const size_t dash = name.find('-');
    const auto isNumber = [](std::string_view digits) {
        return !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
    };
    // Digits must stand on both sides of the first dash: .lark7-12 passes, .lark7- and .lark7-1-2
    // do not.
    return dash != std::string_view::npos && isNumber(name.substr(0, dash)) && isNumber(name.substr(dash + 1));
}

}  // namespace Halyard::platform
