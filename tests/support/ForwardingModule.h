#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Module.h"
#include "support/modules/Forwarding.h"

namespace Halyard::test {

/// The test program's end of a module in support/modules. One may exist at a time, and it has to outlive the handles
/// that load it.
class ForwardingModule {
public:
    ForwardingModule(const ForwardingModule&) = delete;
    ForwardingModule& operator=(const ForwardingModule&) = delete;

    /// For LARK_MEDIA_Load.
    const char* path() const { return m_path; }
    const platform::Module& module() const { return m_module; }

    /// The names of the functions called so far.
    std::vector<std::string> calls;
    /// These functions answer with the given result, and do nothing.
    std::map<std::string, Word> refusals;
    /// So does the call with this index in `calls`.
    std::map<size_t, Word> refusedCalls;
    /// Runs after each call that was not refused, to falsify its outputs.
    std::function<void(const std::string& function, const Word* arguments)> tamper;

protected:
    explicit ForwardingModule(const char* path);
    ~ForwardingModule();

    /// Lets `body` answer the function `name`, whose type is that of the unnamed pointer.
    template <class Result, class... Parameters, class Body>
    void answer(const char* name, Result (*)(Parameters...), Body body) {
        m_bodies[name] = [body](const Word* arguments) {
            return [&]<size_t... I>(std::index_sequence<I...>) {
                return static_cast<Word>(body(argument<Parameters>(arguments[I])...));
            }
            (std::index_sequence_for<Parameters...>());
        };
    }

    /// The same for a body that takes the arguments as they came.
    void answerWords(const char* name, std::function<Word(const Word*)> body) { m_bodies[name] = std::move(body); }

    template <class T>
    static T argument(Word word) {
        if constexpr (std::is_pointer_v<T>) {
            return reinterpret_cast<T>(word);
        } else {
            return static_cast<T>(word);
        }
    }

private:
    static Word dispatch(const char* function, const Word* arguments);

    const char* m_path;
    platform::Module m_module;
    std::map<std::string, std::function<Word(const Word*)>> m_bodies;
};

}  // namespace Halyard::test
