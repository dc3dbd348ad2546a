// Every export that takes a handle, called with arguments that are of no use: each has to answer with a status.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "support/Api.h"
#include "support/TestPki.h"
#include "support/TestToken.h"

namespace Halyard::test {
namespace {

enum class Filling { Null, Empty, Junk };

/// Makes an argument of any type. Numbers are 1 beside junk, else 0; outputs have room for any fixed-size result.
class Arguments {
public:
    explicit Arguments(Filling filling) : m_filling(filling) {}

    template <class T>
    T make() {
        const bool isJunk = m_filling == Filling::Junk;
        if constexpr (!std::is_pointer_v<T>) {
            return static_cast<T>(isJunk);
        } else if (m_filling == Filling::Null) {
            return nullptr;
        } else if constexpr (std::is_same_v<T, const char*>) {
            return isJunk ? "0.0.0.0" : "";
        } else if constexpr (std::is_convertible_v<LarkBinStr*, T> && !std::is_void_v<std::remove_pointer_t<T>>) {
            // A const LarkBinStr* lands here as well. void* would convert too, so the condition
            // leaves it out and it gets a raw buffer.
            LarkBinStr* bytes = m_strings.emplace_back();
            if (isJunk) LARK_BINSTR_SetData(kJunk, sizeof kJunk, bytes);
            return bytes;
        } else {
            // 512 u64 make 4096 zeroed bytes, aligned for u64, whatever T points to.
            return reinterpret_cast<T>(m_buffers.emplace_back().data());
        }
    }

private:
    static constexpr u8 kJunk[] = {0x30, 0x03, 0x02, 0x01, 0x01};

    Filling m_filling;
    // Deques, because emplace_back leaves earlier elements where they are; a vector could move
    // them while their addresses wait in the same argument list.
    std::deque<Out> m_strings;
    std::deque<std::array<u64, 512>> m_buffers;
};

using Caller = std::function<int(LarkApiContext*, Arguments&)>;
using Exports = std::vector<std::pair<std::string, Caller>>;

// Takes the parameter types from the export's own signature, so each argument after the handle is
// made to fit. This is the more specialised of the two overloads, so it wins whenever both match.
template <class... Parameters>
void add(Exports& exports, const char* name, int (*function)(LarkApiContext*, Parameters...)) {
    exports.emplace_back(name, [function](LarkApiContext* ctx, [[maybe_unused]] Arguments& arguments) {
        return function(ctx, arguments.make<Parameters>()...);
    });
}

// Catches the other signatures and adds nothing: an export whose first parameter is a
// LarkApiContext**, say, takes no handle that the tests could pass.
template <class Function>
void add(Exports&, const char*, Function*) {}

Exports exportsWithHandle() {
    Exports exports;
#define EXPORT(name) add(exports, #name, name);
#include "Exports.inc"
#undef EXPORT
    return exports;
}

TEST(EveryExport, RefusesANullHandle) {
    const Exports exports = exportsWithHandle();
    ASSERT_FALSE(exports.empty());
    for (const auto& [name, call] : exports) {
        Arguments arguments(Filling::Junk);
        EXPECT_EQ(call(nullptr, arguments), LARK_ERR_NULL_HANDLE) << name;
    }
}

TEST(EveryExport, AnswersUselessArgumentsWithAStatus) {
    // Junk is a file name too.
    const TempDir scratch;
    const std::filesystem::path home = std::filesystem::current_path();
    const ByteString& cert = TestPki::bob().certificate;
    TestToken token;
    std::filesystem::current_path(scratch.path());

    for (const auto& [name, call] : exportsWithHandle()) {
        for (const Filling filling : {Filling::Null, Filling::Empty, Filling::Junk}) {
            for (const bool isPrepared : {false, true}) {
                // A new handle for each of the six combinations, so nothing that one call leaves
                // on it reaches the next.
                const Handle handle(isPrepared ? "DEBUG" : nullptr);
                // The token outlives the handles, and an earlier call may have changed its PIN.
                token.pin = TestToken::kPin;
                if (isPrepared) {
                    ASSERT_EQ(LARK_CERT_Load(handle, In(cert)), LARK_OK);
                    ASSERT_EQ(LARK_CRYPT_GenKeyAndIV(handle, LARK_CIPHER_SEED), LARK_OK);
                    ASSERT_EQ(LARK_MEDIA_Load(handle, token.path()), LARK_OK);
                    ASSERT_EQ(LARK_PKCS11_OpenSession(handle, TestToken::kPin), LARK_OK) << name;
                }
                Arguments arguments(filling);
                const int status = call(handle, arguments);
                // Success and refusal both pass; only a value below LARK_OK or the out-of-memory
                // status fails.
                EXPECT_GE(status, LARK_OK) << name;
                EXPECT_NE(status, LARK_ERR_OUT_OF_MEMORY) << name;
            }
        }
    }
    // Back before scratch is destroyed, as it is still the working directory.
    std::filesystem::current_path(home);
}

}  // namespace
}  // namespace Halyard::test
