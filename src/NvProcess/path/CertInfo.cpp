/*
 * Derives answers from a decoded certificate on request. The names and the self-issued result are
 * kept from the first call on, so decode() must have succeeded before it.
 */
#include "NvProcess/path/CertInfo.h"

#include <algorithm>
#include <limits>

#include "ASN1Pkix/name/UDNSettings.h"

namespace Halyard {

bool CertInfo::isSelfIssued() const {
    if (!m_isSelfIssued) {
        m_isSelfIssued = tbs().m_subject.count() > 0 &&
                         (tbs().m_issuer.elements().getValue() == tbs().m_subject.elements().getValue() ||
                          preparedIssuer().compare(preparedSubject()) == 0);
    }
    return *m_isSelfIssued;
}

const PreparedName& CertInfo::preparedSubject() const {
    if (!m_preparedSubject) m_preparedSubject.emplace(tbs().m_subject);
    return *m_preparedSubject;
}

const PreparedName& CertInfo::preparedIssuer() const {
    if (!m_preparedIssuer) m_preparedIssuer.emplace(tbs().m_issuer);
    return *m_preparedIssuer;
}

PublicKeySource CertInfo::publicKey() {
    return PublicKeySource::publicKeyInfo(m_record.m_tbsCertificate.m_subjectPublicKeyInfo.toASN1Object());
}

std::optional<int> certificateCountOf(const ASN1Integer& value) {
    if (value.getValue().empty() || value.isNegative()) return std::nullopt;
    i64 count = 0;
    // Clamping after each octet keeps the next shift within 64 bits, however long the value is: 01
    // 00 gives 1, then 256, while five octets of FF stop at 2147483647.
    for (const u8 octet : value.getValue()) count = std::min<i64>(count << 8 | octet, std::numeric_limits<int>::max());
    return static_cast<int>(count);
}

}  // namespace Halyard
