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
    const std::string directory(path.substr(0, separator == std::string_view::npos ? 0 : separator + 1));
    return directory + ".lark" + std::to_string(threadId()) + '-' + std::to_string(monotonicNanoseconds());
}

}  // namespace Halyard::platform
