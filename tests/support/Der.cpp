/*
 * Builds, takes apart and alters DER for tests. Reading goes through firstElement, which checks
 * the length; building goes through tlv, which works it out. A replacement deep inside a structure
 * uses both, so the lengths around it stay right. Malformed input and bad indexes throw.
 */
#include "support/Der.h"

#include <algorithm>
#include <memory>
#include <span>
#include <sstream>
#include <stdexcept>

namespace Halyard::test {
namespace {

// Serves three rules: the long form of a length, the continuation of an OID arc and the sign of an
// INTEGER.
constexpr u8 kHighBit = 0x80;

/// The digits of a number in base 2^bits, most significant first.
std::vector<u8> digits(u64 value, int bits) {
    std::vector<u8> result;
    // The body runs before the test, so zero still gives one digit. In base 128, 300 gives 2 and
    // 44.
    do {
        result.insert(result.begin(), static_cast<u8>(value & ((1u << bits) - 1)));
    } while (value >>= bits);
    return result;
}

struct Element {
    ByteView whole;
    ByteView contents;
};

// Both views borrow from the input, and bytes after the element are ignored.
Element firstElement(ByteView der) {
    if (der.size() < 2 || der[1] == kHighBit) throw std::runtime_error("not a definite-length element");
    const size_t lengthBytes = der[1] > kHighBit ? der[1] - kHighBit : 0;
    size_t length = lengthBytes ? 0 : der[1];
    // Long form: 82 01 00 announces two length bytes, which give 1 * 256 + 0 = 256.
    for (const u8 byte : der.sub(2, lengthBytes)) length = length << 8 | byte;
    const size_t header = 2 + lengthBytes;
    if (header + length > der.size()) throw std::runtime_error("truncated element");
    return {der.first(header + length), der.sub(header, length)};
}

ByteString replaceAt(ByteView der, std::span<const size_t> path, ByteView replacement) {
    if (path.empty()) return ByteString(replacement);
    std::vector<ByteString> children = derChildren(der);
    // Each level is rebuilt on the way back up, so every enclosing length follows the new size.
    children.at(path[0]) = replaceAt(children.at(path[0]), path.subspan(1), replacement);
    ByteString contents;
    for (const ByteString& child : children) contents += child;
    return tlv(der[0], {contents});
}

}  // namespace

ByteString tlv(u8 tag, std::initializer_list<ByteView> parts) {
    const ByteString contents = ByteString::concat(parts);
    std::vector<u8> header = digits(contents.size(), 8);
    // Taken before the tag is added, so the header's size is the number of length bytes: 200 gives
    // 81 C8.
    if (contents.size() >= kHighBit) header.insert(header.begin(), static_cast<u8>(kHighBit | header.size()));
    header.insert(header.begin(), tag);
    return ByteString::concat({header, contents});
}

ByteString indefiniteTlv(u8 tag, std::initializer_list<ByteView> parts) {
    const u8 header[] = {tag, kHighBit};
    return ByteString::concat({header, ByteString::concat(parts), hex("0000")});
}

ByteString derOid(std::string_view dotted) {
    std::vector<u64> arcs;
    std::istringstream text{std::string(dotted)};
    for (std::string arc; std::getline(text, arc, '.');) arcs.push_back(std::stoull(arc));
    // The first two arcs share one number: 1.2 becomes 40 * 1 + 2 = 42.
    arcs.at(1) += 40 * arcs[0];

    ByteString contents;
    for (const u64 arc : std::span(arcs).subspan(1)) {
        std::vector<u8> septets = digits(arc, 7);
        // All but the last septet carry the bit: 840 = 6 * 128 + 72 becomes 86 48.
        std::for_each(septets.begin(), septets.end() - 1, [](u8& septet) { septet |= kHighBit; });
        contents += septets;
    }
    return tlv(0x06, {contents});
}

ByteString derInteger(u64 value) {
    std::vector<u8> contents = digits(value, 8);
    // A leading zero keeps the number positive: 128 is 00 80.
    if (contents[0] & kHighBit) contents.insert(contents.begin(), 0);
    return tlv(0x02, {contents});
}

ByteString derContents(ByteView der) {
    return ByteString(firstElement(der).contents);
}

std::vector<ByteString> derChildren(ByteView der) {
    std::vector<ByteString> children;
    for (ByteView rest = firstElement(der).contents; !rest.empty(); rest = rest.from(children.back().size())) {
        children.emplace_back(firstElement(rest).whole);
    }
    return children;
}

ByteString derAt(ByteView der, std::initializer_list<size_t> path) {
    ByteString element(der);
    for (const size_t index : path) element = derChildren(element).at(index);
    return element;
}

ByteString derReplace(ByteView der, std::initializer_list<size_t> path, ByteView replacement) {
    return replaceAt(der, {path.begin(), path.size()}, replacement);
}

void forEachTruncation(ByteView bytes, const std::function<void(ByteView)>& check) {
    for (size_t size = 0; size < bytes.size(); ++size) {
        // An allocation of the exact size lets a memory checker notice a read past the end.
        const auto prefix = std::make_unique<u8[]>(size);
        std::copy_n(bytes.data(), size, prefix.get());
        check({prefix.get(), size});
    }
}

}  // namespace Halyard::test
