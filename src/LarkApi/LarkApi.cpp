#include <memory>
#include <new>
#include <utility>

#include "LarkApi/ApiCall.h"
#include "LarkApi/ApiHash.h"
#include "Platform/File.h"
#include "Platform/SecureMemory.h"
#include "lark/api.h"

using namespace Halyard;

namespace {

/// For the exports outside runExport, which a line that cannot be logged must not fail.
template <class Logging>
void logQuietly(const Logging& logging) noexcept {
    try {
        logging();
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace

int LARK_API_Init(LarkApiContext** handle, const char* workDir) {
    if (!handle) return LARK_ERR_BAD_ARGUMENT;
    if (*handle) return LARK_ERR_ALREADY_INITIALIZED;
    std::string_view directory = ByteView(workDir).text();
    directory = directory.substr(0, directory.find(';'));
    if (directory.empty()) return LARK_ERR_BAD_WORK_DIR;
    if (directory.size() > kMaxPathLength) return LARK_ERR_PATH_TOO_LONG;
    if (directory.ends_with('/') || directory.ends_with('\\')) directory.remove_suffix(1);
    if (!platform::isLocalFolder(directory)) return LARK_ERR_BAD_WORK_DIR;

    try {
        auto ctx = std::make_unique<LarkApiContext>();
        ctx->szWorkDir = directory;
        loadLogConfig(*ctx);
        logBanner(*ctx);

        const ApiCall call(*ctx, __func__);
        call.start();
        call.info().print("WorkDir = %s", ctx->szWorkDir.c_str());
        call.finish();
        *handle = ctx.release();
        return LARK_OK;
    } catch (const std::bad_alloc&) {
        return LARK_ERR_OUT_OF_MEMORY;
    }
}

int LARK_API_Finish(LarkApiContext** handle) {
    if (!handle || !*handle) return LARK_OK;
    const std::unique_ptr<LarkApiContext> ctx(std::exchange(*handle, nullptr));
    ApiCall call(*ctx, __func__);
    call.clearLastError();
    logQuietly([&] {
        call.start();
        call.finish();
    });
    return LARK_OK;
}

int LARK_API_Exit() {
    return LARK_OK;
}

int LARK_API_GetErrInfo(LarkApiContext* ctx, int size, char* buf) {
    if (!ctx) return LARK_ERR_NULL_HANDLE;
    if (!buf || size < 1) return LARK_ERR_BAD_ARGUMENT;
    const ApiCall call(*ctx, __func__);
    logQuietly([&] { call.start(); });

    fillText(buf, static_cast<size_t>(size), ctx->pszLastMsg);
    if (ctx->pszLastMsg.empty()) return LARK_ERR_NO_ERROR_INFO;
    logQuietly([&] {
        call.info().printEscaped(ctx->pszLastMsg);
        call.finish();
    });
    return LARK_OK;
}

int LARK_API_GetInfo(LarkApiContext* ctx, char* version, char* info) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (!version) return call.nullPointer("version");
        if (!info) return call.nullPointer("info");
        static_assert(sizeof kProductBanner <= LARK_VERSION_SIZE);
        std::memcpy(version, kProductBanner, sizeof kProductBanner);
        std::memset(info, 0, LARK_INFO_SIZE);
        call.info().print("%s | %s", version, info);
        return LARK_OK;
    });
}

int LARK_API_SetConfFile(LarkApiContext* ctx, const char* path) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        Halyard::wipeAndClear(ctx->szConfFile);
        if (isAbsent(path)) return call.badArgument("환경 파일 위치를 지정해 주세요.");
        call.info().print("(IN) : %s", path);
        if (std::strlen(path) > kMaxPathLength) return call.fail(LARK_ERR_PATH_TOO_LONG);
        ctx->szConfFile = path;
        return LARK_OK;
    });
}

int LARK_API_SetHashAlgo(LarkApiContext* ctx, unsigned int code) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (code == LARK_HASH_RESET) {
            ctx->nHashAlg = kNoHashChosen;
            call.info().print("The hash algorithm initialized.");
            return LARK_OK;
        }
        const std::optional<int> hash = toolkitHashOf(static_cast<int>(code & kHashCodeMask));
        if (!hash) return call.fail(LARK_ERR_UNSUPPORTED_HASH);
        ctx->nHashAlg = *hash | static_cast<int>(code & LARK_HASH_PREHASHED);
        call.info().print("(IN) LARK HashAlgCode: 0x%08X, ZEPH HashAlgCode: 0x%08X", code, ctx->nHashAlg);
        return LARK_OK;
    });
}

int LARK_API_SetAPIMode(LarkApiContext* ctx, int mode) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        call.info().print("(IN) Mode = %d", mode);
        return mode == 1 || mode == 2 ? LARK_OK : call.badArgument(msg::kUnsupportedOption);
    });
}
