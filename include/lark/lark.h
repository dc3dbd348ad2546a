/*
 * Larkspur: X.509 certificates, CMS messages, time-stamps, keys, tokens and CMP.
 *
 * Handles   LARK_API_Init makes one, nearly every function takes it first, LARK_API_Finish releases it. A handle
 *           serves one thread at a time; different handles may be used at once.
 * Fork      A fork() from any thread returns, from inside a callback or a module's entry point, constructor or
 *           destructor too, whatever the other threads are doing; and the child keeps no lock of the library, nor a
 *           lock on a file of a work directory, that its parent's calls need: it can make handles and call every
 *           function at once. The thread that forked goes on in the child with the call it was in, which returns
 *           there too. A handle made before the fork stays the parent's: the child makes its own. The child's first
 *           handle to use a token module initialises it afresh, as PKCS #11 asks of a child, and none of the parent's
 *           sessions or logins is the child's. A token or card module that another thread was calling at the fork may
 *           be left half-way through that call, its own locks held, which no caller of it can mend: so a caller forks
 *           while no other thread is in a token or card function, or lets the child use no token or card. Whether two
 *           processes may use one token or card at once is the module's to say.
 * Statuses  Every function returns 0 or a LarkStatus, and LARK_API_GetErrInfo gives the message of the last failure.
 *           Any function may return LARK_ERR_NULL_HANDLE, LARK_ERR_BAD_ARGUMENT and LARK_ERR_OUT_OF_MEMORY.
 * Bytes     Inputs are only read, and stay the caller's. An output LarkBinStr must be empty or hold an earlier result,
 *           which is then replaced; release it with LARK_BINSTR_Delete.
 * Texts     All are CP949, and sizes count bytes.
 */
#ifndef LARK_LARK_H
#define LARK_LARK_H

#include "lark/algorithms.h"
#include "lark/api.h"
#include "lark/cert.h"
#include "lark/cmp.h"
#include "lark/cms.h"
#include "lark/crypt.h"
#include "lark/directory.h"
#include "lark/encoding.h"
#include "lark/envelope.h"
#include "lark/identity.h"
#include "lark/keyfile.h"
#include "lark/media.h"
#include "lark/pkcs11.h"
#include "lark/status.h"
#include "lark/tsp.h"
#include "lark/unsupported.h"
#include "lark/util.h"
#include "lark/verify.h"

#endif /* LARK_LARK_H */
