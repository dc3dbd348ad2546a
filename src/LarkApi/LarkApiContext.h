#pragma once

#include <memory>
#include <string>

#include "Platform/Module.h"
#include "Util/ByteString.h"
#include "lark/types.h"

namespace Halyard {

struct RecipientList;
struct VerifyState;

class NvCryptoki;
class PCertUtil;
class PSignedData;
struct SignerRecords;
struct TimeStampRequestState;

/// The longest work directory, configuration path or LOG_PATH that a handle takes. Every reader takes what these take:
/// the names the library puts below a work directory or LOG_PATH are not counted against it.
constexpr size_t kMaxPathLength = 255;

/// LarkApiContext::nHashAlg before LARK_API_SetHashAlgo and after LARK_HASH_RESET.
constexpr int kNoHashChosen = -1;

/// The bits of LarkApiContext::ucOption.
namespace option {
constexpr u8 kRfc3280Validation = 0x01;
constexpr u8 kChangeIv = 0x02;
constexpr u8 kSslPadding = 0x04;
constexpr u8 kNoPadding = 0x08;
constexpr u8 kRsaOaep = 0x10;
constexpr u8 kRsaPss = 0x40;
}  // namespace option

}  // namespace Halyard

/// What a handle keeps between calls. A family that keeps more than a field or two owns a struct of its own here,
/// declared ahead, so that the families need not see each other's classes.
struct LarkApiContext {
    LarkApiContext();
    ~LarkApiContext();

    /// Ends the session with a token, whatever the module answers, and deletes pCryptoki.
    void releaseCryptoki();

    std::string szWorkDir;   ///< without a trailing separator
    std::string szConfFile;  ///< empty when there is none
    /// While an export speaks for a configuration file of its own (the identity exports' ConfFilePath), the TIME_OUT
    /// and MAX_ANSWER_MB of that file, which every fetch takes in place of the handle's; 0 otherwise.
    int nOwnTimeout = 0;
    int nOwnMaxAnswer = 0;
    /// While an export runs, what is left of the one MAX_ANSWER_MB that all its answers count against
    /// (SharedAnswerBudget); -2 until its first fetch reads the configuration, -1 outside any export.
    Halyard::i64 nSharedAnswerLeft = -1;
    Halyard::u8 ucLogLevel = 0;
    /// The file of the handle's log, where the classes without a handle log while its exports run; empty when it
    /// logs to no file.
    std::string szProcessLogPath;

    int nLastError = 0;
    Halyard::ByteString pszLastMsg;

    Halyard::u8 ucOption = Halyard::option::kRfc3280Validation;
    /// The toolkit code of the hash chosen with LARK_API_SetHashAlgo, perhaps with LARK_HASH_PREHASHED; below 1 the
    /// hash follows the key or certificate.
    int nHashAlg = Halyard::kNoHashChosen;

    /// The certificate between LARK_CERT_Load and LARK_CERT_Unload.
    std::unique_ptr<Halyard::PCertUtil> pLoadedCert;

    /// The message between LARK_CMS_MakeTBSData and LARK_CMS_ComposeSignedData.
    std::unique_ptr<Halyard::PSignedData> pSignedData;
    std::unique_ptr<Halyard::SignerRecords> pSignerInfos;
    bool bareTokenMessages = false;  ///< LARK_CMS_SetOption
    std::unique_ptr<Halyard::TimeStampRequestState> pTimeStampRequest;

    /// The symmetric session, in the toolkit's codes: see crypt/Session.h.
    int nSessionAlg = 0;
    int nSessionMode = 0;
    Halyard::ByteString pSessionKey;
    Halyard::ByteString pSessionIv;
    /// Where the change-IV chain stands: the engine's key state, empty until the chain starts, and the next IV.
    Halyard::ByteString pChangedKey;
    Halyard::ByteString pChangedIv;

    /// Null until LARK_CMS_GetEnvDataRecipCnt has succeeded.
    std::unique_ptr<Halyard::RecipientList> pRecipInfos;

    /// The module of LARK_MEDIA_Load, and its kind: see media/ModuleKind.h.
    Halyard::platform::Module hModule;
    Halyard::u32 nModuleKind = 0;
    Halyard::u64 pkcs11InitArgs = 0;
    /// Calls into hModule, and so has to go before that is released.
    std::unique_ptr<Halyard::NvCryptoki> pCryptoki;
    /// The token's handle of the key whose split signature waits for its second call; 0 when none does.
    Halyard::u64 hSplitSigningKey = 0;

    /// LARK_CMP_SetProtocol, and the code from namespace cacode that LARK_CMP_SetCA stands for.
    struct {
        bool isTcp = true;
        int caCode = 0;
    } cmpSettings;

    /// Never null.
    std::unique_ptr<Halyard::VerifyState> pVerify;
};
