/*
 * Records the failures of a module as a status, a text and the module's own result code, and
 * checks that the needed functions exist. Failures end in fail(), which replaces the text and the
 * result together, so the two describe the same event.
 */
#include "LarkApi/PKCS11/CryptokiModule.h"

#include "LarkApi/StatusText.h"
#include "Util/Format.h"

namespace Halyard {

CryptokiModule::Refusal::Refusal(int code) : status(code), text(statusText(code)) {}

CryptokiModule::Refusal::Refusal(int code, const char* format, const char* object)
    : status(code), text(formatText(format, object)) {}

int CryptokiModule::requireNames(std::initializer_list<const char*> names) {
    if (!m_hModule) return fail(LARK_ERR_MODULE_NOT_LOADED);
    for (const char* name : names) {
        // The pointer type serves only the lookup; nothing is called through it.
        if (!m_hModule->symbol<void (*)()>(name))
            return fail(LARK_ERR_MODULE_NO_FUNCTION, formatText(msg::kNoFunctionFormat, name, m_hModule->lastError()));
    }
    return LARK_OK;
}

int CryptokiModule::setCkrError(const Refusal& refusal, const char* function, ck::CK_RV result) {
    const int status = result == ck::CKR_PIN_INCORRECT
                           ? fail(LARK_ERR_TOKEN_WRONG_PIN)
                           : fail(refusal.status, formatText("fnc=%s, err=%s (%s[0x%lx])", function,
                                                             refusal.text.c_str(), ck::resultName(result), result));
    // Must follow fail(), which resets m_lastResult to CKR_OK; in the other order the module's
    // answer would be lost.
    m_lastResult = result;
    return status;
}

int CryptokiModule::fail(int status, Message message) {
    m_bsError = ByteView(message.textFor(status));
    m_lastResult = ck::CKR_OK;
    return status;
}

int CryptokiModule::failCore(int status, Cause cause, Message message) {
    return fail(status, ByteString::concat({message.textFor(status), " ", msg::kCoreCauseTag, cause.text()}));
}

}  // namespace Halyard
