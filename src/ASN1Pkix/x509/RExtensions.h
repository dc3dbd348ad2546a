#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

#include "ASN1Pkix/SequenceOf.h"

namespace Halyard {

/// Extensions ::= SEQUENCE OF Extension                              (RFC 5280, 4.1)
class RExtensions : public SequenceOf {
public:
    RExtensions() : SequenceOf("RExtensions") {}

    void add(ByteView extensionDer) { addEncoded(extensionDer); }

    /// Whether two extensions have one extnID: RFC 5280, 4.2 lets a certificate hold one instance of an extension,
    /// and 5.2 and 5.3 a CRL and its entries, whatever the extension, known or not. An extension that cannot be split
    /// is left to its reader.
    bool hasRepeatedId() const {
        std::vector<std::string_view> ids;
        for (const ByteView der : *this) {
            const ByteView id = ASN1Object::firstElement(ASN1Object::contentOf(der));
            if (!id.empty()) ids.push_back(id.text());
        }
        std::ranges::sort(ids);
        return std::ranges::adjacent_find(ids) != ids.end();
    }
};

}  // namespace Halyard
