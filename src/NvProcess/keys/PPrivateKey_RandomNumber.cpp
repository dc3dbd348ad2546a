/*
 * Reads, removes or replaces the randomNum attribute of a PKCS#8 key by decoding the key, sorting
 * its attributes with splitAttributes and encoding it again. Both public methods build the new key
 * in a local string and move it to the caller's only after the status is checked, so a failure
 * leaves the old key whole. Sites 3 to 6 come from splitAttributes in either method.
 */
#include <utility>

#include "ASN1/ASN1BitString.h"
#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/keys/RPrivateKeyInfo.h"
#include "NvProcess/keys/KeyAttribute.h"
#include "NvProcess/keys/PPrivateKey.h"

namespace Halyard {

int PPrivateKey::getRandomNumber(ByteString& privateKeyInfo, ByteString& random, Attribute attribute) {
    enter();
    random.clear();
    RPrivateKeyInfo info;
    if (info.fromASN1Object(privateKeyInfo, Copy::No) != 0) return fail(kBadPrivateKey, "priKeyInfo", info);

    RPKCS12Attributes others;
    ByteString found;
    if (const int site = splitAttributes(info.m_attributes, others, &found)) return site;
    if (found.empty()) return fail(kNotExist, "randomNumber", "PrivateKeyInfo does not have randomNumber Attrs.");

    if (attribute == Attribute::Remove) {
        const bool othersLeft = others.count() > 0;
        info.m_ucBitMask = 0;
        if (othersLeft && info.setAttributes(others) != 0) return fail(8, "priKeyInfo", info);
        // info was decoded with Copy::No from privateKeyInfo, so the new encoding must be finished
        // before that string is replaced.
        ByteString stripped = info.takeASN1Object();
        if (info.status() != 0) return othersLeft ? fail(9, "priKeyInfo", info) : fail(11, "removedPriKeyInfo", info);
        privateKeyInfo = std::move(stripped);
    }
    // Handed over last: if rewriting the key fails, random is still empty from the clear at the
    // top.
    random = std::move(found);
    return 0;
}

int PPrivateKey::setRandomNumber(ByteString& privateKeyInfo, ByteView random) {
    enter();
    RPrivateKeyInfo info;
    if (info.fromASN1Object(privateKeyInfo, Copy::No) != 0) return fail(1, "priKeyInfo", info);

    RPKCS12Attributes attributes;
    // With a null target the old randomNum values are dropped without being decoded, so a
    // malformed one does not stop its own replacement.
    if (const int site = splitAttributes(info.m_attributes, attributes, nullptr)) return site;
    attributes.add(bitStringAttribute(oid::kRandomNum, random));
    if (info.setAttributes(attributes) != 0) return fail(9, "priKeyInfo", info);

    ByteString rewritten = info.takeASN1Object();
    if (info.status() != 0) return fail(10, "priKeyInfo", info);
    privateKeyInfo = std::move(rewritten);
    return 0;
}

int PPrivateKey::splitAttributes(const RPKCS12Attributes& attributes, RPKCS12Attributes& others, ByteString* random) {
    for (const ByteView der : attributes) {
        RAttribute attribute;
        if (attribute.fromASN1Object(der, Copy::No) != 0) return fail(3, "attribute", attribute);
        const ByteView type = attribute.getAttrType();
        if (attribute.status() != 0) return fail(4, "attribute", attribute);

        if (type != oid::kRandomNum) {
            others.add(der);
        } else if (random) {
            // Each randomNum overwrites the one before: values A, B give B, and A followed by an
            // empty one gives an empty result.
            ASN1BitString value;
            if (value.fromASN1Object(attribute.getAttrValue(), Copy::No) != 0) return fail(5, "asnBitString", value);
            *random = value.getBitString();
            if (value.status() != 0) return fail(6, "asnBitString", value);
        }
    }
    return 0;
}

}  // namespace Halyard
