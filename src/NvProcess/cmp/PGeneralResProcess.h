#pragma once

#include "NvProcess/cmp/CmpResponseBase.h"

namespace Halyard {

class RPKIMessage;

/// Reads the answer to a genm: the authority's name, nonce and certificates, and its settings for the request to come.
///
/// In a key update nothing vouches for the authority. The genp is checked only if it is signed, and then against the
/// certificate that it carries itself.
class PGeneralResProcess : public CmpResponseBase {
public:
    explicit PGeneralResProcess(PCMPCodeBase& store) : CmpResponseBase("PGeneralResProcess", store) {}

    /// An error message is always a refusal, with its first text in m_bsFreeText.
    /// 1, 2, 4 to 6, 8: malformed; 3: not our nonce; 7: the protection is missing or wrong; 9: another body.
    int processGENP(ByteView der);
    /// Applies the "key=value$" entries of m_bsFreeText, after a genp that was accepted.
    /// 1: a bad entry, those before it applied; 2: they leave the KM algorithm open.
    int parseCaEnvInfo();

    ByteString m_bsFreeText;
    u32 m_nFailInfo = 0;  ///< of an error message

    // The settings that are not for the store.
    u16 m_nPasswdLen = 0;
    u16 m_nPasswdNumLen = 0;
    bool m_bAllowSuspend = false;
    ByteString m_bsDirServerAddr;

private:
    void resetCaEnvInfo();
    int readCertificates(ByteView content);
    int checkProtection(RPKIMessage& message);
    int readError(ByteView content);

    int applyEntry(std::string_view key, std::string_view value);
    void applyOtherCertEntry(std::string_view key, std::string_view value);
    int completeKmAlgorithm();
};

}  // namespace Halyard
