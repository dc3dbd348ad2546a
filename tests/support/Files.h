#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/Bytes.h"

// Like all test support, these throw std::runtime_error when they cannot do their job, which fails the test.

namespace Halyard::test {

ByteString readFile(const std::string& path);
/// Makes the folders on the way as well.
void writeFile(const std::string& path, ByteView bytes);
bool fileExists(const std::string& path);
/// The files under a folder, at any depth: relative to it, with '/', sorted. None for a missing folder.
std::vector<std::string> listFiles(const std::string& folder);

/// The path of a file under tests/: testsPath("data/pki/root.der").
std::string testsPath(std::string_view name);
/// The contents of a file under tests/data: fixture("pki/root.der").
ByteString fixture(std::string_view name);

/// A new, empty folder that is removed with all it holds.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// Written with '/' on every platform, and without one at the end.
    const std::string& path() const { return m_path; }
    std::string path(std::string_view name) const { return m_path + '/' + std::string(name); }

    /// Writes a file and gives its path.
    std::string put(std::string_view name, ByteView bytes) const;
    ByteString get(std::string_view name) const { return readFile(path(name)); }
    bool has(std::string_view name) const { return fileExists(path(name)); }
    std::vector<std::string> files() const { return listFiles(m_path); }

private:
    std::string m_path;
};

}  // namespace Halyard::test
