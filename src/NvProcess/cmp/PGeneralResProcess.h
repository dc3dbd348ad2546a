#pragma once

#include "NvProcess/cmp/CmpResponseBase.h"

namespace Halyard {

class RPKIMessage;

/// Reads the answer to a genm: the authority's name, nonce and certificates, and its settings for the request to come.
///
/// In a key update the genp must be signed with the key of the certificate that it carries; the exchange then decides
/// whether it trusts that certificate before it applies a setting. An error message, which carries no such certificate,
/// must then be signed by the key of one that the caller trusts, among its extraCerts or those that it knows.
class PGeneralResProcess : public CmpResponseBase {
public:
    /// The steps of a genp whose protection is wrong, and of a signed exchange's genp that has none.
    static constexpr int kUnverified = 7;
    static constexpr int kUnsigned = 10;

    explicit PGeneralResProcess(PCMPCodeBase& store, Trust trust = {}, std::vector<ByteString> known = {})
        : CmpResponseBase("PGeneralResProcess", store), m_trust(std::move(trust)), m_known(std::move(known)) {}

    /// An error message is always a refusal, with its first text in m_bsFreeText.
    /// 1, 2, 4 to 6, 8: malformed; 3: not our nonce, or none; 7: the protection is wrong, or missing under a MAC, or no
    /// trusted key verifies a key update's error message; 9: another body; 10: missing under a signature.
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

    Trust m_trust;
    std::vector<ByteString> m_known;
};

}  // namespace Halyard
