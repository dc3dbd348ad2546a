#include "ASN1Pkix/cmp/RCertTemplate.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

void RCertTemplate::setSerialNumber(ByteView content) {
    m_serialNumber.setValue(content);
    m_serialNumber.setImplicitTag(1);
    m_ucBitMask |= kHasSerialNumber;
}

int RCertTemplate::setPublicKey(ByteView publicKeyInfo) {
    enter();
    return markPresent(kHasPublicKey, decodeMember(m_publicKey, "m_publicKey", publicKeyInfo, Copy::Yes, 1));
}

int RCertTemplate::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.optional(kHasVersion, m_version, "m_version", tagged(0), {.decode = 3});
    in.optional(kHasSerialNumber, m_serialNumber, "m_serialNumber", tagged(1), {.decode = 5});
    in.optional(kHasSigningAlg, m_signingAlg, "m_signingAlg", implicitTag(2), {.decode = 7});
    in.optional(kHasIssuer, m_issuer, "m_issuer", tagged(3), {.decode = 9});
    in.optional(kHasValidity, m_validity, "m_validity", implicitTag(4), {.decode = 11});
    in.optional(kHasSubject, m_subject, "m_subject", tagged(5), {.decode = 13});
    in.optional(kHasPublicKey, m_publicKey, "m_publicKey", implicitTag(6), {.decode = 15});
    in.optional(kHasIssuerUID, m_issuerUID, "m_issuerUID", tagged(7), {.decode = 17});
    in.optional(kHasSubjectUID, m_subjectUID, "m_subjectUID", tagged(8), {.decode = 19});
    in.optional(kHasExtensions, m_extensions, "m_extensions", implicitTag(9), {.decode = 21});
    return in.result();
}

int RCertTemplate::encode(DerBuilder& der) {
    m_signingAlg.setImplicitTag(2);
    m_issuer.setExplicitTag(3);
    m_validity.setImplicitTag(4);
    m_subject.setExplicitTag(5);
    m_publicKey.setImplicitTag(6);
    m_extensions.setImplicitTag(9);

    SequenceWriter out(*this, der);
    out.optional(kHasVersion, m_version, "m_version", 1);
    out.optional(kHasSerialNumber, m_serialNumber, "m_serialNumber", 2);
    out.optional(kHasSigningAlg, m_signingAlg, "m_signingAlg", 3);
    out.optional(kHasIssuer, m_issuer, "m_issuer", 4);
    out.optional(kHasValidity, m_validity, "m_validity", 5);
    out.optional(kHasSubject, m_subject, "m_subject", 6);
    out.optional(kHasPublicKey, m_publicKey, "m_publicKey", 7);
    out.optional(kHasIssuerUID, m_issuerUID, "m_issuerUID", 8);
    out.optional(kHasSubjectUID, m_subjectUID, "m_subjectUID", 9);
    out.optional(kHasExtensions, m_extensions, "m_extensions", 10);
    return out.finish();
}

}  // namespace Halyard
