/*
 * Reads and writes a time that is either a UTCTime or a GeneralizedTime. Decoding picks the
 * alternative by its first octet and passes the result to receive(), which stores it twice: in the
 * public members and in m_received. Encoding compares the two. While they agree the received text
 * goes out again; otherwise a new element is built from m_time, or from m_timeText when m_time is
 * negative.
 */
#include "ASN1Pkix/x509/RTime.h"

#include "ASN1/ASN1GeneralizedTime.h"
#include "ASN1/ASN1UTCTime.h"

namespace Halyard {

int RTime::decode(ByteView der, Copy copy) {
    // A failed decode leaves no alternative chosen, so a later encode fails instead of writing the
    // previous time.
    m_ucBitMask = 0;
    if (m_ucTaggedType != TagMode::None) {
        const MethodScope scope(*this);
        if (skipTagLength(der) != 0) der = {};
    }
    if (der.empty()) return failUnknownChoice(4);

    if (der.front() == ber::identifier(Tag::UtcTime)) {
        ASN1UTCTime time;
        if (const int step = decodeMember(time, "asnUtcTime", der, copy, 2)) return step;
        receive(kUtcTime, time.m_UTCTime, time.getValue(), time.m_date);
    } else if (der.front() == ber::identifier(Tag::GeneralizedTime)) {
        ASN1GeneralizedTime time(ASN1GeneralizedTime::Before1970::Accept);
        if (const int step = decodeMember(time, "asnGeneralTime", der, copy, 3)) return step;
        receive(kGeneralTime, time.m_GMTTime, time.getValue(), time.m_date);
    } else {
        return failUnknownChoice(4);
    }
    return 0;
}

int RTime::encode(DerBuilder& der) {
    const DerBuilder::Mark start = der.mark();
    if (const int step = encodeAlternative(der)) return step;
    wrapChoice(der, start);
    return 0;
}

void RTime::receive(unsigned alternative, i64 time, ByteView text, std::optional<i64> date) {
    m_ucBitMask = m_received.alternative = alternative;
    m_time = m_received.time = time;
    m_date = date;
    m_received.text = text;
    // From 1970 on the number is enough; only a negative time needs its text to be written again.
    m_timeText = time < 0 ? text : ByteView();
}

bool RTime::isAsReceived() const {
    // m_date takes no part, so changing it alone still writes the received text.
    return m_ucBitMask == m_received.alternative && m_time == m_received.time &&
           (m_time >= 0 || m_timeText == m_received.text);
}

int RTime::encodeAlternative(DerBuilder& der) {
    if (m_ucBitMask != kUtcTime && m_ucBitMask != kGeneralTime) return failNothingChosen(3);

    if (isAsReceived()) {
        const DerBuilder::Mark start = der.mark();
        der.add(m_received.text);
        der.wrap(start, 0, static_cast<u32>(m_ucBitMask == kUtcTime ? Tag::UtcTime : Tag::GeneralizedTime));
    } else if (m_ucBitMask == kUtcTime && m_time < ASN1UTCTime::kEndOfRange) {
        ASN1UTCTime time;
        if ((m_time < 0 ? time.setValue(m_timeText) : time.setUTCTime(m_time)) != 0) return fail(1, "asnUtcTime", time);
        der.keep(time.takeASN1Object());
    } else {
        // kUtcTime also comes here once m_time reaches kEndOfRange: a changed time in 2050 goes
        // out as a GeneralizedTime.
        ASN1GeneralizedTime time;
        if (m_time < 0 && time.setValue(m_timeText) != 0) return fail(1, "asnGeneralTime", time);
        if (m_time >= 0 && time.setGMTTime(m_time) != 0) return fail(2, "asnGeneralTime", time);
        der.keep(time.takeASN1Object());
    }
    return 0;
}

}  // namespace Halyard
