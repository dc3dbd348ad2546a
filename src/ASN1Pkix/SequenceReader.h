#pragma once

#include "ASN1/ASN1Sequence.h"
#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// The tag that a field is recognised by, and how the member is got out from under it. A Tag converts to one.
struct FieldTag {
    enum class Kind : u8 { Any, Universal, Tagged, Implicit, Explicit, Wrapped };

    constexpr FieldTag(Tag type) : kind(Kind::Universal), number(static_cast<int>(type)) {}
    constexpr FieldTag(Kind ofKind, int tagNumber) : kind(ofKind), number(tagNumber) {}

    Kind kind;
    int number;
};

/// No test: the member's decoder refuses what it cannot read.
constexpr FieldTag kAnyTag{FieldTag::Kind::Any, 0};
/// [n], read by the member as it finds it: a primitive element as IMPLICIT, a constructed one as EXPLICIT.
constexpr FieldTag tagged(int n) {
    return {FieldTag::Kind::Tagged, n};
}
/// [n] IMPLICIT in place of a constructed type's own tag.
constexpr FieldTag implicitTag(int n) {
    return {FieldTag::Kind::Implicit, n};
}
/// [n] EXPLICIT around a universal type, which the member reads with the tag: the wrapper must hold exactly one
/// element of the universal class, so that no other element is read in its place (X.690 8.14.2).
constexpr FieldTag explicitTag(int n) {
    return {FieldTag::Kind::Explicit, n};
}
/// [n] EXPLICIT, stepped over before the member sees the element: for a CHOICE or an open type.
constexpr FieldTag wrappedIn(int n) {
    return {FieldTag::Kind::Wrapped, n};
}

/// The step numbers of a field's failures. A field names only those that it can meet.
struct FieldSteps {
    int tag = 0;     ///< the component is missing or has another tag
    int fetch = 0;   ///< the component of a field without a tag test is missing
    int decode = 0;  ///< the member refuses the component
    /// The label and message of the tag failure, by default "<field> component is not ASN1_TAG_<TYPE>." or
    /// "<field> option number is not <n>.".
    const char* what = "asnSeq";
    const char* message = nullptr;
};

/// The failure of a test of the component count. The message defaults to "The number of components is not <n>.", or
/// "At least <n> components are required." ("At least 1 component is required.").
struct CountStep {
    int step = 2;
    const char* what = "asnSeq";
    const char* message = nullptr;
};

/// Decodes a record's SEQUENCE a line a field:
///
///     SequenceReader in(*this, der, copy);
///     in.atLeast(1);
///     in.field(m_version, "m_version", Tag::Integer, {.tag = 5, .decode = 4});
///     in.optional(kHasCrls, m_crls, "m_crls", implicitTag(1), {.decode = 7});
///     return in.result();
///
/// The first failure writes the record's error frame and turns the remaining calls into no-ops. A record is read to
/// its end: `result` refuses a component that no field took, whether it follows the last field, repeats an optional
/// one or stands out of the grammar's order (an optional field is looked for only in its own place). A record whose
/// module has an extension marker says so with `restMayFollow`.
class SequenceReader {
public:
    /// Clears the record's presence bits, splits the SEQUENCE (step 1) and gives the record the tagging found.
    SequenceReader(SETCodeBase& record, ByteView der, Copy copy, Site site = {});

    // Each also fixes how many components the required fields need, and so how many are spare for optional ones.
    void exactly(int count, CountStep failure = {}, Site site = {});
    void atLeast(int count, CountStep failure = {}, Site site = {});

    /// A required field. `Member` is an ASN1Value, or for an open type a ByteString (always a copy) or Octets.
    template <class Member>
    void field(Member& member, const char* name, FieldTag tag, const FieldSteps& steps, Site site = {}) {
        if (require(name, tag, steps, site)) read(member, name, tag, steps, site);
    }
    template <class Member>
    void field(Member& member, const char* name, const FieldSteps& steps, Site site = {}) {
        field(member, name, kAnyTag, steps, site);
    }

    /// An OPTIONAL or DEFAULT field: read, and its presence bit set, when nextIs(tag). Returns whether it was.
    template <class Member>
    bool optional(unsigned presenceBit, Member& member, const char* name, FieldTag tag, const FieldSteps& steps = {},
                  Site site = {}) {
        saw(steps);
        return nextIs(tag) && trailing(presenceBit, member, name, tag, steps, site);
    }
    /// An OPTIONAL field that a spare component must be: another tag there fails at `steps.tag`.
    template <class Member>
    bool trailing(unsigned presenceBit, Member& member, const char* name, FieldTag tag, const FieldSteps& steps,
                  Site site = {}) {
        saw(steps);
        if (!hasSpare()) return false;
        --m_spare;
        field(member, name, tag, steps, site);
        return m_record.markPresent(presenceBit, m_result) == 0;
    }

    // For what the calls above cannot say.

    bool ok() const { return m_result == 0; }
    int count() const { return m_sequence.count(); }
    /// Whether a component is left over from what the required fields need.
    bool hasSpare() const { return ok() && m_spare > 0 && m_next < count(); }
    /// Whether the next component has this tag: tells the alternatives of a required CHOICE apart.
    bool nextHas(FieldTag tag) const;
    /// Whether a spare component is left and the next one has this tag.
    bool nextIs(FieldTag tag) const { return hasSpare() && nextHas(tag); }
    /// The next component, for the record to decode itself; no bytes after a failure.
    ByteView take(const char* name, FieldTag tag, const FieldSteps& steps, Site site = {});
    /// Fails, unless an earlier call has.
    void fail(int step, const char* what, Cause cause = {}, Site site = {});
    /// Fails at `step` when a component is left that no field took: one in a place or under a tag that the record
    /// does not know, which it must not read as an absent field.
    void nothingLeft(int step, Site site = {});
    /// For a SEQUENCE whose module ends it with an extension marker (X.680 52): the components after the last field
    /// are those of a later version, which X.690 has a decoder pass over.
    void restMayFollow() { m_restMayFollow = true; }

    /// 0, or the step of the first failure so far.
    int status() const { return m_result; }
    /// Ends the decode: 0, or the step of the first failure. A component that is left fails at the step after the
    /// highest that the record gave the reader, unless the record has called `nothingLeft` with its own.
    [[nodiscard]] int result(Site site = {}) {
        if (!m_restMayFollow) nothingLeft(m_lastStep + 1, site);
        return m_result;
    }

private:
    bool require(const char* name, FieldTag tag, const FieldSteps& steps, Site site);
    ByteView next(const char* name, FieldTag tag, const FieldSteps& steps, Site site);
    void read(ASN1Value& member, const char* name, FieldTag tag, const FieldSteps& steps, Site site);
    void read(ByteString& member, const char* name, FieldTag tag, const FieldSteps& steps, Site site);
    void read(Octets& member, const char* name, FieldTag tag, const FieldSteps& steps, Site site);

    /// Keeps the highest step that the record gave: a leftover component fails at the one after it.
    void saw(int step) { m_lastStep = step > m_lastStep ? step : m_lastStep; }
    void saw(const FieldSteps& steps) {
        for (const int step : {steps.tag, steps.fetch, steps.decode}) saw(step);
    }

    SETCodeBase& m_record;
    ASN1Sequence m_sequence;
    Copy m_copy;
    int m_next = 0;
    int m_spare = 0;
    int m_result = 0;
    int m_lastStep = 1;
    bool m_restMayFollow = false;
};

}  // namespace Halyard
