/*
 * Takes a token from the slot list to a session and a login, and back. The handle keeps at most
 * one NvCryptoki, ctx->pCryptoki, which listSlots creates and CloseSession drops. So the usual
 * order is SetInitArgs if it is needed, GetSlotList, an open with a slot ID, Login if no PIN was
 * given, and CloseSession; OpenSession and OpenSessionWithTokenName do the listing themselves.
 * InitToken stands apart, with a token object of its own.
 */
#include "LarkApi/PKCS11/TokenExports.h"
#include "LarkApi/StatusText.h"

using namespace Halyard;

namespace {

using SlotList = std::array<u32, LARK_PKCS11_MAX_SLOTS>;

// Both PINs are required, and they are tested before any module call, so a missing one erases
// nothing.
int checkNewPins(ApiCall& call, const char* soPin, const char* userPin) {
    if (isAbsent(soPin)) return call.badArgument("Input Security Officer's PIN(pszSoPIN).");
    return isAbsent(userPin) ? call.badArgument("Input user's PIN(pszUserPIN).") : LARK_OK;
}

// Tests only that a slot listing has made the NvCryptoki object, not that a session is open, so it
// suits calls that work on a slot.
int requireSlots(ApiCall& call, Message message = statusText(LARK_ERR_TOKEN_NO_SESSION)) {
    return call.ctx.pCryptoki ? LARK_OK : call.fail(LARK_ERR_CRYPTOKI_NOT_READY, message);
}

int listSlots(ApiCall& call, std::span<u32, LARK_PKCS11_MAX_SLOTS> slots, u32& count) {
    if (!call.ctx.pCryptoki) call.ctx.pCryptoki = std::make_unique<NvCryptoki>(call.ctx.hModule);
    // getSlotList may initialise the module, so the arguments for C_Initialize have to be in place
    // before it.
    tokenOf(call).setInitArgs(call.ctx.pkcs11InitArgs);
    return checkToken(call, tokenOf(call).getSlotList(slots, count));
}

int logIn(ApiCall& call, const char* pin) {
    call.info().print("(IN) PIN");
    return checkToken(call, tokenOf(call).login(pin));
}

}  // namespace

int LARK_PKCS11_SetInitArgs(LarkApiContext* ctx, unsigned long long pReserved) {
    return runExport(ctx, __func__, [&](ApiCall&) {
        // Kept on the handle alone; it reaches a token object at the next slot listing or
        // InitToken.
        ctx->pkcs11InitArgs = pReserved;
        return LARK_OK;
    });
}

int LARK_PKCS11_InitToken(LarkApiContext* ctx, const char* pszSoPIN, const char* pszUserPIN) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (const int status = checkNewPins(call, pszSoPIN, pszUserPIN)) return status;
        // A local object, so the handle's own session is not used, and the destructor closes a
        // session that this one still has open. getSlotList comes first because initToken needs an
        // initialised module.
        NvCryptoki token(ctx->hModule);
        token.setInitArgs(ctx->pkcs11InitArgs);
        SlotList slots{};
        u32 count = 0;
        int status = token.getSlotList(slots, count);
        if (status == LARK_OK) status = token.initToken(slots.front(), pszSoPIN, pszUserPIN, {});
        // checkToken is not told of this local token, so its error text is passed by hand.
        return status == LARK_OK ? status : call.fail(status, token.errorText());
    });
}

int LARK_PKCS11_InitTokenWithSlotID(LarkApiContext* ctx, unsigned int nSlotID, const char* pszSoPIN,
                                    const char* pszUserPIN, const char* pszLabel) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (const int status = checkNewPins(call, pszSoPIN, pszUserPIN)) return status;
        if (const int status = requireSlots(call)) return status;
        return checkToken(call, tokenOf(call).initToken(nSlotID, pszSoPIN, pszUserPIN, pszLabel));
    });
}

int LARK_PKCS11_GetSlotList(LarkApiContext* ctx, unsigned int* pSlotList, unsigned int* pSlotCount) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (!pSlotList) return failNullOutput(call, "pSlotList");
        if (!pSlotCount) return failNullOutput(call, "pSlotCount");
        // A login that was left behind would let any PIN pass as "already logged in".
        ctx->releaseCryptoki();
        // The caller's array must have room for LARK_PKCS11_MAX_SLOTS entries: the span is made
        // that long, whatever *pSlotCount holds on entry.
        return listSlots(call, std::span<u32, LARK_PKCS11_MAX_SLOTS>(pSlotList, LARK_PKCS11_MAX_SLOTS), *pSlotCount);
    });
}

