#pragma once

#include <concepts>
#include <cstring>
#include <string_view>

#include "Platform/Types.h"

namespace Halyard {

/// Anything that keeps bytes or characters side by side: ByteString, std::string, std::array, std::span...
template <class T>
concept ByteContainer = requires(const T& container) {
    { container.size() } -> std::convertible_to<size_t>;
    requires sizeof(*container.data()) == 1;
};

/// Read-only bytes that someone else owns: the parameter type for all binary input, and for text that is treated as
/// bytes. The sub-range operations clip to the view, so none of them can reach outside it.
class ByteView {
public:
    constexpr ByteView() = default;
    constexpr ByteView(const u8* data, size_t size) : m_data(data), m_size(size) {}
    template <size_t N>
    constexpr ByteView(const u8 (&bytes)[N]) : ByteView(bytes, N) {}
    template <ByteContainer T>
    ByteView(const T& bytes) : ByteView(reinterpret_cast<const u8*>(bytes.data()), bytes.size()) {}
    /// A C text without its NUL; null is the empty text.
    ByteView(const char* text) : ByteView(reinterpret_cast<const u8*>(text), text ? std::strlen(text) : 0) {}

    constexpr const u8* data() const { return m_data; }
    constexpr size_t size() const { return m_size; }
    constexpr bool empty() const { return m_size == 0; }
    constexpr const u8* begin() const { return m_data; }
    constexpr const u8* end() const { return m_data + m_size; }
    constexpr u8 operator[](size_t index) const { return m_data[index]; }
    constexpr u8 front() const { return m_data[0]; }
    constexpr u8 back() const { return m_data[m_size - 1]; }

    constexpr ByteView first(size_t count) const { return {m_data, clip(count)}; }
    constexpr ByteView last(size_t count) const { return from(m_size - clip(count)); }
    constexpr ByteView from(size_t offset) const { return {m_data + clip(offset), m_size - clip(offset)}; }
    constexpr ByteView sub(size_t offset, size_t count) const { return from(offset).first(count); }

    /// The same bytes as text, which need not end in a NUL.
    std::string_view text() const { return {reinterpret_cast<const char*>(m_data), m_size}; }

private:
    constexpr size_t clip(size_t count) const { return count < m_size ? count : m_size; }

    const u8* m_data = nullptr;
    size_t m_size = 0;
};

/// Compares contents. Not for secrets: see constantTimeEqual.
inline bool operator==(ByteView a, ByteView b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

}  // namespace Halyard
