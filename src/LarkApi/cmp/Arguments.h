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
/// The outputs of the four strings.
Receivers pairReceivers(const PairStrings<LarkBinStr>& strings);
/// LARK_ERR_BAD_ARGUMENT for one string given as two outputs: what is written last would stand for both.
int refuseSharedOutputs(ApiCall& call, const std::vector<const LarkBinStr*>& outputs);
/// Whether the signing and the KM certificate are of one key, by its values, or either key cannot be read.
bool holdsOneKeyForTwo(const Credentials& credentials);
/// LARK_ERR_BAD_ARGUMENT for a signing and a KM pair of one key, which would be renewed as two.
int refuseOneKeyForTwo(ApiCall& call, const Credentials& credentials);
/// Delivers everything or, with LARK_ERR_CMP_SPECIAL_CERT for a certificate of another type or LARK_ERR_BAD_ARGUMENT
/// for a missing output, nothing.
int deliverPairs(ApiCall& call, const Credentials& credentials, const PairStrings<LarkBinStr>& strings);

}  // namespace Halyard
