/*
 * Attaches to a module, which is handed dispatch as its way back into the test program. As
 * dispatch is static, it finds the one live object through `current`.
 */
#include "support/ForwardingModule.h"

#include <stdexcept>

namespace Halyard::test {
namespace {

ForwardingModule* current = nullptr;

}  // namespace

ForwardingModule::ForwardingModule(const char* path) : m_path(path) {
    if (current || !m_module.load(path)) throw std::runtime_error(std::string("cannot attach to ") + path);
    m_module.symbol<Attach>("attachTest")(dispatch);
    current = this;
}

ForwardingModule::~ForwardingModule() {
    current = nullptr;
}

Word ForwardingModule::dispatch(const char* function, const Word* arguments) {
    ForwardingModule& self = *current;
    // The index is taken before the call is recorded, so the first call is 0. Refused calls are
    // recorded too, and a refusal by index goes before one by name.
    const size_t index = self.calls.size();
    self.calls.emplace_back(function);
    if (self.refusedCalls.contains(index)) return self.refusedCalls[index];
    if (self.refusals.contains(function)) return self.refusals[function];
    // CKR_FUNCTION_NOT_SUPPORTED, as a module says of a function that it has but does not do.
    constexpr Word kNotSupported = 0x54;
    const auto body = self.m_bodies.find(function);
    if (body == self.m_bodies.end()) return kNotSupported;
    const Word result = body->second(arguments);
    if (self.tamper) self.tamper(function, arguments);
    return result;
}

}  // namespace Halyard::test
