/*
 * Turns a numeric result, staged or plain, into readable text by splitting it into a code and a
 * stage and looking up each.
 */
#include "CryptoCore/Result.h"

namespace Halyard {
namespace {

// Null marks an unknown code and makes the whole text empty. A new ResultCode needs a case here.
const char* messageOf(int code) {
    switch (code) {
        case ZCRV_OK: return "Successfully completed.";
        case ZCRV_FAIL: return "Incompletely terminated.";
        case ZCRV_INVALID_DATA: return "Invalid input or output data.";
        case ZCRV_MEMORY_ERROR: return "Memory allocation failed.";
        case ZCRV_NOT_ENOUGH_BUFFER: return "Output buffer is not enough.";
        case ZCRV_INVALID_MODE: return "Invalid algorithm mode.";
        case ZCRV_INVALID_ALGORITHM: return "Invalid algorithm identifier.";
        case ZCRV_INVALID_KEY_POINTER: return "Invalid key pointer.";
        case ZCRV_INVALID_KEY: return "Invalid key value.";
        case ZCRV_INVALID_DATA_POINTER: return "Invalid input or output data pointer";
        case ZCRV_INVALID_INIT_VECTOR: return "Initial vector required.";
        case ZCRV_STAGED_OPERATION_FAILED: return "Staged operation failed.";
        case ZCRV_INVALID_FILE_POINTER: return "Invalid file pointer.";
        case ZCRV_INVALID_CLASS: return "Invalid class.";
        case ZCRV_ASN1_OPERATION_FAILED: return "ASN.1 parsing error.";
        case ZCRV_INVALID_ENCRYPTED_DATA: return "Invalid encrypted data.";
        case ZCRV_INVALID_SIGNATURE: return "Invalid signature format.";
        case ZCRV_VERIFY_FAIL: return "Verification of signature or MAC failed.";
        default: return nullptr;
    }
}

// A plain code has stage 0, which is no enumerator and gets an empty name.
const char* nameOf(Stage stage) {
    switch (stage) {
        case Stage::Init: return "Init stage;";
        case Stage::Update: return "Update stage;";
        case Stage::Final: return "Final stage;";
        default: return "";
    }
}

}  // namespace

std::string zephResultText(int result) {
    // Codes stay below 1000 and stages are multiples of it, so the remainder is the code: 2103
    // gives 103, and taking that away leaves 2000, the update stage.
    const int code = result % 1000;
    const char* message = messageOf(code);
    if (!message) return {};
    std::string text = nameOf(static_cast<Stage>(result % 10000 - code));
    // The space is added even without a stage name, so a plain 107 gives " Invalid key
    // value.(107)".
    return text.append(" ").append(message).append("(").append(std::to_string(result)).append(")");
}

}  // namespace Halyard
