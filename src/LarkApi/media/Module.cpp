#include "LarkApi/ApiCall.h"
#include "LarkApi/media/ModuleKind.h"
#include "Util/Format.h"
#include "lark/media.h"

using namespace Halyard;

int LARK_MEDIA_Load(LarkApiContext* ctx, const char* LibPath) {
    return runExport(ctx, __func__, [&](ApiCall& call) -> int {
        if (isAbsent(LibPath)) return call.badArgument("라이브러리 경로를 지정해 주세요.");
        if (ctx->hModule.isLoaded()) return call.fail(LARK_ERR_MODULE_ALREADY_LOADED);
        call.info().print("(IN) LibPath = %s", LibPath);

        if (!ctx->hModule.load(LibPath)) {
            return call.fail(LARK_ERR_MODULE_LOAD,
                             formatText("\"%s\" DLL을 로드하는데 실패 (fnc=LoadLibrary,errcode=%d)", LibPath,
                                        ctx->hModule.lastError()));
        }
        ctx->nModuleKind = classifyTokenModule(LibPath);
        return LARK_OK;
    });
}

int LARK_MEDIA_Unload(LarkApiContext* ctx) {
    return runExport(ctx, __func__, [&](ApiCall& call) -> int {
        if (!ctx->hModule.isLoaded()) return call.nothingToDo();
        ctx->releaseCryptoki();
        if (ctx->hModule.unload()) return LARK_OK;
        return call.fail(LARK_ERR_MODULE_UNLOAD,
                         formatText("DLL을 해제하는데 실패 (fnc=FreeLibrary,errcode=%d)", ctx->hModule.lastError()));
    });
}
