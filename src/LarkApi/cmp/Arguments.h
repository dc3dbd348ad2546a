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
/// LARK_ERR_CMP_SPECIAL_CERT at the first certificate of another type, when those before it are delivered.
int deliverPairs(ApiCall& call, const Credentials& credentials, const PairStrings<LarkBinStr>& strings);

}  // namespace Halyard
