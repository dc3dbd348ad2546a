#pragma once

#include <vector>

#include "LarkApi/ApiCall.h"

// Certificate trust lists: how a trusted root vouches for other roots.

namespace Halyard {

/// The lists that a root publishes: every value of its LDAP entry, read with one search, or the one of an HTTP address.
struct TrustLists {
    std::vector<ByteString> lists;
    /// An HTTP address may be asked again for a list; an LDAP entry has given all of its own.
    bool isHttp = false;
};

/// Fetches the lists that this root certificate publishes; on success there is at least one. LARK_ERR_BAD_CERT, or a
/// status of the directory client on failure.
int fetchCTL(ApiCall call, ByteView root, TrustLists& fetched);

/// 0 when the list names `pathRoot`, is signed by `trustedRoot`, is meant for trusting roots, and it and its signer
/// are valid at the verification time, and no later list of that signer and identifier has been seen.
/// LARK_ERR_UNTRUSTED_ROOT, which is not stored, when only the first fails to hold; else LARK_ERR_BAD_CTL,
/// LARK_ERR_CTL_* (LARK_ERR_CTL_REPLAYED for an older list), LARK_ERR_VALIDITY_PERIOD or LARK_ERR_UNSUPPORTED_HASH.
/// A list that verifies raises the sequenceNumber kept in the handle and in the work directory's cache.
int verifyCTL(ApiCall call, ByteView ctl, ByteView pathRoot, ByteView trustedRoot);

/// Asks each of the handle's trusted roots in turn. LARK_ERR_UNTRUSTED_ROOT, not stored, when none vouches for
/// `pathRoot`; another status when a list that should have answered is unusable.
int findTrustByCTL(ApiCall call, ByteView pathRoot);

}  // namespace Halyard
