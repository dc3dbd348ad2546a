/*
 * Reads and writes an extension whose critical flag may be absent, which means false.
 */
#include "ASN1Pkix/x509/RExtension.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

bool RExtension::isCritical() const {
    // One nonzero octet is enough: FF and 01 are both critical, 00 is not.
    return m_critical.getValue().text().find_first_not_of('\0') != std::string_view::npos;
}

int RExtension::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    if (in.count() != 2 && in.count() != 3) {
        in.fail(2, "asnSeq.getComponentCount()", "The number of components is not 2 or 3.");
    }
    // With two components m_critical is not read, so a reused object would keep its earlier flag.
    m_critical.setValue(false);
    in.field(m_extnID, "m_extnID", Tag::Oid, {.tag = 5, .decode = 4, .what = "m_extnID"});
    if (in.count() == 3) in.field(m_critical, "m_critical", Tag::Boolean, {.tag = 8, .decode = 7});
    in.field(m_extnValue, "m_extnValue", Tag::OctetString, {.tag = 11, .decode = 10});
    return in.result();
}

int RExtension::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_extnID, "m_extnID", 1);
    // DER omits a default value, so a FALSE that was spelled out is dropped here.
    if (isCritical()) out.field(m_critical, "m_critical", 2);
    out.field(m_extnValue, "m_extnValue", 3);
    return out.finish();
}

}  // namespace Halyard
