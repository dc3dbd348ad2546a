#pragma once

#include <optional>
#include <vector>

#include "ASN1/ASN1Value.h"

namespace Halyard {

/// What tells one primitive type from another.
struct ASN1Type {
    Tag tag;
    const char* className;
    const char* wrongTagMessage;  ///< a printf format that takes the tag number found
};

/// One tag-length-value element (X.690), and the base of the primitive types. On its own it decodes any element.
///
/// A typed object's decoder gives 1 for malformed BER and 2 for an element of another type.
class ASN1Object : public ASN1Value {
public:
    ASN1Object() : ASN1Object(kAnyType) {}

    /// The content octets, valid until the value changes.
    ByteView getValue() const { return m_bsValue.view(); }
    /// Copies new content octets in. Types that restrict their content return 1 and keep the old value.
    virtual int setValue(ByteView content);
    /// For large contents, unchecked: borrows them, takes them over, or gives them away.
    void borrowValue(ByteView content) { m_bsValue.assign(content, Copy::No); }
    void adoptValue(ByteString&& content) { m_bsValue.assign(std::move(content)); }
    ByteString takeValue() { return std::move(m_bsValue.own()); }

    /// The content octets of the element at the start of `der`, whatever its tag; no bytes when it is malformed.
    static ByteView contentOf(ByteView der);
    /// That whole element as it stands, without what follows it.
    static ByteView firstElement(ByteView der);
    /// Whether `der` is exactly one well-formed element with nothing after it: what an EXPLICIT tag or an OCTET STRING
    /// that carries the DER of a value (an extnValue, RFC 5280 4.1) holds.
    static bool isOneElement(ByteView der);

    /// An element with a low tag number and a definite length, as DER writes it, split without any decoding: for
    /// loops that pass over many elements and decode only the few that matter.
    struct DefiniteElement {
        u8 identifier;  ///< the leading identifier octet
        ByteView content;
        ByteView rest;  ///< what follows the element
    };
    /// None for an element in any other form, or cut off.
    static std::optional<DefiniteElement> definiteElement(ByteView der);

    /// The number of the tag that the last decode found, of whatever class.
    int tagNumber() const {
        return m_ucTaggedType == TagMode::None ? static_cast<int>(m_ucPrimitiveTag) : m_nOptionTagNo;
    }

    /// The universal type; after decoding into an untyped object, the one found (None under an IMPLICIT tag).
    Tag m_ucPrimitiveTag;
    /// Whether the element decoded last, or the one inside its EXPLICIT tag, was constructed.
    bool m_ucConstructed = false;

protected:
    explicit ASN1Object(const ASN1Type& type) : ASN1Value(type.className), m_ucPrimitiveTag(type.tag), m_type(&type) {}

    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;

    /// The identifier octets of an element.
    struct Identifier {
        TagMode mode;  ///< None for the universal class
        u8 classBits;
        int number;
        size_t size;

        bool announcesHighTag() const { return mode != TagMode::None && number == ber::kTagNumberMask && size == 1; }
    };

    /// The length octets of an element.
    struct Length {
        size_t size;
        u64 content;  ///< saturates; 0 when indefinite
        bool indefinite;

        /// None when the length octets themselves are cut off.
        static std::optional<Length> read(ByteView input);
        bool fits(ByteView input) const { return content <= input.size() - size; }
    };

    /// The steps at which an identifier fails: its leading octet is refused, or its high tag number is unreadable.
    struct IdentifierSteps {
        int refused, highTag;
    };

    /// Reads the identifier octets at the start of `element`. The leading octet decides the mode whatever the tag
    /// number, so a high tag number is IMPLICIT or EXPLICIT as a low one is. Returns 0 or the failing step.
    int readIdentifier(ByteView element, const IdentifierSteps& steps, Identifier& identifier);
    /// Classifies a leading identifier octet; false for a universal tag that X.680 reserves. The identifier is written
    /// in place, where its fields are read, rather than returned: decoding runs through here once an element.
    bool checkASN1Member(u8 octet, Identifier& identifier);
    /// Completes an identifier that announces a high tag number from the element that it starts.
    bool GetHighTag(ByteView element, Identifier& identifier);
    /// The length of the indefinite-length content at the start of `input`, without its end-of-contents octets.
    std::optional<size_t> findIndefiniteLengEnd(ByteView input);

    static constexpr size_t kEndOfContentsSize = 2;

    /// The contents of the segments of a constructed string, in order (X.690 8.6.4, 8.7.3 and 8.23.6): each segment a
    /// primitive element of definite length whose identifier is `segmentIdentifier`. None for anything else, a
    /// segment that is itself constructed among them.
    static std::optional<std::vector<ByteView>> segmentsOf(ByteView content, u8 segmentIdentifier);
    /// Takes `joined` for the value, which is primitive from here on, also under an IMPLICIT tag.
    void takeJoined(ByteString joined);

    Octets m_bsValue;

private:
    static constexpr ASN1Type kAnyType{Tag::None, "ASN1Object", ""};

    /// The results of an unreadable length, which differ between an EXPLICIT wrapper and the element itself.
    struct LengthSteps {
        int missing, longFormOverrun, shortFormOverrun, noEnd, indefinitePrimitive;
    };

    int readElement(ByteView der, Copy copy);
    int readContent(ByteView input, const LengthSteps& steps, bool constructed, ByteView& content, size_t& end);
    bool skipHeader(ByteView input, size_t& offset, Identifier& identifier, Length& length);

    const ASN1Type* m_type;
};

}  // namespace Halyard
