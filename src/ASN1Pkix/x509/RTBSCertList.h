#pragma once

#include "ASN1/ASN1Integer.h"
#include "ASN1Pkix/name/RRDNSequence.h"
#include "ASN1Pkix/x509/CrlEntrySurvey.h"
#include "ASN1Pkix/x509/RAlgorithmIdentifier.h"
#include "ASN1Pkix/x509/RExtensions.h"
#include "ASN1Pkix/x509/RTime.h"

namespace Halyard {

/// TBSCertList ::= SEQUENCE {                                        (RFC 5280, 5.1)
///     version              Version OPTIONAL,
///     signature            AlgorithmIdentifier,
///     issuer               Name,
///     thisUpdate           Time,
///     nextUpdate           Time OPTIONAL,
///     revokedCertificates  SEQUENCE OF SEQUENCE { ... } OPTIONAL,
///     crlExtensions        [0] EXPLICIT Extensions OPTIONAL }
///
/// A component that is none of these fails the decode.
///
/// The revoked list can be large, so it stays one block until an entry or the count is asked for. It is then split
/// into a table of offsets; the entries are views, for RRevokedCertificate to decode.
class RTBSCertList : public SETCodeBase {
public:
    static constexpr unsigned kHasVersion = 0x01;
    static constexpr unsigned kHasNextUpdate = 0x02;
    static constexpr unsigned kHasRevokedCertificates = 0x04;
    static constexpr unsigned kHasCrlExtensions = 0x08;

    RTBSCertList() : SETCodeBase("RTBSCertList") {}
    // The split list points into this record.
    RTBSCertList(const RTBSCertList&) = delete;
    RTBSCertList& operator=(const RTBSCertList&) = delete;

    /// 1 for a list that does not split: the caller then asks for entry 0 and meets the failure, where 0 would pass
    /// for "nothing is revoked".
    int getRevokedCertificateCount();
    /// The whole element of an entry. 1 when the list does not split, 2 for a bad index.
    int getRevokedCertificate(int index, ByteView& entry);
    /// The extensions of the entries as the decode found them; a list with an extension twice in an entry does not
    /// decode.
    const CrlEntrySurvey& entrySurvey() const { return m_entrySurvey; }

    ASN1Integer m_version;
    RAlgorithmIdentifier m_signature;
    RRDNSequence m_issuer;
    RTime m_thisUpdate;
    RTime m_nextUpdate;
    RExtensions m_crlExtensions;  ///< empty when absent

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;

    bool splitRevokedList();

    Octets m_bsRevokedCertificates;
    ASN1Sequence m_revokedCertificates;
    CrlEntrySurvey m_entrySurvey;
};

}  // namespace Halyard
