/*
 * Walks the components of a SEQUENCE in order and hands them to a record's fields. The constructor
 * splits the input, count checks compare the number of components, and each field then goes
 * through require, which tests the tag, and next, which advances m_next. The first failure is kept
 * in m_result and later ones do not replace it, so a record can list its fields without checking
 * after each. Fields must be read in the order of their encoding.
 */
#include "ASN1Pkix/SequenceReader.h"

#include "Util/Format.h"

namespace Halyard {
namespace {

const char* typeName(Tag type) {
    switch (type) {
        case Tag::Boolean: return "BOOLEAN";
        case Tag::Integer: return "INTEGER";
        case Tag::BitString: return "BITSTRING";
        case Tag::OctetString: return "OCTETSTRING";
        case Tag::Null: return "NULLTAG";
        case Tag::Oid: return "OID";
        case Tag::Enumerated: return "ENUMERATED";
        case Tag::Utf8String: return "UTF8STRING";
        case Tag::Sequence: return "SEQUENCE";
        case Tag::Set: return "SET";
        case Tag::PrintableString: return "PRINTABLESTRING";
        case Tag::T61String: return "T61STRING";
        case Tag::Ia5String: return "IA5STRING";
        case Tag::UtcTime: return "UTCTIME";
        case Tag::GeneralizedTime: return "GENERALIZEDTIME";
        case Tag::VisibleString: return "VISIBLESTRING";
        case Tag::BmpString: return "BMPSTRING";
        // No record has a field of these.
        case Tag::NumericString:
        case Tag::VideotexString:
        case Tag::GraphicString:
        case Tag::GeneralString:
        case Tag::UniversalString:
        case Tag::None: break;
    }
    return "";
}

// Drops a leading "m_" from the name: an INTEGER field m_version gives "version component is not
// ASN1_TAG_INTEGER."
std::string wrongTagMessage(const char* memberName, FieldTag tag) {
    const char* field = std::string_view(memberName).starts_with("m_") ? memberName + 2 : memberName;
    return tag.kind == FieldTag::Kind::Universal
               ? formatText("%s component is not ASN1_TAG_%s.", field, typeName(static_cast<Tag>(tag.number)))
               : formatText("%s option number is not %d.", field, tag.number);
}

}  // namespace

SequenceReader::SequenceReader(SETCodeBase& record, ByteView der, Copy copy, Site site)
    : m_record(record), m_copy(copy) {
    // A record that is decoded again must not keep presence bits from its former content.
    record.m_ucBitMask = 0;
    m_sequence.m_ucImplicit = record.m_ucImplicit;
    // Only splits the input, so it borrows whatever m_copy says; the copying is left to the
    // fields.
    if (m_sequence.fromASN1Object(der, Copy::No) != 0) {
        fail(1, "asnSeq", m_sequence, site);
        return;
    }
    record.copyTagging(m_sequence);
    m_spare = count();
}

void SequenceReader::exactly(int count, CountStep failure, Site site) {
    saw(failure.step);
    m_spare = m_sequence.count() - count;
    if (m_spare == 0) return;
    const std::string usual = formatText("The number of components is not %d.", count);
    fail(failure.step, failure.what, failure.message ? failure.message : usual.c_str(), site);
}

void SequenceReader::atLeast(int count, CountStep failure, Site site) {
    saw(failure.step);
    // With 5 components and a minimum of 3 this leaves 2 to spare; a negative result means too
    // few.
    m_spare = m_sequence.count() - count;
    if (m_spare >= 0) return;
    const std::string usual =
        formatText("At least %d %s required.", count, count == 1 ? "component is" : "components are");
    fail(failure.step, failure.what, failure.message ? failure.message : usual.c_str(), site);
}

ByteView SequenceReader::take(const char* name, FieldTag tag, const FieldSteps& steps, Site site) {
    return require(name, tag, steps, site) ? next(name, tag, steps, site) : ByteView();
}

void SequenceReader::fail(int step, const char* what, Cause cause, Site site) {
    // A field list that lacks the step must not turn a failure into success.
    constexpr int kUnnumberedStep = 99;
    saw(step);
    // A step of 0 would read as success, so it is reported as 99.
    if (ok()) m_result = m_record.fail(step != 0 ? step : kUnnumberedStep, what, cause, site);
}

void SequenceReader::nothingLeft(int step, Site site) {
    // m_next counts from 0: when two of three components were read, the message names component 2.
    if (ok() && m_next < count())
        fail(step, "asnSeq", formatText("Component No(%d) is none of the fields.", m_next), site);
}

bool SequenceReader::nextHas(FieldTag tag) const {
    switch (tag.kind) {
        case FieldTag::Kind::Any: return m_next < count();
        case FieldTag::Kind::Universal: return m_sequence.componentIs(m_next, static_cast<Tag>(tag.number));
        default: return m_sequence.componentIsTagged(m_next, tag.number);
    }
}

bool SequenceReader::require(const char* name, FieldTag tag, const FieldSteps& steps, Site site) {
    saw(steps);
    // After an earlier failure this returns false without reporting anything new.
    if (!ok() || nextHas(tag)) return ok();
    if (tag.kind == FieldTag::Kind::Any) {
        // Called for its effect on the status of m_sequence, which the next line passes on as the
        // cause.
        m_sequence.getComponent(m_next);
        fail(steps.fetch, "asnSeq", m_sequence, site);
    } else {
        fail(steps.tag, steps.what, steps.message ? steps.message : wrongTagMessage(name, tag), site);
    }
    return false;
}

ByteView SequenceReader::next(const char* name, FieldTag tag, const FieldSteps& steps, Site site) {
    const ByteView component = m_sequence[m_next++];
    if (tag.kind != FieldTag::Kind::Wrapped && tag.kind != FieldTag::Kind::Explicit) return component;
    // X.690 8.14.2: the EXPLICIT tag holds the member's one element, and nothing after it.
    const ByteView inner = ASN1Object::contentOf(component);
    // The class bits are zero for a universal tag: 0x30 & 0xC0 is 0, but 0xA0 & 0xC0 is 0x80.
    const bool universal = !inner.empty() && (inner.front() & ber::kClassMask) == 0;
    // Only Explicit demands a universal tag inside; a Wrapped field may hold an element with a tag
    // of another class.
    if (!ASN1Object::isOneElement(inner) || (tag.kind == FieldTag::Kind::Explicit && !universal)) {
        fail(steps.decode, name, "The EXPLICIT tag does not hold exactly one element of the field's type.", site);
        return {};
    }
    // A Wrapped member sees just the inner element, while an Explicit one gets the outer tag too
    // and decodes it itself.
    return tag.kind == FieldTag::Kind::Wrapped ? inner : component;
}

void SequenceReader::read(ASN1Value& member, const char* name, FieldTag tag, const FieldSteps& steps, Site site) {
    // For Any, the member keeps the mode that it was given beforehand.
    if (tag.kind != FieldTag::Kind::Any) member.m_ucImplicit = tag.kind == FieldTag::Kind::Implicit;
    // The wrapper is taken off before the member decodes, so a tag left from earlier use must not
    // be expected.
    if (tag.kind == FieldTag::Kind::Wrapped) member.clearTag();
    const ByteView component = next(name, tag, steps, site);
    // next may have failed on the wrapper; the member is then not decoded.
    if (ok() && member.fromASN1Object(component, m_copy) != 0) fail(steps.decode, name, member, site);
}

void SequenceReader::read(ByteString& member, const char* name, FieldTag tag, const FieldSteps& steps, Site site) {
    // A ByteString owns its bytes, so m_copy plays no part here, unlike for Octets below.
    member = next(name, tag, steps, site);
}

void SequenceReader::read(Octets& member, const char* name, FieldTag tag, const FieldSteps& steps, Site site) {
    member.assign(next(name, tag, steps, site), m_copy);
}

}  // namespace Halyard
