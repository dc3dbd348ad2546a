#include <algorithm>
#include <cstdlib>

#include "LarkApi/directory/DirectoryUrl.h"
#include "LarkApi/net/Http.h"
#include "Util/Text.h"

using namespace Halyard;

// Whatever the splitter accepts must be unable to break out of a request line or a header line.
extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    LarkApiContext context;
    DirectoryUrl url;
    if (splitDirectoryURL({context, "Fuzzer"}, ByteView(data, size).text(), url) != 0) return 0;

    const std::string target = httpRequestTarget(url.path);
    const std::string sent = url.host + target + url.attribute;
    if (std::any_of(sent.begin(), sent.end(), isAsciiControl)) std::abort();
    if (!target.starts_with('/') || target.find(' ') != std::string::npos) std::abort();
    if (url.host.find_first_of(":/") != std::string::npos) std::abort();
    return 0;
}
