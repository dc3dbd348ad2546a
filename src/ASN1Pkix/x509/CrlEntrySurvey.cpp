#include "ASN1Pkix/x509/CrlEntrySurvey.h"

#include <array>

#include "ASN1/ASN1Integer.h"
#include "ASN1/ASN1Sequence.h"
#include "ASN1Pkix/x509/RExtension.h"
#include "ASN1Pkix/x509/RRevokedCertificate.h"

namespace Halyard {
namespace {

/// The content octets of a Time as RFC 5280, 4.1.2.5.1 and 4.1.2.5.2 have DER write them: YYMMDDHHMMSSZ and
/// YYYYMMDDHHMMSSZ.
constexpr size_t kUtcTimeSize = 13;
constexpr size_t kGeneralizedTimeSize = 15;
/// The extensions of an entry that the plain reading holds at once; an entry with more is decoded in full.
constexpr size_t kPlainExtensions = 16;

/// Takes the element at the start of `input` when it has this identifier octet, its length in the form that DER
/// writes (X.690, 10.1 and 8.1.3: definite, short when it can be, else in as few octets as it takes), and some content
/// unless it may be empty. Inline, without the codec, as it runs a few times for every entry of a long list.
bool takePlain(ByteView& input, u8 identifier, ByteView& content, bool mayBeEmpty = false) {
    // A length of more than four octets is refused, and the entry then decoded in full.
    constexpr size_t kMaxLengthOctets = 4;
    if (input.size() < 2 || input[0] != identifier) return false;
    size_t header = 2;
    size_t length = input[1];
    if (length >= ber::kIndefiniteLength) {
        const size_t octets = length & ~size_t{ber::kIndefiniteLength};
        if (octets == 0 || octets > kMaxLengthOctets || input.size() < header + octets || input[header] == 0) {
            return false;
        }
        length = 0;
        for (const size_t end = header + octets; header < end; ++header) length = length << 8 | input[header];
        if (length < ber::kIndefiniteLength) return false;
    }
    if (length > input.size() - header || (length == 0 && !mayBeEmpty)) return false;
    content = input.sub(header, length);
    input = input.from(header + length);
    return true;
}

/// Whether OBJECT IDENTIFIER content is a run of subidentifiers, each in as few octets as it takes (X.690, 8.19.2).
bool isPlainOid(ByteView content) {
    constexpr u8 kMore = 0x80;
    bool starts = true;
    for (const u8 octet : content) {
        if (starts && octet == kMore) return false;
        starts = (octet & kMore) == 0;
    }
    return starts;
}

/// An extension of an entry as the plain reading finds it.
struct PlainExtension {
    ByteView oid;      ///< the whole element
    ByteView content;  ///< its content octets
    bool isCritical = false;
};

/// Takes the first Extension of `extensions` in exactly the DER shape of
///
///     Extension ::= SEQUENCE { extnID OBJECT IDENTIFIER, critical BOOLEAN DEFAULT FALSE, extnValue OCTET STRING }
///
/// (RFC 5280, 4.1), the critical flag there only as DER writes TRUE (X.690, 11.1): DER leaves it out when FALSE
/// (11.5).
bool takePlainExtension(ByteView& extensions, PlainExtension& extension) {
    constexpr u8 kBoolean = ber::identifier(Tag::Boolean);
    constexpr u8 kTrue = 0xFF;
    ByteView fields;
    if (!takePlain(extensions, ber::identifier(Tag::Sequence), fields)) return false;
    const ByteView start = fields;
    if (!takePlain(fields, ber::identifier(Tag::Oid), extension.content) || !isPlainOid(extension.content))
        return false;
    extension.oid = start.first(start.size() - fields.size());
    extension.isCritical = !fields.empty() && fields.front() == kBoolean;
    ByteView flag;
    if (extension.isCritical && (!takePlain(fields, kBoolean, flag) || flag.size() != 1 || flag[0] != kTrue)) {
        return false;
    }
    ByteView value;
    return takePlain(fields, ber::identifier(Tag::OctetString), value, true) && fields.empty();
}

/// True only for an entry in exactly the DER shape of RFC 5280, 5.1:
///
///     SEQUENCE { INTEGER, UTCTime or GeneralizedTime, SEQUENCE OF Extension }
///
/// the extensions being optional, no more than kPlainExtensions of them, each as takePlainExtension reads it, and the
/// times of the size that 4.1.2.5 gives them. Every element stands where the full decode looks for it, so the
/// extensions found are those that the full decode would find. Anything else, down to a constructed BOOLEAN or
/// extensions under another tag, is left to the full decode. `extensions` is then the content of the SEQUENCE OF.
bool readPlainEntry(ByteView entry, ByteView& extensions, ByteView& serial) {
    constexpr u8 kSequence = ber::identifier(Tag::Sequence);
    constexpr u8 kUtcTime = ber::identifier(Tag::UtcTime);
    constexpr u8 kGeneralizedTime = ber::identifier(Tag::GeneralizedTime);
    ByteView fields;
    if (!takePlain(entry, kSequence, fields) || !entry.empty()) return false;
    if (!takePlain(fields, ber::identifier(Tag::Integer), serial) || !ASN1Integer::isMinimal(serial)) return false;
    const u8 timeType = fields.empty() ? 0 : fields.front();
    ByteView date;
    if ((timeType != kUtcTime && timeType != kGeneralizedTime) || !takePlain(fields, timeType, date) ||
        date.size() != (timeType == kUtcTime ? kUtcTimeSize : kGeneralizedTimeSize)) {
        return false;
    }
    extensions = {};
    if (fields.empty()) return true;
    if (!takePlain(fields, kSequence, extensions) || !fields.empty()) return false;
    size_t count = 0;
    for (ByteView rest = extensions; !rest.empty(); ++count) {
        PlainExtension extension;
        if (count == kPlainExtensions || !takePlainExtension(rest, extension)) return false;
    }
    return true;
}

}  // namespace

std::optional<ByteView> CrlEntrySurvey::plainSerial(ByteView entry) {
    ByteView extensions;
    ByteView serial;
    if (!readPlainEntry(entry, extensions, serial)) return std::nullopt;
    return serial;
}

void CrlEntrySurvey::readEntries(ByteView entries) {
    size_t position = 0;
    for (ByteView rest = entries; !rest.empty(); ++position) {
        ByteView entry;
        if (const std::optional<ASN1Object::DefiniteElement> element = ASN1Object::definiteElement(rest)) {
            entry = rest.first(rest.size() - element->rest.size());
        } else {
            // An indefinite length, or a high tag number.
            entry = ASN1Object::firstElement(rest);
            if (entry.empty()) return noteUnread(position);
        }
        rest = rest.from(entry.size());
        readEntry(entry, position);
    }
}

void CrlEntrySurvey::readEntry(ByteView entry, size_t position) {
    ByteView extensions;
    ByteView serial;
    if (!readPlainEntry(entry, extensions, serial)) return readDecoded(entry, position);
    // Each extension is compared with those before it, read again: for the few that an entry holds, that costs less
    // than keeping a list of them.
    for (ByteView rest = extensions; !rest.empty();) {
        const size_t left = rest.size();
        PlainExtension extension;
        takePlainExtension(rest, extension);
        for (ByteView before = extensions; before.size() > left;) {
            PlainExtension earlier;
            takePlainExtension(before, earlier);
            m_hasExtensionTwice |= earlier.content == extension.content;
        }
        if (extension.isCritical) noteCritical(extension.oid, extension.content, position);
    }
}

void CrlEntrySurvey::readDecoded(ByteView entry, size_t position) {
    RRevokedCertificate revoked;
    if (revoked.fromASN1Object(entry, Copy::No) != 0) {
        noteUnread(position);
        // An extension twice bars the list whatever else is wrong with the entry.
        ASN1Sequence outline;
        constexpr int kExtensions = 2;
        if (outline.fromASN1Object(entry, Copy::No) == 0 && outline.count() > kExtensions) {
            RExtensions extensions;
            m_hasExtensionTwice |=
                extensions.fromASN1Object(outline[kExtensions], Copy::No) == RExtensions::kRepeatedId;
        }
        return;
    }
    // RExtensions has refused an extension twice as it decoded.
    for (const ByteView element : revoked.m_crlEntryExtensions) {
        RExtension extension;
        // An extnID that has no text is no extension that a reader can act on.
        if (extension.fromASN1Object(element, Copy::No) != 0) return noteUnread(position);
        extension.getExtensionID();
        if (extension.status() != 0) return noteUnread(position);
        const ByteView oid = ASN1Object::firstElement(ASN1Object::contentOf(element));
        const ByteView content = ASN1Object::contentOf(oid);
        if (extension.isCritical()) noteCritical(oid, content, position);
    }
}

void CrlEntrySurvey::noteUnread(size_t position) {
    if (!m_firstUnread) m_firstUnread = position;
}

void CrlEntrySurvey::noteCritical(ByteView oid, ByteView content, size_t position) {
    if (m_criticalIndex.try_emplace(content.text(), m_critical.size()).second) m_critical.push_back({oid, position});
}

}  // namespace Halyard
