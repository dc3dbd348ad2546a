#pragma once

#include "ASN1/DerBuilder.h"
#include "ASN1/Octets.h"
#include "ASN1/Tag.h"
#include "Util/ErrorTrace.h"

namespace Halyard {

/// What primitives (ASN1Object) and records (SETCodeBase) share: they decode from BER, encode to DER, and may carry a
/// tag of their own. A decode keeps the tagging it finds, so a value encodes back the way it came.
class ASN1Value : public ErrorTrace {
public:
    virtual ~ASN1Value() = default;

    /// Decodes the element at the start of `der`, ignoring what follows it. Returns 0 or the failing step.
    int fromASN1Object(ByteView der, Copy copy = Copy::Yes) {
        enter();
        return decode(der, copy);
    }

    /// The same for `der` that must be exactly one element, as the DER of a value carried in an OCTET STRING is (an
    /// extnValue, RFC 5280 4.1): octets after the element fail at kOctetsAfterElement, so none goes unread.
    int fromWholeASN1Object(ByteView der, Copy copy = Copy::Yes);
    static constexpr int kOctetsAfterElement = 90;

    /// The DER, valid until the next call on this object; empty, with the failing step in status(), on failure.
    const ByteString& toASN1Object();
    /// The same, for a caller that keeps the result.
    ByteString takeASN1Object();
    /// Adds the DER to an enclosing encoding, which borrows from this object. Returns the new status().
    int encodeInto(DerBuilder& der) {
        enter("toASN1Object");
        return m_nStatus = encode(der);
    }

    void setImplicitTag(int number) { setTagging(TagMode::Implicit, ber::kContextClass, number); }
    void setExplicitTag(int number) { setTagging(TagMode::Explicit, ber::kContextClass | ber::kConstructed, number); }
    void clearTag() { setTagging(TagMode::None, 0, kNoTagNumber); }
    void copyTagging(const ASN1Value& other) {
        setTagging(other.m_ucTaggedType, other.m_ucClass, other.m_nOptionTagNo);
    }

    static constexpr int kNoTagNumber = -1;

    TagMode m_ucTaggedType = TagMode::None;
    u8 m_ucClass = 0;  ///< the top three bits of the tag's identifier octet
    /// Set before decoding: a constructed tagged element is then this value itself, not an EXPLICIT wrapper around it.
    bool m_ucImplicit = false;
    int m_nOptionTagNo = kNoTagNumber;

protected:
    explicit ASN1Value(const char* className) : ErrorTrace(className) {}
    ASN1Value(const ASN1Value&) = default;
    ASN1Value(ASN1Value&&) = default;
    ASN1Value& operator=(const ASN1Value&) = default;
    ASN1Value& operator=(ASN1Value&&) = default;

    /// Each returns 0, or the failing step after writing its frame.
    virtual int decode(ByteView der, Copy copy) = 0;
    virtual int encode(DerBuilder& der) = 0;

    /// Makes what was added since `start` the content of an element of this type, under this value's tagging.
    void wrapContent(DerBuilder& der, DerBuilder::Mark start, Tag type, bool constructed = false) const;

    void setTagging(TagMode mode, u8 classBits, int number) {
        m_ucTaggedType = mode;
        m_ucClass = classBits;
        m_nOptionTagNo = number;
    }

    /// The result of toASN1Object, and of getters that have to compute theirs.
    ByteString m_bsEncoded;
};

}  // namespace Halyard
