/*
 * Builds an EncryptedVID for writing. The setters copy a field in and give the copy its explicit
 * tag, which encode relies on, so a field assigned directly would lack it.
 */
#include "ASN1Pkix/vid/REncryptedVID.h"

#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int REncryptedVID::setVidHashAlg(RAlgorithmIdentifier& algorithm) {
    const int result = copyMember(m_vidHashAlg, "m_vidHashAlg", algorithm);
    m_vidHashAlg.setExplicitTag(1);
    // Only this setter marks presence, as vidEncAlg and certID are required.
    return markPresent(kHasVidHashAlg, result);
}

int REncryptedVID::setVidEncAlg(RAlgorithmIdentifier& algorithm) {
    const int result = copyMember(m_vidEncAlg, "m_vidEncAlg", algorithm);
    m_vidEncAlg.setExplicitTag(2);
    return result;
}

int REncryptedVID::setCertID(RIssuerAndSerialNumber& recipient) {
    const int result = copyMember(m_certID, "m_certID", recipient);
    m_certID.setExplicitTag(3);
    return result;
}

int REncryptedVID::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.optional(kHasVersion, m_version, "m_version", 1);
    out.optional(kHasVidHashAlg, m_vidHashAlg, "m_vidHashAlg", 2);
    out.field(m_vidEncAlg, "m_vidEncAlg", 3);
    out.field(m_certID, "m_certID", 4);
    // Its tag [4] was set once in the constructor, so only the value has to be filled in.
    out.field(m_encryptedVID, "m_encryptedVID", 5);
    return out.finish();
}

}  // namespace Halyard
