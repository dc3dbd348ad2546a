/*
 * Parses a vectors file into TestVector paragraphs and answers lookups in them. readVectors goes
 * through the lines once, carrying the current section and whether a paragraph is open, and hands
 * each key and value to set. Storing and looking up both put the key through normalised, which is
 * why neither case nor surrounding blanks matter.
 */
#include "support/peers/Vectors.h"

#include <cctype>
#include <sstream>
#include <stdexcept>

#include "support/Files.h"

namespace Halyard::test {
namespace {

std::string trimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r";
    const size_t first = text.find_first_not_of(kBlanks);
    // The blank case goes first because substr would throw on npos.
    return first == text.npos ? "" : std::string(text.substr(first, text.find_last_not_of(kBlanks) + 1 - first));
}

std::string normalised(std::string_view key) {
    std::string result = trimmed(key);
    for (char& c : result) c = static_cast<char>(std::tolower(static_cast<u8>(c)));
    return result;
}

}  // namespace

std::string vectorsPath(std::string_view name) {
    return "/usr/lib/python3/dist-packages/cryptography_vectors/" + std::string(name);
}

bool TestVector::has(std::string_view key) const {
    return m_fields.contains(normalised(key));
}

const std::string& TestVector::text(std::string_view key) const {
    if (!has(key)) throw std::runtime_error(origin + ": no " + std::string(key));
    return m_fields.at(normalised(key));
}

ByteString TestVector::bytes(std::string_view key) const {
    const std::string& digits = text(key);
    // "abc" is read as 0a bc, but "0a bc" has five characters for four digits, so a value with
    // spaces is not padded.
    const bool odd = digits.size() % 2 != 0 && digits.find(' ') == std::string::npos;
    return hex(odd ? '0' + digits : digits);
}

void TestVector::set(std::string_view key, std::string value) {
    m_fields[normalised(key)] = std::move(value);
}

std::vector<TestVector> readVectors(std::string_view path) {
    const std::string file = path.starts_with('/') ? std::string(path) : vectorsPath(path);
    std::istringstream lines{std::string(readFile(file).text())};
    std::vector<TestVector> vectors;
    std::string section;
    bool inParagraph = false;
    int number = 0;
    for (std::string raw; std::getline(lines, raw);) {
        ++number;
        const std::string line = trimmed(raw);
        // Skipped before the paragraph logic, so a comment between two keys does not split their
        // paragraph.
        if (line.starts_with('#')) continue;
        if (line.starts_with('[')) section = line.substr(1, line.find(']') - 1);
        if (line.empty() || line.starts_with('[')) {
            inParagraph = false;
            continue;
        }
        if (!inParagraph) {
            vectors.emplace_back().section = section;
            vectors.back().origin = std::string(path) + ':' + std::to_string(number);
            inParagraph = true;
        }
        const size_t equals = line.find('=');
        // Splits at the first '='; a line without one becomes a key with an empty value, and a
        // repeated key keeps its last value.
        vectors.back().set(line.substr(0, equals), equals == line.npos ? "" : trimmed(line.substr(equals + 1)));
    }
    if (vectors.empty()) throw std::runtime_error("no vectors in " + file);
    return vectors;
}

}  // namespace Halyard::test
