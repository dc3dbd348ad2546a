#pragma once

#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

class RRDNSequence;

/// GeneralName ::= CHOICE {                                          (RFC 5280, 4.2.1.6)
///     otherName                  [0] IMPLICIT AnotherName,
///     rfc822Name                 [1] IMPLICIT IA5String,
///     dNSName                    [2] IMPLICIT IA5String,
///     directoryName              [4] EXPLICIT Name,
///     uniformResourceIdentifier  [6] IMPLICIT IA5String,
///     iPAddress                  [7] IMPLICIT OCTET STRING,
///     registeredID               [8] IMPLICIT OBJECT IDENTIFIER }
///
/// x400Address [3] and ediPartyName [5] are refused. A tag that the owner sets is written as EXPLICIT whatever its
/// mode; the decoder expects the owner to have stepped over it.
class RGeneralName : public SETCodeBase {
public:
    // An alternative is its tag number plus one.
    static constexpr unsigned kOtherName = 1;
    static constexpr unsigned kRfc822Name = 2;
    static constexpr unsigned kDnsName = 3;
    static constexpr unsigned kDirectoryName = 5;
    static constexpr unsigned kUniformResourceIdentifier = 7;
    static constexpr unsigned kIpAddress = 8;
    static constexpr unsigned kRegisteredId = 9;

    RGeneralName() : SETCodeBase("RGeneralName") {}

    int setRFC822Name(ByteView address);
    int setDirectoryName(RRDNSequence& name);
    int setDirectoryName(ByteView dnText);

    // Each getter reads m_alternative as its own type, so test m_ucBitMask first. A result lasts until the next one.

    const ByteString& getRFC822Name();
    const ByteString& getDNSName();
    const ByteString& getUniformResourceIdentifier();
    /// The address octets, not a text.
    const ByteString& getIPAddress();
    /// Status 1 when the content is no identifier that has a text.
    const ByteString& getRegisteredID();
    /// The name as distinguished-name text. Status 1 when it cannot be read or printed.
    const ByteString& getDNformDirectoryName();
    /// The whole [0] element of the value. Status 1 for a malformed name, 2 for an unreadable type.
    const ByteString& getOtherName(ByteString& typeId);

    /// The whole element of the chosen alternative, its tag included; always a copy.
    ByteString m_alternative;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;

    int store(unsigned alternative, ASN1Value& value, const char* what, int step, Site site = {});
};

}  // namespace Halyard
