#pragma once

#include <optional>

#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// Time ::= CHOICE {                                                 (RFC 5280, 4.1.2.5)
///     utcTime      UTCTime,
///     generalTime  GeneralizedTime }
///
/// A decoded time is written back as it was received for as long as it is not changed, because signatures cover its
/// text. A tag that the owner sets, before encoding or decoding, is EXPLICIT whatever its mode.
class RTime : public SETCodeBase {
public:
    static constexpr unsigned kUtcTime = 1;  ///< written as a GeneralizedTime from 2050 on
    static constexpr unsigned kGeneralTime = 2;

    RTime() : SETCodeBase("RTime") {}

    void setTime(i64 time, unsigned alternative = kUtcTime) {
        m_time = time;
        m_date = time >= 0 ? std::optional<i64>(time) : std::nullopt;
        m_ucBitMask = alternative;
    }

    /// Seconds since 1970, UTC. Negative for an earlier time, which m_timeText then spells out.
    i64 m_time = 0;
    ByteString m_timeText;
    /// The date as received, before 1970 as after, for a text that prints it; none for one that is no date.
    std::optional<i64> m_date;

    /// The time as a text that prints dates shows it: the date received, else m_time.
    i64 printedTime() const { return m_date.value_or(m_time); }

private:
    struct Received {
        unsigned alternative = 0;
        i64 time = 0;
        ByteString text;
    };

    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;

    void receive(unsigned alternative, i64 time, ByteView text, std::optional<i64> date);
    bool isAsReceived() const;
    int encodeAlternative(DerBuilder& der);

    Received m_received;
};

}  // namespace Halyard
