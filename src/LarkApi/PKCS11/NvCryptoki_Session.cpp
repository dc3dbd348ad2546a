#include <algorithm>
#include <limits>

#include "LarkApi/PKCS11/NvCryptoki.h"
#include "LarkApi/PKCS11/SharedModules.h"
#include "LarkApi/PKCS11/TokenLogins.h"
#include "Util/Format.h"

namespace Halyard {

using namespace ck;

namespace {

constexpr char kDefaultTokenLabel[] = "NorvaneToken";
constexpr u8 kTokenPresent = 1;
/// How often a slot list that grows between its count and its entries is asked for again.
constexpr int kSlotListRounds = 3;

u32 saturated(CK_ULONG number) {
    return static_cast<u32>(std::min<CK_ULONG>(number, std::numeric_limits<u32>::max()));
}

}  // namespace

NvCryptoki::~NvCryptoki() {
    if (hasSession() || m_bInitialized) closeQuietly();
}

CK_RV NvCryptoki::initializeModule() {
    if (m_bInitialized) return CKR_OK;
    const CK_RV result = SharedModules::process().acquire(moduleIdentity(), this, initializer(), m_serial);
    m_bInitialized = result == CKR_OK;
    return result;
}

SharedModules::Initializer NvCryptoki::initializer() {
    return [this](CK_ULONG flags) {
        // No mutex functions: the module uses the system's, or none (PKCS #11, C_Initialize).
        // NOLINTNEXTLINE(performance-no-int-to-ptr): the value is the caller's, for the module
        CK_C_INITIALIZE_ARGS arguments{.flags = flags, .pReserved = reinterpret_cast<void*>(m_initArgs)};
        return invoke(C_Initialize, &arguments);
    };
}

CK_RV NvCryptoki::finalizeModule() {
    // Only this handle's session ends: the other handles' sessions, and the login of the process, go on.
    endSession();
    m_bLogin = false;
    m_hCertObjects.clear();
    if (!m_bInitialized) return CKR_OK;
    m_bInitialized = false;
    bool finalized = false;
    const std::uintptr_t module = moduleIdentity();
    const CK_RV result = SharedModules::process().release(
        module, this,
        [&] {
            const CK_RV finalResult = invoke(C_Finalize, nullptr);
            // Before any other handle can initialise the module anew and log in.
            TokenLogins::process().finalized(module, this);
            return finalResult;
        },
        finalized);
    m_serial.reset();
    return result;
}

CK_RV NvCryptoki::endSession() {
    if (!hasSession()) return CKR_OK;
    // Under the lock of the logins, so that no other handle's close logs out between our check and our close.
    TokenLogins& logins = TokenLogins::process();
    const auto lock = logins.hold();
    const CK_RV result = invoke(C_CloseSession, m_hSession);
    logins.closeSession(tokenAt(m_slot), this);
    m_hSession = CK_INVALID_HANDLE;
    return result;
}

CK_RV NvCryptoki::startSession(u32 slot, CK_SESSION_HANDLE& session) {
    return invoke(C_OpenSession, slot, CKF_RW_SESSION | CKF_SERIAL_SESSION, kApplication, nullptr, &session);
}

int NvCryptoki::initToken(u32 slot, ByteView soPIN, ByteView userPIN, ByteView label) {
    if (const int status = require(C_InitToken, C_OpenSession, C_Login, C_InitPIN, C_Logout, C_CloseSession))
        return status;
    std::string field((label.empty() ? ByteView(kDefaultTokenLabel) : label).text());
    field.resize(sizeof CK_TOKEN_INFO::label, ' ');
    if (const int status =
            call(LARK_ERR_TOKEN_INIT, C_InitToken, slot, soPIN.data(), lengthOf(soPIN), ByteView(field).data()))
        return status;
    // The token has a new user PIN, and no user logged in.
    TokenLogins::process().loggedOut(tokenAt(slot));
    TokenLogins::process().distrustOtherRoads(tokenAt(slot), tokenIdentity(slot));

    CK_SESSION_HANDLE session = CK_INVALID_HANDLE;
    if (const int status = check(LARK_ERR_TOKEN_OPEN_SESSION, C_OpenSession.name, startSession(slot, session)))
        return status;
    const int status = setUserPin(session, soPIN, userPIN);
    const CK_RV closed = invoke(C_CloseSession, session);
    return status != LARK_OK ? status : check(LARK_ERR_TOKEN_CLOSE_SESSION, C_CloseSession.name, closed);
}

int NvCryptoki::setUserPin(CK_SESSION_HANDLE session, ByteView soPIN, ByteView userPIN) {
    if (const int status = call(LARK_ERR_TOKEN_SO_LOGIN, C_Login, session, CKU_SO, soPIN.data(), lengthOf(soPIN)))
        return status;
    const int status = call(LARK_ERR_TOKEN_INIT_PIN, C_InitPIN, session, userPIN.data(), lengthOf(userPIN));
    const CK_RV loggedOut = invoke(C_Logout, session);
    return status != LARK_OK ? status : check(LARK_ERR_TOKEN_LOGOUT, C_Logout.name, loggedOut);
}

int NvCryptoki::getSlotList(std::span<u32, LARK_PKCS11_MAX_SLOTS> slots, u32& count) {
    if (const int status = require(C_Initialize, C_GetSlotList, C_Finalize)) return status;
    std::fill(slots.begin(), slots.end(), 0);
    if (const CK_RV result = initializeModule(); result != CKR_OK)
        return setCkrError(LARK_ERR_CRYPTOKI_INIT, C_Initialize.name, result);
    const int status = listSlots(slots, count);
    if (status != LARK_OK) finalizeModule();
    return status;
}

int NvCryptoki::listSlots(std::span<u32, LARK_PKCS11_MAX_SLOTS> slots, u32& count) {
    CK_SLOT_ID ids[LARK_PKCS11_MAX_SLOTS] = {};
    // First the count, then the list. A token may come in between: then the list has no room for it, and the count
    // is asked for again, a few times at most.
    for (int round = 0;; ++round) {
        CK_ULONG found = 0;
        if (const int status = call(LARK_ERR_TOKEN_SLOT_LIST, C_GetSlotList, kTokenPresent, nullptr, &found))
            return status;
        if (const int status = checkSlotCount(found, slots.size())) return status;
        const CK_ULONG room = found;
        const CK_RV result = invoke(C_GetSlotList, kTokenPresent, ids, &found);
        const bool grew = result == CKR_BUFFER_TOO_SMALL || (result == CKR_OK && found > room);
        if (grew && round + 1 < kSlotListRounds) continue;
        if (grew) return fail(LARK_ERR_TOKEN_SLOT_LIST, "The slot list changes at every call.");
        if (const int status = check(LARK_ERR_TOKEN_SLOT_LIST, C_GetSlotList.name, result)) return status;
        if (const int status = checkSlotCount(found, slots.size())) return status;
        count = saturated(found);
        break;
    }
    if (std::any_of(ids, ids + count, [](CK_SLOT_ID id) { return saturated(id) != id; }))
        return fail(LARK_ERR_TOKEN_SLOT_LIST);
    std::transform(ids, ids + count, slots.begin(), saturated);
    return LARK_OK;
}

int NvCryptoki::checkSlotCount(CK_ULONG found, size_t room) {
    const u32 count = saturated(found);
    if (count == 0) return fail(LARK_ERR_NO_CARD, "Check the existance of Token.");
    if (count > room) {
        return fail(LARK_ERR_TOKEN_SLOT_LIST,
                    formatText("slot(%d) is more than %d.", static_cast<int>(count), LARK_PKCS11_MAX_SLOTS));
    }
    return LARK_OK;
}

int NvCryptoki::getTokenInfo(u32 slot, LarkTokenInfo& info) {
    if (const int status = require(C_GetTokenInfo)) return status;
    CK_TOKEN_INFO token{};
    if (const int status = call(LARK_ERR_TOKEN_GET_INFO, C_GetTokenInfo, slot, &token)) return status;
    fillText(info.label, sizeof info.label, token.label);
    fillText(info.model, sizeof info.model, token.model);
    info.ulTotalPublicMemory = saturated(token.ulTotalPublicMemory);
    info.ulFreePublicMemory = saturated(token.ulFreePublicMemory);
    info.ulTotalPrivateMemory = saturated(token.ulTotalPrivateMemory);
    info.ulFreePrivateMemory = saturated(token.ulFreePrivateMemory);
    return LARK_OK;
}

int NvCryptoki::openSession(u32 slot) {
    if (const int status = require(C_Initialize, C_OpenSession, C_Finalize)) return status;
    if (const int status = check(LARK_ERR_CRYPTOKI_INIT, C_Initialize.name, initializeModule())) return status;
    CK_SESSION_HANDLE session = CK_INVALID_HANDLE;
    CK_RV result = startSession(slot, session);
    if (result == CKR_CRYPTOKI_NOT_INITIALIZED) {
        // Another part of the process finalised the module: that ended our session too, and every login.
        TokenLogins::process().finalized(moduleIdentity(), this);
        m_hSession = CK_INVALID_HANDLE;
        m_bLogin = false;
        const CK_RV restarted = SharedModules::process().restart(moduleIdentity(), this, initializer(), m_serial);
        m_bInitialized = restarted == CKR_OK;
        if (const int status = check(LARK_ERR_CRYPTOKI_INIT, C_Initialize.name, restarted)) return status;
        result = startSession(slot, session);
    }
    if (result != CKR_OK) {
        // A session this handle holds goes on, and with it the module.
        if (!hasSession()) finalizeModule();
        return setCkrError(LARK_ERR_TOKEN_OPEN_SESSION, C_OpenSession.name, result);
    }

    TokenLogins& logins = TokenLogins::process();
    logins.openSession(tokenAt(slot), this);
    if (hasSession() && m_hSession != session) invoke(C_CloseSession, m_hSession);
    if (hasSession() && slot != m_slot) logins.closeSession(tokenAt(m_slot), this);
    if (slot != m_slot) m_bLogin = false;
    m_hSession = session;
    m_slot = slot;
    m_hCertObjects.clear();
    m_rawRsa.reset();
    return LARK_OK;
}

int NvCryptoki::renewSession() {
    CK_SESSION_HANDLE session = CK_INVALID_HANDLE;
    if (const int status = check(LARK_ERR_TOKEN_OPEN_SESSION, C_OpenSession.name, startSession(m_slot, session)))
        return status;
    // The new session comes first, so that the login of the process lasts.
    invoke(C_CloseSession, m_hSession);
    m_hSession = session;
    return LARK_OK;
}

TokenLogins::Token NvCryptoki::tokenAt(u32 slot) const {
    return {moduleIdentity(), slot};
}

bool NvCryptoki::isLoggedIn() const {
    return m_bLogin && m_loginNumber == TokenLogins::process().current(tokenAt(m_slot));
}

int NvCryptoki::login(ByteView pin) {
    if (const int status = require(C_Login, C_Logout)) return status;
    TokenLogins& logins = TokenLogins::process();
    const auto lock = logins.hold();
    const TokenLogins::Token token = tokenAt(m_slot);
    // A PIN that is refused leaves the handle's login as it was: one that the token still keeps goes on.
    CK_RV result = invoke(C_Login, m_hSession, CKU_USER, pin.data(), lengthOf(pin));
    if (result == CKR_USER_ALREADY_LOGGED_IN) {
        // The token took some PIN before, and says nothing of this one: it has to match the PIN that logged in.
        const TokenLogins::Check check = logins.check(token, pin);
        switch (check) {
            case TokenLogins::Check::Matches:
                m_bLogin = true;
                m_loginNumber = logins.current(token);
                return LARK_OK;
            case TokenLogins::Check::Differs: return setCkrError(LARK_ERR_TOKEN_LOGIN, C_Login.name, CKR_PIN_INCORRECT);
            case TokenLogins::Check::Unknown:
            case TokenLogins::Check::Exhausted:
                // Logged in by another part of the process, or after too many PINs that only the verifier refused:
                // the token judges this one. Logging out would end the login of every session, so that is done
                // only where no other handle of ours has one.
                if (logins.othersHold(this)) {
                    return fail(
                        LARK_ERR_TOKEN_LOGIN,
                        check == TokenLogins::Check::Unknown
                            ? "fnc=C_Login, err=토큰이 다른 곳에서 로그인되어 있어 PIN 번호를 확인할 수 없습니다."
                            : "fnc=C_Login, err=PIN 번호가 여러 번 틀려 토큰에서 다시 확인해야 합니다. "
                              "로그아웃 후 다시 로그인하십시오.");
                }
                invoke(C_Logout, m_hSession);
                logins.loggedOut(token);
                result = invoke(C_Login, m_hSession, CKU_USER, pin.data(), lengthOf(pin));
                break;
        }
    }
    if (result != CKR_OK) return setCkrError(LARK_ERR_TOKEN_LOGIN, C_Login.name, result);
    m_loginNumber = logins.loggedIn(token, tokenIdentity(m_slot), pin);
    m_bLogin = true;
    return LARK_OK;
}

ByteString NvCryptoki::tokenIdentity(u32 slot) {
    CK_TOKEN_INFO info{};
    if (invoke(C_GetTokenInfo, slot, &info) != CKR_OK) return {};
    return ByteString::concat({ByteView(info.manufacturerID), ByteView(info.model), ByteView(info.serialNumber)});
}

int NvCryptoki::logout() {
    if (const int status = require(C_Logout)) return status;
    if (const int status = call(LARK_ERR_TOKEN_LOGOUT, C_Logout, m_hSession)) return status;
    // The token has logged out every session of the process.
    TokenLogins::process().loggedOut(tokenAt(m_slot));
    m_bLogin = false;
    return LARK_OK;
}

int NvCryptoki::changePIN(ByteView oldPIN, ByteView newPIN) {
    if (const int status = require(C_SetPIN)) return status;
    if (const int status = call(LARK_ERR_TOKEN_CHANGE_PIN, C_SetPIN, m_hSession, oldPIN.data(), lengthOf(oldPIN),
                                newPIN.data(), lengthOf(newPIN)))
        return status;
    TokenLogins::process().pinChanged(tokenAt(m_slot), tokenIdentity(m_slot), newPIN);
    return LARK_OK;
}

int NvCryptoki::closeSession() {
    if (const int status = require(C_CloseSession, C_Finalize)) return status;
    {
        TokenLogins& logins = TokenLogins::process();
        const auto lock = logins.hold();
        // A login that another handle ended has nothing left to log out, and one that another handle shares goes on.
        if (isLoggedIn() && !logins.othersHold(this)) {
            if (const int status = logout()) return status;
        }
        if (const int status = check(LARK_ERR_TOKEN_CLOSE_SESSION, C_CloseSession.name, endSession())) return status;
    }
    return check(LARK_ERR_CRYPTOKI_FINALIZE, C_Finalize.name, finalizeModule());
}

void NvCryptoki::closeQuietly() noexcept {
    {
        TokenLogins& logins = TokenLogins::process();
        const auto lock = logins.hold();
        // Nobody can try again, so no refusal may leave the token logged in, unless another handle shares the login.
        if (m_bLogin && hasSession() && !logins.othersHold(this)) invoke(C_Logout, m_hSession);
        endSession();
    }
    finalizeModule();
}

}  // namespace Halyard
