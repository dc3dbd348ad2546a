/*
 * Holds the list as one SEQUENCE and takes a pair apart only when it is asked for, so a malformed
 * pair shows up in getPolicyMapping and not in decode.
 */
#include "ASN1Pkix/x509/extensions/RPolicyMappings.h"

#include "ASN1/ASN1ObjectIdentifier.h"

namespace Halyard {

int RPolicyMappings::getPolicyMapping(int index, ByteString& issuerDomainPolicy, ByteString& subjectDomainPolicy) {
    enter();
    const ByteView element = m_SEQ.getComponent(index);
    if (m_SEQ.status() != 0) return fail(1, "m_SEQ", m_SEQ);
    ASN1Sequence pair;
    if (const int step = decodeMember(pair, "asnSeq", element, Copy::No, 2)) return step;

    if (!pair.componentIs(0, Tag::Oid)) return fail(5, "asnSeq", "issuerDomainPolicy compoenent is not ASN1_TAG_OID.");
    // The first text is written before the second component is looked at, so a bad subject policy
    // can leave `issuerDomainPolicy` already changed.
    if (const int step = readPolicy(pair[0], "asnIssuerDomainPolicy", 4, issuerDomainPolicy)) return step;
    if (!pair.componentIs(1, Tag::Oid)) return fail(8, "asnSeq", "subjectDomainPolicy compoenent is not ASN1_TAG_OID.");
    if (const int step = readPolicy(pair[1], "asnSubjectDomainPolicy", 7, subjectDomainPolicy)) return step;
    // PolicyMappings ::= SEQUENCE OF SEQUENCE { issuerDomainPolicy, subjectDomainPolicy } (RFC 5280, 4.2.1.5)
    return pair.count() == 2 ? 0 : fail(9, "asnSeq", "The number of components is not 2.");
}

int RPolicyMappings::decode(ByteView der, Copy) {
    return decodeMember(m_SEQ, "m_SEQ", der, Copy::Yes, 1);
}

// Gives the caller's step both for a malformed element and for an identifier without a text.
// `policy` is assigned before that last check, so it counts only after 0.
int RPolicyMappings::readPolicy(ByteView der, const char* what, int step, ByteString& policy, Site site) {
    ASN1ObjectIdentifier id;
    if (decodeMember(id, what, der, Copy::No, step, site) != 0) return step;
    policy = id.getOID();
    return id.status() != 0 ? fail(step, what, id, site) : 0;
}

}  // namespace Halyard