int LARK_PKCS11_GetTokenInfo(LarkApiContext* ctx, unsigned int nSlotID, LarkTokenInfo* pTokenInfo) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (const int status = requireSlots(call)) return status;
        if (!pTokenInfo) return failNullOutput(call, "pTokenInfo");
        return checkToken(call, tokenOf(call).getTokenInfo(nSlotID, *pTokenInfo));
    });
}

namespace {

// The three ways to open a session share one body, and each names itself, the export that was called, in its messages.

int openSessionWithSlotID(LarkApiContext* ctx, const char* name, unsigned int nSlotID, const char* pszPIN,
                          unsigned int nModuleKind) {
    return runExport(ctx, name, [&](ApiCall& call) -> int {
        if (const int status = requireSlots(call, "슬롯 정보를 먼저 획득해야 합니다.")) return status;
        // A session that cannot be opened leaves the one before as it was: its module kind, and a signature begun in
        // it.
        if (const int status = checkToken(call, tokenOf(call).openSession(nSlotID))) return status;
        // With nModuleKind 0 the handle's setting applies, and if that is 0 too the token object
        // keeps the kind it had: argument 0 and setting 2 give 2, 3 and 2 give 3, 0 and 0 change
        // nothing.
        if (const u32 kind = nModuleKind != 0 ? nModuleKind : ctx->nModuleKind) tokenOf(call).m_nModuleKind = kind;
        // A split signature begun in the session just replaced cannot be finished in the new one,
        // so its key handle is dropped.
        ctx->hSplitSigningKey = ck::CK_INVALID_HANDLE;
        // Without a PIN no login is tried here, and Login can follow later.
        return isAbsent(pszPIN) ? LARK_OK : logIn(call, pszPIN);
    });
}

int openSessionWithTokenName(LarkApiContext* ctx, const char* name, const char* pszPIN, unsigned int nModuleKind) {
    return runExport(ctx, name, [&](ApiCall& call) {
        SlotList slots{};
        u32 count = 0;
        if (const int status = listSlots(call, slots, count)) return status;
        // The first slot in the list is opened and no token name is compared, so with several
        // tokens present a caller that must pick one uses the slot ID form.
        return openSessionWithSlotID(ctx, name, slots.front(), pszPIN, nModuleKind);
    });
}

}  // namespace

int LARK_PKCS11_OpenSessionWithSlotID(LarkApiContext* ctx, unsigned int nSlotID, const char* pszPIN,
                                      unsigned int nModuleKind) {
    return openSessionWithSlotID(ctx, __func__, nSlotID, pszPIN, nModuleKind);
}

int LARK_PKCS11_OpenSessionWithTokenName(LarkApiContext* ctx, const char* pszPIN, unsigned int nModuleKind) {
    return openSessionWithTokenName(ctx, __func__, pszPIN, nModuleKind);
}

int LARK_PKCS11_OpenSession(LarkApiContext* ctx, const char* pszPIN) {
    return openSessionWithTokenName(ctx, __func__, pszPIN, 0);
}

int LARK_PKCS11_Login(LarkApiContext* ctx, const char* pszPIN) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (const int status = requireSession(call)) return status;
        return logIn(call, pszPIN);
    });
}

int LARK_PKCS11_Logout(LarkApiContext* ctx) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        return ctx->pCryptoki ? checkToken(call, tokenOf(call).logout()) : call.nothingToDo();
    });
}

int LARK_PKCS11_CloseSession(LarkApiContext* ctx) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (!ctx->pCryptoki) return call.nothingToDo();
        ctx->hSplitSigningKey = ck::CK_INVALID_HANDLE;
        const int status = checkToken(call, tokenOf(call).closeSession());
        // Dropped on success only: after a failure the object stays, and CloseSession can be
        // called again.
        if (status == LARK_OK) ctx->pCryptoki.reset();
        return status;
    });
}

int LARK_PKCS11_ChangePIN(LarkApiContext* ctx, const char* pszOldPIN, const char* pszNewPIN) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(pszOldPIN)) return call.badArgument("Input old PIN (pszOldPIN).");
        if (isAbsent(pszNewPIN)) return call.badArgument("Input new PIN (pszNewPIN).");
        if (const int status = requireLogin(call)) return status;
        // Like logIn, this logs that the PINs came in, not what they are.
        call.info().print("(IN) Old PIN");
        call.info().print("(IN) New PIN");
        return checkToken(call, tokenOf(call).changePIN(pszOldPIN, pszNewPIN));
    });
}
