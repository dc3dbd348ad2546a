#pragma once

#include <optional>

#include "CryptoCore/AlgorithmId.h"
#include "NvCrypto/AlgorithmCodes.h"
#include "Util/ErrorTrace.h"

namespace Halyard {

/// The base of the wrapper classes, which are the only way into the engine. A wrapper lives on the stack for a call or
/// a few. Its methods return 0 or the number of the failing site, and errorText() then ends in the engine's own words.
/// Any input may lie inside the output.
class NvCryptoBase : public ErrorTrace {
protected:
    /// What the frame of a code that names no algorithm says failed: the check of the licensed algorithms.
    static constexpr char kLicenseCheck[] = "license";

    explicit NvCryptoBase(const char* className = "NvCryptoBase") : ErrorTrace(className) {}

    // The toolkit's codes as the engine's. For an unknown code they write a frame and return nothing.
    std::optional<AlgorithmId> getZCRV_AlgID(int code);
    std::optional<CipherMode> getZCRV_EncMode(int code);
    std::optional<PaddingType> getZCRV_Padding(int code);

    /// Like getZCRV_AlgID, without a trace.
    static std::optional<AlgorithmId> findAlgorithm(int code);
};

}  // namespace Halyard
