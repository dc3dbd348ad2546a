/*
 * Exports PKCS#11 functions under their standard names and relays each to the test program.
 * attachTest must come first, since it sets the pointer that every relay calls through. From then
 * on a call packs its arguments into an array, passes it on with the function's name, and returns
 * the receiver's answer unchanged. No token state is kept here.
 */
#include "support/modules/Module.h"

using namespace Halyard::test;

MODULE_EXPORT void attachTest(Forward test) {
    attachedTest = test;
}

// __func__ is the bare name, "C_Initialize" here, and is all that tells the receiver which call
// this is, so a renamed export reaches it under another name.
MODULE_EXPORT Word C_Initialize(Word a) {
    return forward(__func__, {a});
}

MODULE_EXPORT Word C_Finalize(Word a) {
    return forward(__func__, {a});
}

// Pointers travel as plain words, so whatever the receiver writes through b or c lands directly in
// the caller's memory.
MODULE_EXPORT Word C_GetSlotList(Word a, Word b, Word c) {
    return forward(__func__, {a, b, c});
}

MODULE_EXPORT Word C_GetTokenInfo(Word a, Word b) {
    return forward(__func__, {a, b});
}

MODULE_EXPORT Word C_GetMechanismInfo(Word a, Word b, Word c) {
    return forward(__func__, {a, b, c});
}

MODULE_EXPORT Word C_InitToken(Word a, Word b, Word c, Word d) {
    return forward(__func__, {a, b, c, d});
}

MODULE_EXPORT Word C_InitPIN(Word a, Word b, Word c) {
    return forward(__func__, {a, b, c});
}

MODULE_EXPORT Word C_SetPIN(Word a, Word b, Word c, Word d, Word e) {
    return forward(__func__, {a, b, c, d, e});
}

MODULE_EXPORT Word C_OpenSession(Word a, Word b, Word c, Word d, Word e) {
    return forward(__func__, {a, b, c, d, e});
}

MODULE_EXPORT Word C_CloseSession(Word a) {
    return forward(__func__, {a});
}

MODULE_EXPORT Word C_Login(Word a, Word b, Word c, Word d) {
    return forward(__func__, {a, b, c, d});
}

MODULE_EXPORT Word C_Logout(Word a) {
    return forward(__func__, {a});
}

MODULE_EXPORT Word C_CreateObject(Word a, Word b, Word c, Word d) {
    return forward(__func__, {a, b, c, d});
}

MODULE_EXPORT Word C_DestroyObject(Word a, Word b) {
    return forward(__func__, {a, b});
}

MODULE_EXPORT Word C_GetAttributeValue(Word a, Word b, Word c, Word d) {
    return forward(__func__, {a, b, c, d});
}

MODULE_EXPORT Word C_SetAttributeValue(Word a, Word b, Word c, Word d) {
    return forward(__func__, {a, b, c, d});
}

// The search spans three calls, relayed separately; its progress has to be remembered by the
// receiver.
MODULE_EXPORT Word C_FindObjectsInit(Word a, Word b, Word c) {
    return forward(__func__, {a, b, c});
}

MODULE_EXPORT Word C_FindObjects(Word a, Word b, Word c, Word d) {
    return forward(__func__, {a, b, c, d});
}

MODULE_EXPORT Word C_FindObjectsFinal(Word a) {
    return forward(__func__, {a});
}

MODULE_EXPORT Word C_GenerateKey(Word a, Word b, Word c, Word d, Word e) {
    return forward(__func__, {a, b, c, d, e});
}

// The array goes without its length and lives only until forward() returns. The receiver must know
// that there are eight words here, in the order of the C prototype, and must not keep the pointer.
MODULE_EXPORT Word C_GenerateKeyPair(Word a, Word b, Word c, Word d, Word e, Word f, Word g, Word h) {
    return forward(__func__, {a, b, c, d, e, f, g, h});
}

MODULE_EXPORT Word C_UnwrapKey(Word a, Word b, Word c, Word d, Word e, Word f, Word g, Word h) {
    return forward(__func__, {a, b, c, d, e, f, g, h});
}

MODULE_EXPORT Word C_EncryptInit(Word a, Word b, Word c) {
    return forward(__func__, {a, b, c});
}

MODULE_EXPORT Word C_Encrypt(Word a, Word b, Word c, Word d, Word e) {
    return forward(__func__, {a, b, c, d, e});
}

MODULE_EXPORT Word C_DecryptInit(Word a, Word b, Word c) {
    return forward(__func__, {a, b, c});
}

MODULE_EXPORT Word C_Decrypt(Word a, Word b, Word c, Word d, Word e) {
    return forward(__func__, {a, b, c, d, e});
}

MODULE_EXPORT Word C_SignInit(Word a, Word b, Word c) {
    return forward(__func__, {a, b, c});
}

MODULE_EXPORT Word C_Sign(Word a, Word b, Word c, Word d, Word e) {
    return forward(__func__, {a, b, c, d, e});
}

MODULE_EXPORT Word C_VerifyInit(Word a, Word b, Word c) {
    return forward(__func__, {a, b, c});
}

MODULE_EXPORT Word C_Verify(Word a, Word b, Word c, Word d, Word e) {
    return forward(__func__, {a, b, c, d, e});
}
