#pragma once

#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// Encodes a record's SEQUENCE a line a field:
///
///     SequenceWriter out(*this, der);
///     out.field(m_version, "m_version", 1);
///     out.optional(kHasCrls, m_crls, "m_crls", 2);
///     return out.finish();
///
/// Members are written under the tagging they carry. The first failure writes the record's error frame and turns the
/// remaining calls into no-ops.
class SequenceWriter {
public:
    SequenceWriter(SETCodeBase& record, DerBuilder& der) : m_record(record), m_der(der), m_start(der.mark()) {}

    void field(ASN1Value& member, const char* name, int step, Site site = {});
    void optional(unsigned presenceBit, ASN1Value& member, const char* name, int step, Site site = {});
    /// A member inside an [n] EXPLICIT wrapper that it does not carry itself: the counterpart of wrappedIn.
    void wrapped(int n, ASN1Value& member, const char* name, int step, Site site = {});

    /// An open type: one complete element, which must outlive the encoding (as a member does).
    void raw(ByteView element) { m_der.add(element); }
    void wrapped(int n, ByteView element);

    /// Closes the SEQUENCE under the record's own tagging. Returns 0, or the step of the first failure.
    [[nodiscard]] int finish();

private:
    void closeWrapper(DerBuilder::Mark start, int n);

    SETCodeBase& m_record;
    DerBuilder& m_der;
    DerBuilder::Mark m_start;
    int m_result = 0;
};

}  // namespace Halyard
