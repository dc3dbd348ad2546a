/*
 * Keeps paths in two containers that must change together: a list in order of age owns the
 * entries, and a map finds each entry's place in it by key.
 */
#include "LarkApi/verify/KeptPaths.h"

namespace Halyard {

const ByteString* KeptPaths::find(const std::string& key) const {
    const auto found = m_paths.find(key);
    return found == m_paths.end() ? nullptr : &found->second->path;
}

void KeptPaths::keep(const std::string& key, const ByteString& path) {
    drop(key);
    const size_t size = key.size() + path.size();
    if (size > kMaxBytes) return;
    while (!m_byAge.empty() && (m_paths.size() == kMaxPaths || m_bytes + size > kMaxBytes)) {
        drop(m_byAge.front().key);
    }
    m_byAge.push_back({key, path});
    m_paths.emplace(key, std::prev(m_byAge.end()));
    m_bytes += size;
}

void KeptPaths::drop(const std::string& key) {
    const auto found = m_paths.find(key);
    if (found == m_paths.end()) return;
    m_bytes -= sizeOf(*found->second);
    // When keep evicts, `key` lives inside this very entry, so it must not be read after this
    // line.
    m_byAge.erase(found->second);
    m_paths.erase(found);
}

}  // namespace Halyard
