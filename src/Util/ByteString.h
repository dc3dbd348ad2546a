#pragma once

#include <string_view>

#include "Platform/ByteView.h"

namespace Halyard {

/// The owning buffer for encoded values, keys and texts. A NUL always follows the data, and whatever the string gives
/// up is wiped first.
///
/// It grows to exactly the size needed, so appending in a loop is quadratic: size it first, or use ByteBuilder.
/// Any source may lie inside the string itself. Exhausted memory, or a length beyond kMaxLength, throws
/// std::bad_alloc, which the export frame turns into a status.
class ByteString {
public:
    enum Result : int { kOk = 0, kOutOfRange = 1, kNoBuffer = 2 };

    static constexpr size_t kMaxLength = 0x7FFFFFFE;

    ByteString() = default;
    explicit ByteString(ByteView bytes) { assign(bytes); }
    ByteString(const ByteString& other) { assign(other); }
    ByteString(ByteString&& other) noexcept { swap(other); }
    ~ByteString() {
        if (m_data) freeBuffer();
    }

    /// `size` zero bytes, for the caller to write into.
    static ByteString zeros(size_t size);
    /// `size` bytes that the caller has to overwrite: spares a pass over a large buffer.
    static ByteString forOverwrite(size_t size);
    /// The parts one after the other, in one allocation.
    static ByteString concat(std::initializer_list<ByteView> parts);

    ByteString& operator=(const ByteString& other);
    ByteString& operator=(ByteString&& other) noexcept;
    ByteString& operator=(ByteView bytes);
    ByteString& operator+=(ByteView bytes);
    ByteString& operator+=(u8 byte) { return *this += ByteView(&byte, 1); }

    int length() const { return static_cast<int>(m_length); }
    size_t size() const { return m_length; }
    size_t capacity() const { return m_capacity; }
    bool empty() const { return m_length == 0; }

    /// Null until the string has had a buffer.
    u8* data() { return m_data; }
    const u8* data() const { return m_data; }
    const u8* begin() const { return m_data; }
    const u8* end() const { return m_data + m_length; }
    u8& operator[](size_t index) { return m_data[index]; }
    u8 operator[](size_t index) const { return m_data[index]; }

    ByteView view() const { return {m_data, m_length}; }
    std::string_view text() const { return view().text(); }
    /// Never null.
    const char* c_str() const { return m_data ? reinterpret_cast<const char*>(m_data) : ""; }

    void assign(ByteView bytes);
    /// Empties the string and makes room for `size` zero bytes; setLength or write follows.
    void allocate(size_t size);
    /// Makes room for `size` bytes and keeps the data.
    void reserve(size_t size);
    /// kOutOfRange, and no change, for a length outside the capacity.
    int setLength(i64 length);
    /// Copies into the existing buffer, extending the length where needed; kOutOfRange past the capacity.
    int write(i64 offset, ByteView bytes);
    /// Empties the string and keeps its buffer.
    void clear();
    void swap(ByteString& other) noexcept;
    /// Hands over the buffer, which comes from malloc and ends in the NUL.
    [[nodiscard]] u8* release();

    /// The index of the first occurrence, or -1.
    int find(ByteView pattern) const;

    /// Lower-case hexadecimal.
    ByteString toHex() const;
    /// Upper-case hexadecimal with a blank every `group` and CR LF every `line` digits; 0 switches a rule off.
    ByteString toHexDump(int group, int line) const;
    /// Anything but a digit counts as 0; an odd last character is ignored, so a single one gives nothing.
    ByteString fromHex() const;

private:
    void freeBuffer();
    void truncate(size_t length);

    u8* m_data = nullptr;
    u32 m_length = 0;
    u32 m_capacity = 0;
};

/// Lower-case hexadecimal, two digits a byte.
ByteString toHex(ByteView bytes);

}  // namespace Halyard
