// A set may hold private keys, so the log gives only the lengths of sets and objects.

#include "LarkApi/ApiCall.h"
#include "NvProcess/PPlainText.h"
#include "Util/Format.h"
#include "lark/util.h"

using namespace Halyard;

namespace {

constexpr char kNeedObjects[] = "객체 집합을 지정해 주세요.";

}  // namespace

int LARK_UTIL_AddObject(LarkApiContext* ctx, const LarkBinStr* Object, LarkBinStr* pObjs) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(Object)) return call.badArgument("추가할 객체를 지정해 주세요.");
        if (!pObjs) return call.nullPointer("pObjs");

        PPlainText objects;
        if (!view(pObjs).empty() && objects.fromASN1Object(view(pObjs)) != 0) return call.fail(LARK_ERR_BAD_OBJECT_SET);
        call.info().length("(IN) Object", view(Object).size());
        objects.add(view(Object));
        const ByteString& extended = objects.toASN1Object();
        call.info().length("(OUT) Objects", extended.size());
        return call.deliver(extended, pObjs, "pObjs");
    });
}

int LARK_UTIL_GetObjectCount(LarkApiContext* ctx, const LarkBinStr* Objs, int* pCnt) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(Objs)) return call.badArgument(kNeedObjects);
        if (!pCnt) return call.nullPointer("pCnt");
        call.info().length("(IN) Objects", view(Objs).size());

        PPlainText objects;
        if (objects.fromASN1Object(view(Objs)) != 0) return call.fail(LARK_ERR_BAD_OBJECT_SET);
        *pCnt = objects.getCount();
        call.info().print("(OUT) Count = %d", *pCnt);
        return LARK_OK;
    });
}

int LARK_UTIL_GetObject(LarkApiContext* ctx, const LarkBinStr* Objs, int Index, LarkBinStr* pObj) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(Objs)) return call.badArgument(kNeedObjects);
        if (!pObj) return call.nullPointer("pObj");
        if (Index < 0) return call.badArgument(msg::kNegativeIndex);
        call.info().length("(IN) Objects", view(Objs).size());
        call.info().print("(IN) Index = %d", Index);

        PPlainText objects;
        if (objects.fromASN1Object(view(Objs)) != 0) return call.fail(LARK_ERR_BAD_OBJECT_SET);
        if (Index >= objects.getCount()) {
            return call.fail(LARK_ERR_INDEX_OUT_OF_RANGE, formatText(msg::kIndexOutOfRangeFormat, "객체 집합",
                                                                     objects.getCount(), "객체", Index, "객체"));
        }
        const ByteString& object = objects.get(Index);
        if (objects.status() != 0) return call.fail(LARK_ERR_BAD_OBJECT_SET);
        call.info().length("(OUT) Object", object.size());
        return call.deliver(object, pObj, "pObj");
    });
}
