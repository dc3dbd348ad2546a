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
    const size_t index = self.calls.size();
    self.calls.emplace_back(function);
    if (self.refusedCalls.contains(index)) return self.refusedCalls[index];
    if (self.refusals.contains(function)) return self.refusals[function];
    const Word result = self.m_bodies.at(function)(arguments);
    if (self.tamper) self.tamper(function, arguments);
    return result;
}

}  // namespace Halyard::test
