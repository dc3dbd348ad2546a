#include "NvProcess/cmp/PGeneralMessage.h"

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/cmp/RGenMsgContent.h"
#include "NvCrypto/NvBigNum.h"

namespace Halyard {

const ByteString& PGeneralMessage::makeGENM() {
    if (makePKIHeaderAndBody() != 0) return failBuild();
    if (!m_store.m_bsRefNum.empty()) return protectWithSecret(m_store.m_bsAuthCode, 2);
    return protectWithKey(&PCMPCodeBase::getOldSignPrivateKeyInfo, m_store.m_bsOldSignCert);
}

const ByteString& PGeneralMessage::makeGENM_ProtectedPart() {
    return makePKIHeaderAndBody() == 0 ? protectedPart() : failBuild();
}

int PGeneralMessage::makePKIHeaderAndBody() {
    startMessage();
    const std::optional<ByteString> keyId = senderKID();
    if (!keyId) return 1;
    if (const int step = drawSenderNonce(4)) return step;

    HeaderFields fields{.senderKID = *keyId};
    if (m_store.m_bsRefNum.empty()) fields.signerCert = m_store.m_bsOldSignCert;
    const HeaderSteps steps{.mac = 5, .signerKey = 6, .signature = 7, .time = 8, .timeLabel = "pkiHeader"};
    if (const int step = makeHeader(fields, steps)) return step;

    RInfoTypeAndValue wanted;
    wanted.setInfoType(oid::kItCaProtEncCert);
    RGenMsgContent content;
    content.add(wanted);
    m_pPKIMessage.m_body.setGeneralMessage(content);
    return 0;
}

/// The reference number, or else the old certificate's serial number as the authority spells it.
std::optional<ByteString> PGeneralMessage::senderKID() const {
    if (!m_store.m_bsRefNum.empty()) return m_store.m_bsRefNum;
    ByteView serial = m_store.m_bsOldSignSerialNo;
    if (serial.size() > 1 && serial.front() == 0) serial = serial.from(1);

    switch (m_store.m_nCACode) {
        case cacode::kCa1: return toHex(serial);
        case cacode::kCa2:
        case cacode::kCa3:
        case cacode::kCa4: {
            std::string decimal;
            if (NvBigNum::hexToDecimal(decimal, toHex(serial).text()) < 1) return std::nullopt;
            return ByteString(decimal);
        }
        default: return ByteString(serial);
    }
}

}  // namespace Halyard
