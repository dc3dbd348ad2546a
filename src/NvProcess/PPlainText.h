#pragma once

#include <optional>

#include "ASN1Pkix/RPlainText.h"
#include "NvProcess/ProcessBase.h"

namespace Halyard {

/// An ordered list of byte strings that travels as one DER value: how callers pass several objects in one buffer.
class PPlainText : public ProcessBase {
public:
    PPlainText() : ProcessBase("PPlainText") {}

    void add(ByteView item) { list().add(item); }
    /// Status 1 before there is a list, 2 for a bad index or item. A success leaves the status as it was.
    const ByteString& get(int index);
    /// The number of items; 0 before there is a list.
    int getCount() const { return m_pText ? m_pText->m_SEQ.count() : 0; }

    const ByteString& toASN1Object() { return list().toASN1Object(); }
    /// Replaces the items; 2, with no list left, when `der` is not one SEQUENCE OF OCTET STRING and nothing after it.
    int fromASN1Object(ByteView der);

private:
    RPlainText& list() { return m_pText ? *m_pText : m_pText.emplace(); }

    std::optional<RPlainText> m_pText;
};

}  // namespace Halyard
