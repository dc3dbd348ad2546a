#pragma once

#include "ASN1/ASN1Value.h"

namespace Halyard {

class ASN1BitString;
class ASN1Integer;
class ASN1Object;
class ASN1ObjectIdentifier;
class ASN1Sequence;

/// The base of every record: a class R<Type> with one public member m_<field> for each field of an ASN.1 type.
///
/// A record checks structure only; what the values mean is up to the processing classes. It overrides decode and
/// encode, as a rule with a SequenceReader and a SequenceWriter, and builds its accessors from the helpers below.
/// Setters return 0 or the failing step. Getters put it into status(); their result is valid until the record changes.
class SETCodeBase : public ASN1Value {
public:
    bool has(unsigned presenceBit) const { return (m_ucBitMask & presenceBit) != 0; }

    /// Steps `der` over an identifier octet and the length octets, into an EXPLICIT wrapper. 1 or 2 when cut off.
    int skipTagLength(ByteView& der);

    /// The presence bits of the OPTIONAL fields, or the chosen alternative of a CHOICE.
    unsigned m_ucBitMask = 0;

protected:
    explicit SETCodeBase(const char* className) : ASN1Value(className) {}

    /// Both fail at step 1: a record that travels one way only overrides just one of them.
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;

    // The body of a setter or getter. Each enters the calling method.

    struct CopySteps {
        int data = 1;    ///< the argument does not encode
        int decode = 2;  ///< the member refuses the encoding
    };
    /// Copies `value` into `member` through its DER.
    int copyMember(ASN1Value& member, const char* what, ASN1Value& value, CopySteps steps, Site site = {});
    int copyMember(ASN1Value& member, const char* what, ASN1Value& value, Site site = {});
    /// Appends the DER of `value` to a list, or fails at `step` when it does not encode.
    int appendTo(ASN1Sequence& list, ASN1Value& value, int step = 1, const char* what = "data", Site site = {});
    int setOid(ASN1ObjectIdentifier& member, const char* what, ByteView text, int step = 1, Site site = {});

    const ByteString& oidOf(ASN1ObjectIdentifier& member, const char* what, int step = 1, Site site = {});
    ByteView bitsOf(ASN1BitString& member, const char* what, int step = 1, Site site = {});
    ByteView componentOf(ASN1Sequence& member, const char* what, int index, int step = 1, Site site = {});
    const ByteString& derOf(ASN1Value& member, const char* what, int step = 1, Site site = {});
    /// A big integer's magnitude, which is handed out even when the sign makes the status 1.
    ByteView magnitudeOf(const ASN1Integer& member, const char* what, Cause whenNegative, Site site = {});
    /// The same, but an earlier failure stays in the status.
    ByteView nextMagnitudeOf(const ASN1Integer& member, const char* what, Cause whenNegative, Site site = {});
    /// Empties m_bsEncoded and decodes `der`, which the record keeps encoded, into `value`. Returns whether it could.
    bool readAs(ASN1Value& value, const char* what, ByteView der, int step = 1, Site site = {});
    /// The content octets of `der` read as `type`, in m_bsEncoded.
    const ByteString& contentAs(ASN1Object&& type, const char* what, ByteView der, Site site = {});

    /// Sets a presence bit when `result` is 0, and passes `result` on.
    int markPresent(unsigned presenceBit, int result);
    /// Selects an alternative when `result` is 0, and passes `result` on.
    int choose(unsigned alternative, int result);

    // For decode and encode of a CHOICE.

    int decodeMember(ASN1Value& member, const char* what, ByteView der, Copy copy, int step, Site site = {});
    int encodeMember(ASN1Value& member, const char* what, DerBuilder& der, int step, Site site = {});
    /// Puts the record's tag, if it has one, around what was added since `start`. A CHOICE has no tag of its own to
    /// replace, so the tag is EXPLICIT whatever its mode.
    void wrapChoice(DerBuilder& der, DerBuilder::Mark start) const;
    int failUnknownChoice(int step, Site site = {});
    int failNothingChosen(int step, Site site = {});
    /// The older wording of the same refusal, which some records give.
    static constexpr char kNothingChosenText[] = "Any component does not chosen.";

private:
    friend class SequenceReader;
    friend class SequenceWriter;

    void takeStatus(const ASN1Value& member, const char* what, int step, Site site);
};

}  // namespace Halyard
