#pragma once

#include "NvProcess/ProcessBase.h"

namespace Halyard {

class DisplayText;
class RGeneralSubtrees;

/// Shows nameConstraints (RFC 5280, 4.2.1.10), each subtree by its base alone.
class PNameConstraintsUtil : public ProcessBase {
public:
    PNameConstraintsUtil() : ProcessBase("PNameConstraintsUtil") {}

    int parseNameConstraints(ByteView extnValue, ByteString& text);

private:
    /// How one of the two lists is headed and how its failures are reported.
    struct Section {
        const char* heading;
        const char* what;
        int badSubtree;
        int badName;
    };

    int addSubtrees(const Section& section, const RGeneralSubtrees& subtrees, DisplayText& text);
};

}  // namespace Halyard
