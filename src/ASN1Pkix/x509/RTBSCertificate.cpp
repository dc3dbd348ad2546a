#include "ASN1Pkix/x509/RTBSCertificate.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"
#include "Util/Format.h"

namespace Halyard {
namespace {

// Version ::= INTEGER { v1(0), v2(1), v3(2) }  (RFC 5280, 4.1)
constexpr int kVersion2 = 1;
constexpr int kVersion3 = 2;

constexpr char kEmptyIssuerText[] = "The issuer is an empty name.";

}  // namespace

int RTBSCertificate::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(6, {.what = "nCount"});
    if (!in.optional(kHasVersion, m_version, "m_version", explicitTag(0), {.decode = 4})) setDefaultVersion();
    in.field(m_serialNumber, "m_serialNumber", Tag::Integer, {.tag = 7, .decode = 6});
    in.field(m_signature, "m_signature", Tag::Sequence, {.tag = 10, .decode = 9});
    in.field(m_issuer, "m_issuer", Tag::Sequence, {.tag = 13, .decode = 12});
    in.field(m_validity, "m_validity", Tag::Sequence, {.tag = 16, .decode = 15});
    in.field(m_subject, "m_subject", Tag::Sequence, {.tag = 19, .decode = 18});
    in.field(m_subjectPublicKeyInfo, "m_subjectPublicKeyInfo", Tag::Sequence, {.tag = 22, .decode = 21});
    in.optional(kHasIssuerUniqueID, m_issuerUniqueID, "m_issuerUniqueID", tagged(1), {.decode = 24});
    in.optional(kHasSubjectUniqueID, m_subjectUniqueID, "m_subjectUniqueID", tagged(2), {.decode = 26});
    if (!in.optional(kHasExtensions, m_extensions, "m_extensions", explicitTag(3), {.decode = 28}))
        m_extensions.clear();
    // After subjectPublicKeyInfo only [1], [2] and [3] may stand, in that order, each once.
    in.nothingLeft(29);
    // RFC 5280, 4.1.2.8 and 4.1.2.9: unique identifiers come with v2 or v3, extensions with v3 alone. An earlier
    // version must not carry a basicConstraints or a key usage that a reader would honour.
    // Version is an INTEGER (X.690 8.3): one that is negative or does not fit is no version, and must not read as
    // v1. A later version than v3 is taken as RFC 5280, 4.1.2.1 asks, and counted from 1 it still fits an int.
    const int version = m_version.getVersion();
    if (version == ASN1Integer::kNoVersion)
        in.fail(32, "m_version", "The version is not a non-negative INTEGER that fits an int.");
    if (has(kHasExtensions) && version < kVersion3)
        in.fail(30, "m_extensions", formatText("Extensions are present in a version %d certificate.", version + 1));
    if ((has(kHasIssuerUniqueID) || has(kHasSubjectUniqueID)) && version < kVersion2)
        in.fail(31, "m_issuerUniqueID", "Unique identifiers are present in a version 1 certificate.");
    // RFC 5280, 4.1.2.4: the issuer MUST be a non-empty name. An empty one names no CA, and a certificate with it
    // would chain to a CA of empty subject.
    if (in.result() == 0 && m_issuer.count() == 0) in.fail(33, "m_issuer", kEmptyIssuerText);
    return in.result();
}

int RTBSCertificate::encode(DerBuilder& der) {
    if (m_issuer.count() == 0) return fail(11, "m_issuer", kEmptyIssuerText);
    SequenceWriter out(*this, der);
    out.optional(kHasVersion, m_version, "m_version", 1);
    out.field(m_serialNumber, "m_serialNumber", 2);
    out.field(m_signature, "m_signature", 3);
    out.field(m_issuer, "m_issuer", 4);
    out.field(m_validity, "m_validity", 5);
    out.field(m_subject, "m_subject", 6);
    out.field(m_subjectPublicKeyInfo, "m_subjectPublicKeyInfo", 7);
    out.optional(kHasIssuerUniqueID, m_issuerUniqueID, "m_issuerUniqueID", 8);
    out.optional(kHasSubjectUniqueID, m_subjectUniqueID, "m_subjectUniqueID", 9);
    out.optional(kHasExtensions, m_extensions, "m_extensions", 10);
    return out.finish();
}

void RTBSCertificate::setDefaultVersion() {
    m_version.setValue(0);
    m_version.setExplicitTag(0);
}

}  // namespace Halyard
