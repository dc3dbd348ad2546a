#include "ASN1Pkix/keys/RPrivateKeyInfo.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"
#include "Util/InputHint.h"

namespace Halyard {

int RPrivateKeyInfo::setVersion(int version) {
    constexpr int kHighestVersion = 4;
    enter();
    if (version < 0 || version > kHighestVersion) return fail(1, "version", "Data version is incorrect.");
    m_version.setValue(version);
    return 0;
}

int RPrivateKeyInfo::setAttributes(RPKCS12Attributes& attributes) {
    return markPresent(kHasAttributes, copyMember(m_attributes, "m_attributes", attributes));
}

int RPrivateKeyInfo::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    m_attributes.clear();
    in.atLeast(3, {.what = "nCount"});
    in.field(m_version, "m_version", Tag::Integer, {.tag = 5, .decode = 4});
    // An RSAPrivateKey (RFC 8017, A.1.2) or any other bare key starts with two INTEGERs and fails here.
    if (in.ok() && in.nextIs(Tag::Integer)) noteInputHint(InputHint::BareKey, der.text());
    in.field(m_privateKeyAlgorithm, "m_privateKeyAlgorithm", Tag::Sequence,
             {.tag = 8,
              .decode = 7,
              .message = "privateKeyAlgorithm component is not ASN1_TAG_SEQUENCE: a PKCS#8 PrivateKeyInfo (RFC 5208) "
                         "is expected, not a bare key such as an RSAPrivateKey."});
    in.field(m_privateKey, "m_privateKey", Tag::OctetString, {.tag = 11, .decode = 10});
    in.optional(kHasAttributes, m_attributes, "m_attributes", implicitTag(0), {.decode = 13});
    // OneAsymmetricKey (RFC 5958, 2) has an extension marker after the attributes, where a version 2 key puts its
    // publicKey [1]: what follows there belongs to a later version and is passed over.
    in.restMayFollow();
    if (!in.ok()) notePemGiven(der.text());
    return in.result();
}

int RPrivateKeyInfo::encode(DerBuilder& der) {
    if (has(kHasAttributes)) m_attributes.setImplicitTag(0);
    SequenceWriter out(*this, der);
    out.field(m_version, "m_version", 1);
    out.field(m_privateKeyAlgorithm, "m_privateKeyAlgorithm", 2);
    out.field(m_privateKey, "m_privateKey", 3);
    out.optional(kHasAttributes, m_attributes, "m_attributes", 4);
    return out.finish();
}

}  // namespace Halyard
