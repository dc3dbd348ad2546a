#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/Bytes.h"

namespace Halyard::test {

/// The path of a file of Debian's python3-cryptography-vectors: vectorsPath("hashes/SHA2/SHA256ShortMsg.rsp").
std::string vectorsPath(std::string_view name);

/// One paragraph of "Key = value" lines. Keys are matched without regard to case.
class TestVector {
public:
    bool has(std::string_view key) const;
    const std::string& text(std::string_view key) const;
    /// A hexadecimal value; an odd number of digits is read as if a 0 stood first.
    ByteString bytes(std::string_view key) const;
    int number(std::string_view key) const { return std::stoi(text(key)); }
    void set(std::string_view key, std::string value);

    /// What stood in the last [brackets] above: "ENCRYPT", "P-256,SHA-256", "mod = 2048".
    std::string section;
    /// The file and line, for SCOPED_TRACE.
    std::string origin;

private:
    std::map<std::string, std::string> m_fields;
};

/// The paragraphs of a NIST-style file, of which there must be some. A relative path is taken as for vectorsPath.
std::vector<TestVector> readVectors(std::string_view path);

}  // namespace Halyard::test
