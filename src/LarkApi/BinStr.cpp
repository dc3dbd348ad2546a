/*
 * Manages the caller's binary strings, wiping old contents before their memory is freed.
 */
#include "LarkApi/BinStr.h"

#include <cstdlib>
#include <new>

#include "Platform/SecureMemory.h"
#include "lark/api.h"
#include "lark/status.h"

using namespace Halyard;

// `out` must be initialised, since its old buffer is freed here.
void Halyard::moveInto(LarkBinStr& out, ByteString bytes) {
    LARK_BINSTR_Delete(&out);
    out.length = bytes.length();
    out.data = bytes.empty() ? nullptr : bytes.release();
}

int LARK_BINSTR_Create(LarkBinStr* bs) {
    if (!bs) return LARK_ERR_BAD_ARGUMENT;
    *bs = {};
    return LARK_OK;
}

// Resetting the string makes a second call harmless.
int LARK_BINSTR_Delete(LarkBinStr* bs) {
    if (!bs) return LARK_ERR_BAD_ARGUMENT;
    if (!isAbsent(bs)) {
        wipe(bs->data, static_cast<size_t>(bs->length));
        std::free(bs->data);
        *bs = {};
    }
    return LARK_OK;
}

int LARK_BINSTR_SetData(const unsigned char* src, int len, LarkBinStr* out) {
    if (!out || len < 0) return LARK_ERR_BAD_ARGUMENT;
    try {
        // The copy is complete before moveInto frees the old buffer, so `src` may point into
        // `out`. A null `src` gives an empty string whatever `len` says.
        moveInto(*out, ByteString(ByteView(src, src ? static_cast<size_t>(len) : 0)));
        return LARK_OK;
    } catch (const std::bad_alloc&) {
        LARK_BINSTR_Delete(out);
        return LARK_ERR_OUT_OF_MEMORY;
    }
}
