#pragma once

#include <utility>

#include "Util/ByteString.h"

namespace Halyard {

/// Whether a decoder copies what it keeps. With Copy::No the input must outlive the decoded object.
enum class Copy : bool { No, Yes };

/// Bytes that are either owned or borrowed.
class Octets {
public:
    void assign(ByteView bytes, Copy copy = Copy::Yes) {
        if (copy == Copy::Yes) {
            m_owned = bytes;
            m_borrowed = {};
        } else {
            m_owned.clear();
            m_borrowed = bytes;
        }
    }
    void assign(ByteString&& bytes) {
        m_owned = std::move(bytes);
        m_borrowed = {};
    }
    void clear() { assign(ByteView()); }

    bool borrowed() const { return m_borrowed.data() != nullptr; }
    ByteView view() const { return borrowed() ? m_borrowed : m_owned.view(); }
    const u8* data() const { return view().data(); }
    size_t size() const { return view().size(); }
    bool empty() const { return view().empty(); }

    /// The bytes for changing or moving away; borrowed ones are copied first.
    ByteString& own() {
        if (borrowed()) assign(m_borrowed);
        return m_owned;
    }

private:
    ByteString m_owned;
    ByteView m_borrowed;
};

}  // namespace Halyard
