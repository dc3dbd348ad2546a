#pragma once

#include <string>

#include "LarkApi/ApiCall.h"

namespace Halyard {

/// A line that frames a section of the EXAM log.
struct ExamRule {
    void draw(const ApiCall& call, Site site = {}) const {
        if (const LogLine line = call.exam(site)) line.print("%s", std::string(width, character).c_str());
    }

    /// Lines between two rules.
    void frame(const ApiCall& call, std::initializer_list<const char*> lines, Site site = {}) const {
        draw(call, site);
        for (const char* text : lines) call.exam(site).print("%s", text);
        draw(call, site);
    }

    char character;
    size_t width;
};

/// Around a detour: a second pass, or the verification of a CRL's issuer.
inline constexpr ExamRule kDetourRule{'-', 60};

}  // namespace Halyard
