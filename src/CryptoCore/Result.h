#pragma once

#include <string>

namespace Halyard {

/// Why an operation of the engine failed.
enum ResultCode : int {
    ZCRV_OK = 0,
    ZCRV_FAIL = 1,
    ZCRV_INVALID_DATA = 101,
    ZCRV_MEMORY_ERROR = 102,
    ZCRV_NOT_ENOUGH_BUFFER = 103,
    ZCRV_INVALID_MODE = 104,
    ZCRV_INVALID_ALGORITHM = 105,
    ZCRV_INVALID_KEY_POINTER = 106,
    ZCRV_INVALID_KEY = 107,
    ZCRV_INVALID_DATA_POINTER = 108,
    ZCRV_INVALID_INIT_VECTOR = 109,
    ZCRV_STAGED_OPERATION_FAILED = 110,
    ZCRV_INVALID_FILE_POINTER = 111,
    ZCRV_INVALID_CLASS = 112,
    ZCRV_ASN1_OPERATION_FAILED = 113,
    ZCRV_INVALID_ENCRYPTED_DATA = 114,
    ZCRV_INVALID_SIGNATURE = 115,
    ZCRV_VERIFY_FAIL = 116,
};

/// Where it failed: taking up the algorithm and key, taking in the data, or producing the result.
enum class Stage : int { Init = 1000, Update = 2000, Final = 3000 };

/// The result of a staged operation: 0, or the stage plus the code.
constexpr int staged(Stage stage, ResultCode code) {
    return code == ZCRV_OK ? 0 : static_cast<int>(stage) + code;
}

/// "Final stage; Invalid encrypted data.(3114)"; empty for a result whose code is unknown.
std::string zephResultText(int result);

}  // namespace Halyard
