#pragma once

#include "LarkApi/ApiCall.h"

namespace Halyard {

/// The list of end entities, or of CA certificates.
enum class ListKind : bool { Crl, Arl };

/// Tries the names in the value of a cRLDistributionPoints until one delivers. `kind` chooses the attribute where an
/// LDAP URL names none. LARK_ERR_BAD_CRL_DP, or LARK_ERR_CRL_FETCH with a line for each attempt.
int fetchCRLByDistPoints(ApiCall call, ListKind kind, ByteView distributionPoints, ByteString& crl);

}  // namespace Halyard
