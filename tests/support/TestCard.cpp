#include "support/TestCard.h"

#include <algorithm>

#include "lark/media.h"

namespace Halyard::test {
namespace {

int checkPin(ByteView pin, char* message) {
    if (pin == TestCard::kPin) return 0;
    std::strcpy(message, "2 tries left");
    return LARK_STORAGE_WRONG_PIN;
}

}  // namespace

TestCard::TestCard() : ForwardingModule(LARK_STORAGE_MODULE) {
    answer("PKI_STORAGE_Read", LarkStorageRead(),
           [this](int code, const char* pin, u8* out, int* length, char* message) {
               if (const int result = checkPin(pin, message)) return result;
               if (refusedReads.contains(code)) return 0x106;
               const ByteView contents = slots.contains(code) ? slots[code].view() : ByteView();
               if (std::cmp_greater(contents.size(), *length)) return 1;
               std::copy(contents.begin(), contents.end(), out);
               *length = static_cast<int>(contents.size());
               return 0;
           });
    answer("PKI_STORAGE_Write", LarkStorageWrite(),
           [this](int code, const char* pin, const u8* data, int length, char* message) {
               if (const int result = checkPin(pin, message)) return result;
               if (refusedWrites.contains(code)) return 0x104;
               slots[code] = ByteView(data, static_cast<size_t>(length));
               return failingWrites.contains(code) ? 0x107 : 0;
           });
    answer("PKI_STORAGE_Delete", LarkStorageDelete(), [this](int code, const char* pin, char* message) {
        if (const int result = checkPin(pin, message)) return result;
        if (refusedDeletes.contains(code)) return 0x105;
        slots.erase(code);
        return 0;
    });
}

}  // namespace Halyard::test
