// A module whose constructor or destructor forks, as one that starts a helper program may: LARK_TEST_FORK_IN names
// which, "constructor" or "destructor". Both processes go on from there, out of dlopen or dlclose.

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

void forkIn(const char* moment) {
    const char* chosen = std::getenv("LARK_TEST_FORK_IN");
    if (chosen && std::strcmp(chosen, moment) == 0) fork();
}

__attribute__((constructor)) void onLoad() {
    forkIn("constructor");
}

__attribute__((destructor)) void onUnload() {
    forkIn("destructor");
}

}  // namespace
