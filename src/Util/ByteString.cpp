#include "Util/ByteString.h"

#include <cstdlib>
#include <new>
#include <utility>

#include "Platform/SecureMemory.h"

namespace Halyard {
namespace {

constexpr char kLowerDigits[] = "0123456789abcdef";
constexpr char kUpperDigits[] = "0123456789ABCDEF";

/// Digit `index` of the hexadecimal form of `bytes`.
unsigned nibble(ByteView bytes, size_t index) {
    const u8 byte = bytes[index / 2];
    return index % 2 == 0 ? byte >> 4 : byte & 0x0F;
}

unsigned digitValue(u8 digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    return 0;
}

/// Like memmove, but an empty source may be null. Returns the end of what it wrote.
u8* put(u8* target, ByteView bytes) {
    if (!bytes.empty()) std::memmove(target, bytes.data(), bytes.size());
    return target + bytes.size();
}

}  // namespace

ByteString ByteString::forOverwrite(size_t size) {
    ByteString result;
    result.m_data = size <= kMaxLength ? static_cast<u8*>(std::malloc(size + 1)) : nullptr;
    if (!result.m_data) throw std::bad_alloc();
    result.m_length = result.m_capacity = static_cast<u32>(size);
    result.m_data[size] = 0;
    return result;
}

ByteString ByteString::zeros(size_t size) {
    ByteString result = forOverwrite(size);
    std::memset(result.m_data, 0, size);
    return result;
}

ByteString ByteString::concat(std::initializer_list<ByteView> parts) {
    size_t size = 0;
    for (const ByteView part : parts) size += part.size();
    ByteString result = forOverwrite(size);
    u8* next = result.m_data;
    for (const ByteView part : parts) next = put(next, part);
    return result;
}

ByteString& ByteString::operator=(const ByteString& other) {
    if (this != &other) assign(other);
    return *this;
}

ByteString& ByteString::operator=(ByteString&& other) noexcept {
    ByteString(std::move(other)).swap(*this);
    return *this;
}

ByteString& ByteString::operator=(ByteView bytes) {
    assign(bytes);
    return *this;
}

ByteString& ByteString::operator+=(ByteView bytes) {
    if (bytes.size() > m_capacity - m_length) {
        *this = concat({view(), bytes});
    } else {
        write(m_length, bytes);
    }
    return *this;
}

void ByteString::assign(ByteView bytes) {
    if (bytes.size() > m_capacity) {
        *this = concat({bytes});
        return;
    }
    write(0, bytes);
    truncate(bytes.size());
}

void ByteString::allocate(size_t size) {
    clear();
    reserve(size);
}

void ByteString::reserve(size_t size) {
    if (size <= m_capacity) return;
    ByteString grown = zeros(size);
    put(grown.m_data, view());
    grown.m_length = m_length;
    swap(grown);
}

int ByteString::setLength(i64 length) {
    if (length < 0 || length > m_capacity) return kOutOfRange;
    if (length < m_length) truncate(static_cast<size_t>(length));
    m_length = static_cast<u32>(length);
    if (m_data) m_data[m_length] = 0;
    return kOk;
}

int ByteString::write(i64 offset, ByteView bytes) {
    if (bytes.empty()) return kOk;
    if (!m_data) return kNoBuffer;
    if (offset < 0 || offset > m_capacity || bytes.size() > static_cast<size_t>(m_capacity - offset))
        return kOutOfRange;
    const i64 end = put(m_data + offset, bytes) - m_data;
    return end > m_length ? setLength(end) : kOk;
}

void ByteString::clear() {
    truncate(0);
}

void ByteString::swap(ByteString& other) noexcept {
    std::swap(m_data, other.m_data);
    std::swap(m_length, other.m_length);
    std::swap(m_capacity, other.m_capacity);
}

u8* ByteString::release() {
    m_length = m_capacity = 0;
    return std::exchange(m_data, nullptr);
}

int ByteString::find(ByteView pattern) const {
    const size_t index = pattern.empty() ? std::string_view::npos : text().find(pattern.text());
    return index == std::string_view::npos ? -1 : static_cast<int>(index);
}

ByteString ByteString::toHex() const {
    return Halyard::toHex(view());
}

ByteString ByteString::toHexDump(int group, int line) const {
    const size_t digits = 2 * size();
    const auto breaks = [&](int every) { return every > 0 ? digits / static_cast<size_t>(every) : 0; };
    const auto breakBefore = [](size_t index, int every) {
        return every > 0 && index > 0 && index % static_cast<size_t>(every) == 0;
    };

    ByteString dump;
    dump.allocate(digits + breaks(group) + 2 * breaks(line));
    for (size_t i = 0; i < digits; ++i) {
        if (breakBefore(i, group)) dump += " ";
        if (breakBefore(i, line)) dump += "\r\n";
        dump += static_cast<u8>(kUpperDigits[nibble(view(), i)]);
    }
    return dump;
}

ByteString ByteString::fromHex() const {
    ByteString bytes = forOverwrite(size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<u8>(digitValue(m_data[2 * i]) << 4 | digitValue(m_data[2 * i + 1]));
    }
    return bytes;
}

void ByteString::freeBuffer() {
    wipe(m_data, m_capacity);
    std::free(m_data);
}

void ByteString::truncate(size_t length) {
    wipe(m_data + length, m_length - length);
    m_length = static_cast<u32>(length);
}

ByteString toHex(ByteView bytes) {
    ByteString hex = ByteString::forOverwrite(2 * bytes.size());
    for (size_t i = 0; i < hex.size(); ++i) hex[i] = static_cast<u8>(kLowerDigits[nibble(bytes, i)]);
    return hex;
}

}  // namespace Halyard
