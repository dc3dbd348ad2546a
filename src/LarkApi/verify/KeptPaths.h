#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <string>

#include "Util/ByteString.h"

namespace Halyard {

/// The paths that a handle keeps from one call for the next, root first, by the issuer name of their end entity:
/// neither trusted nor validated, each is validated again where it is used. What is kept is bounded: at most
/// kMaxPaths paths and kMaxBytes of names and paths together, the oldest dropped first; a path that does not fit
/// within the bound alone is not kept.
class KeptPaths {
public:
    static constexpr size_t kMaxPaths = 256;
    static constexpr size_t kMaxBytes = size_t{4} << 20;

    /// The path kept under `key`, or null.
    const ByteString* find(const std::string& key) const;
    /// Keeps `path` under `key` as the newest, in place of what was kept there.
    void keep(const std::string& key, const ByteString& path);
    void drop(const std::string& key);

    bool empty() const { return m_paths.empty(); }
    size_t size() const { return m_paths.size(); }
    /// The names and paths kept, in octets.
    size_t bytes() const { return m_bytes; }

private:
    struct Entry {
        std::string key;
        ByteString path;
    };
    static size_t sizeOf(const Entry& entry) { return entry.key.size() + entry.path.size(); }

    std::list<Entry> m_byAge;  ///< oldest first
    std::map<std::string, std::list<Entry>::iterator, std::less<>> m_paths;
    size_t m_bytes = 0;
};

}  // namespace Halyard
