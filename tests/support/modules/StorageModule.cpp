/*
 * Exports three storage calls as plain relays: after attachTest has run, each hands its own name
 * and its arguments, in order, to the test.
 */
#include "support/modules/Module.h"

using namespace Halyard::test;

MODULE_EXPORT void attachTest(Forward test) {
    attachedTest = test;
}

MODULE_EXPORT Word PKI_STORAGE_Read(Word a, Word b, Word c, Word d, Word e) {
    return forward(__func__, {a, b, c, d, e});
}

MODULE_EXPORT Word PKI_STORAGE_Write(Word a, Word b, Word c, Word d, Word e) {
    return forward(__func__, {a, b, c, d, e});
}

MODULE_EXPORT Word PKI_STORAGE_Delete(Word a, Word b, Word c) {
    return forward(__func__, {a, b, c});
}
