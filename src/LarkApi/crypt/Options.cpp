/*
 * Stores the caller's choice of RSA scheme, symmetric padding and IV chaining as bits of the
 * handle's ucOption. Nothing is computed here: usesOaep, usesPss, paddingOf and the session cipher
 * read the bits when a later operation runs.
 */
#include "LarkApi/ApiCall.h"
#include "lark/crypt.h"

using namespace Halyard;

namespace {

/// Two flags of LARK_CRYPT_SetRSAVersion that exclude each other, and the option that the second switches on.
struct RsaChoice {
    unsigned off;
    unsigned on;
    u8 option;
};

constexpr RsaChoice kRsaChoices[] = {
    {LARK_RSA_ENCRYPT_PKCS1_V15, LARK_RSA_ENCRYPT_OAEP, option::kRsaOaep},
    {LARK_RSA_SIGN_PKCS1_V15, LARK_RSA_SIGN_PSS, option::kRsaPss},
};

constexpr unsigned kAllRsaFlags =
    LARK_RSA_ENCRYPT_PKCS1_V15 | LARK_RSA_ENCRYPT_OAEP | LARK_RSA_SIGN_PKCS1_V15 | LARK_RSA_SIGN_PSS;

void switchOption(LarkApiContext& ctx, u8 option, bool on) {
    // Both operands are promoted to int, hence the cast back to the width of the field.
    ctx.ucOption = static_cast<u8>(on ? ctx.ucOption | option : ctx.ucOption & ~option);
}

}  // namespace

int LARK_CRYPT_SetRSAVersion(LarkApiContext* ctx, unsigned int rsaVersion) {
    return runExport(ctx, __func__, [&](ApiCall& call) -> int {
        call.info().print("(IN) RSAVersion = 0x%02X", rsaVersion);
        // Zero would choose nothing, and a value above the union of the four flags must hold a bit
        // outside them.
        if (rsaVersion == 0 || rsaVersion > kAllRsaFlags) return call.badArgument(msg::kUnsupportedOption);

        for (const RsaChoice& choice : kRsaChoices) {
            const bool off = rsaVersion & choice.off;
            const bool on = rsaVersion & choice.on;
            if (off && on) return call.badArgument(msg::kUnsupportedOption);
            // A pair with neither flag keeps its earlier setting: LARK_RSA_SIGN_PSS alone switches
            // on kRsaPss and leaves kRsaOaep as it was.
            if (off || on) switchOption(*ctx, choice.option, on);
        }
        return LARK_OK;
    });
}

int LARK_CRYPT_SetPaddingType(LarkApiContext* ctx, int paddingType) {
    return runExport(ctx, __func__, [&](ApiCall& call) -> int {
        call.info().print("(IN) PaddingType = 0x%02X", static_cast<unsigned>(paddingType));
        // Both bits are written on each call, so the two paddings cannot be on together. Any other
        // value clears both, which paddingOf reads as PKCS5.
        switchOption(*ctx, option::kSslPadding, paddingType == LARK_PADDING_SSL);
        switchOption(*ctx, option::kNoPadding, paddingType == LARK_PADDING_NONE);

        const bool known = paddingType >= LARK_PADDING_PKCS5 && paddingType <= LARK_PADDING_NONE;
        return known ? LARK_OK : call.badArgument(msg::kUnsupportedOption);
    });
}

int LARK_CRYPT_SetEnvChangeIV(LarkApiContext* ctx) {
    return runExport(ctx, __func__, [&](ApiCall&) -> int {
        switchOption(*ctx, option::kChangeIv, true);
        return LARK_OK;
    });
}
