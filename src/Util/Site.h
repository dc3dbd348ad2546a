#pragma once

namespace Halyard {

/// A place in the source. As a defaulted parameter, `Site site = {}`, it is the place of the call.
struct Site {
    constexpr Site(const char* inFile = __builtin_FILE(), int atLine = __builtin_LINE(),
                   const char* inFunction = __builtin_FUNCTION())
        : file(inFile), line(atLine), function(inFunction) {}

    /// The file's name without its directories.
    constexpr const char* fileName() const {
        const char* name = file;
        for (const char* c = file; *c != '\0'; ++c) {
            if (*c == '/' || *c == '\\') name = c + 1;
        }
        return name;
    }

    const char* file;
    int line;
    const char* function;
};

}  // namespace Halyard
