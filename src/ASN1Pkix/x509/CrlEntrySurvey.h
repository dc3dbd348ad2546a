#pragma once

#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Platform/ByteView.h"

namespace Halyard {

/// What one pass over the entries of a CRL learns of their extensions (RFC 5280, 5.3), so that neither an extension
/// twice in an entry nor a critical one that is not understood needs another pass: the extnID and critical flag of
/// each extension. An entry in the plain DER shape of revokedCertificates is read without the codec; any other is
/// decoded in full as RRevokedCertificate, and one that does not decode is noted for its reader to refuse.
class CrlEntrySurvey {
public:
    /// A critical extension, by its extnID, and the first entry that carries it marked critical.
    struct Critical {
        ByteView oid;  ///< the whole OBJECT IDENTIFIER element
        size_t firstEntry;
    };

    /// Reads the content of revokedCertificates, every entry to the last.
    void readEntries(ByteView entries);
    /// Reads one entry, the one at this position of its list.
    void readEntry(ByteView entry, size_t position);

    /// The content of the serial number of an entry in the plain DER shape, which decodes as RRevokedCertificate
    /// wherever its serial and times have content that their types take; none for an entry of any other shape.
    static std::optional<ByteView> plainSerial(ByteView entry);

    /// Whether an entry holds an extension twice.
    bool hasExtensionTwice() const { return m_hasExtensionTwice; }
    /// The first entry that is no RRevokedCertificate, or whose list stops being elements there.
    std::optional<size_t> firstUnread() const { return m_firstUnread; }
    /// Every extnID found marked critical, once, in the order first met. Views into the entries.
    const std::vector<Critical>& critical() const { return m_critical; }

private:
    void noteUnread(size_t position);
    void noteCritical(ByteView oid, ByteView content, size_t position);
    void readDecoded(ByteView entry, size_t position);

    bool m_hasExtensionTwice = false;
    std::optional<size_t> m_firstUnread;
    std::vector<Critical> m_critical;
    /// By the content octets of the extnID, which has one form for each OID (X.690, 8.19.2).
    std::unordered_map<std::string_view, size_t> m_criticalIndex;
};

}  // namespace Halyard
