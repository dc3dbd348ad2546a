#pragma once

#include "LarkApi/cmp/Exchanges.h"

// The arguments that the software and the token exports have in common.

namespace Halyard {

int checkRegistration(ApiCall& call, Registration registration);

/// The four strings that carry a caller's signing and KM pairs. Any may be null.
template <class String>
struct PairStrings {
    String* signCert;
    String* signKey;
    String* kmCert;
    String* kmKey;
};

/// A certificate that is given needs its key; a key without one is ignored.
int readPairs(ApiCall& call, const PairStrings<const LarkBinStr>& strings, Credentials& credentials);
/// The caller's pairs sign the request: a key that is not its certificate's is LARK_ERR_KEY_PAIR_MISMATCH before
/// anything is sent.
int refuseForeignKeys(ApiCall& call, const Credentials& credentials);
/// LARK_ERR_CMP_SPECIAL_CERT at the first certificate of another type, when those before it are delivered.
int deliverPairs(ApiCall& call, const Credentials& credentials, const PairStrings<LarkBinStr>& strings);

}  // namespace Halyard
