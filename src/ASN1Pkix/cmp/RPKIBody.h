#pragma once

#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

class RCertReqMessages;
class RGenMsgContent;
class RRevReqContent;

/// PKIBody ::= CHOICE { ir [0] CertReqMessages, ..., error [23] ErrorMsgContent }    (RFC 2510, 3.1.2)
///
/// The content stays encoded, under its tag: a reader tests m_ucBitMask and decodes m_content with the record that it
/// expects. So a body always encodes back to the octets that were decoded.
class RPKIBody : public SETCodeBase {
public:
    // An alternative is its tag number. The decoder takes all from 0 to kError.
    static constexpr unsigned kIr = 0;
    static constexpr unsigned kIp = 1;
    static constexpr unsigned kKur = 7;
    static constexpr unsigned kKup = 8;
    static constexpr unsigned kKrr = 9;
    static constexpr unsigned kKrp = 10;
    static constexpr unsigned kRr = 11;
    static constexpr unsigned kRp = 12;
    static constexpr unsigned kConf = 19;
    static constexpr unsigned kGenm = 21;
    static constexpr unsigned kGenp = 22;
    static constexpr unsigned kError = 23;
    static constexpr unsigned kNothingChosen = 0xFF;

    RPKIBody() : SETCodeBase("RPKIBody") { m_ucBitMask = kNothingChosen; }

    // Lists of encoded elements always encode, so these cannot fail.
    void setInitializationRequest(RCertReqMessages& requests);
    void setKeyUpdateRequest(RCertReqMessages& requests);
    void setKeyRecoveryRequest(RCertReqMessages& requests);
    void setRevocationRequest(RRevReqContent& requests);
    void setGeneralMessage(RGenMsgContent& content);
    void setPKIConfirmContent();

    ByteString m_content;  ///< always a copy

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;

    void store(unsigned alternative, ASN1Value& content);
};

}  // namespace Halyard
