/*
 * Reads, writes and lists files for the tests, and keeps temporary folders. Fixtures are found by
 * way of LARK_TESTS_DIR, and TempDir builds on the free functions, so its errors are theirs.
 */
#include "support/Files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace Halyard::test {

namespace fs = std::filesystem;

ByteString readFile(const std::string& path) {
    // Opening at the end makes tellg give the size; the read then has to go back to 0.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) throw std::runtime_error("cannot open " + path);
    ByteString bytes = ByteString::zeros(static_cast<size_t>(file.tellg()));
    if (!file.seekg(0).read(reinterpret_cast<char*>(bytes.data()), bytes.length())) {
        throw std::runtime_error("cannot read " + path);
    }
    return bytes;
}

void writeFile(const std::string& path, ByteView bytes) {
    // A path without a slash names a file in the current folder, and no folder is made.
    if (const size_t slash = path.rfind('/'); slash != std::string::npos)
        fs::create_directories(path.substr(0, slash + 1));
    std::ofstream file(path, std::ios::binary);
    // The flush brings a failed write to light here, while it can still be thrown.
    if (!(file << bytes.text() << std::flush)) throw std::runtime_error("cannot write " + path);
}

bool fileExists(const std::string& path) {
    return fs::exists(path);
}

std::vector<std::string> listFiles(const std::string& folder) {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) names.push_back(entry.path().lexically_relative(folder).generic_string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string testsPath(std::string_view name) {
    return LARK_TESTS_DIR "/" + std::string(name);
}

ByteString fixture(std::string_view name) {
    return readFile(testsPath("data/" + std::string(name)));
}

TempDir::TempDir() {
    std::random_device random;
    // create_directory returns false for a folder that already exists, so a name in use is drawn
    // again.
    do {
        m_path = (fs::temp_directory_path() / ("lark-" + std::to_string(random()))).generic_string();
    } while (!fs::create_directory(m_path));
}

TempDir::~TempDir() {
    // With an error code remove_all reports a failure without throwing, which a destructor must
    // not do.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

std::string TempDir::put(std::string_view name, ByteView bytes) const {
    writeFile(path(name), bytes);
    return path(name);
}

}  // namespace Halyard::test
