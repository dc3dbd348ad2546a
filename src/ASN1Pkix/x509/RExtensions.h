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

    /// The status of a list that holds an extension twice.
    static constexpr int kRepeatedId = 2;

    /// Whether two extensions have one extnID: RFC 5280, 4.2 lets a certificate hold one instance of an extension,
    /// and 5.2 and 5.3 a CRL and its entries, whatever the extension, known or not; so do the records that take the
    /// type from it (RFC 6960's responses and requests, RFC 3161's TSTInfo, RFC 4211's templates, trust lists). An
    /// extension that cannot be split is left to its reader.
    bool hasRepeatedId() const {
        std::vector<std::string_view> ids;
        for (const ByteView der : *this) {
            // By the OID's content, which has one form for each OID (X.690, 8.19.2): BER lets a length come in more
            // forms than one.
            const ByteView id = ASN1Object::contentOf(ASN1Object::firstElement(ASN1Object::contentOf(der)));
            if (!id.empty()) ids.push_back(id.text());
        }
        std::ranges::sort(ids);
        return std::ranges::adjacent_find(ids) != ids.end();
    }

protected:
    /// Refuses a list that holds an extension twice (kRepeatedId), wherever the list is read: a second instance is
    /// never one reader's and not another's.
    int decode(ByteView der, Copy copy) override {
        if (const int step = SequenceOf::decode(der, copy)) return step;
        if (!hasRepeatedId()) return 0;
        clear();
        return fail(kRepeatedId, "m_sequence", kRepeatedIdText);
    }
    /// A writer refuses what its reader would.
    int encode(DerBuilder& der) override {
        return hasRepeatedId() ? fail(kRepeatedId, "m_sequence", kRepeatedIdText) : SequenceOf::encode(der);
    }

private:
    static constexpr char kRepeatedIdText[] = "The extensions hold an extension twice.";
};

}  // namespace Halyard
