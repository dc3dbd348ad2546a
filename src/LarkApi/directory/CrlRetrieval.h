#pragma once

#include "LarkApi/ApiCall.h"

namespace Halyard {

/// The list of end entities, or of CA certificates.
enum class ListKind : bool { Crl, Arl };

/// Tries the names in the value of a cRLDistributionPoints until one delivers. `kind` chooses the attribute where an
/// LDAP URL names none. LARK_ERR_BAD_CRL_DP, or LARK_ERR_CRL_FETCH with a line for each attempt. `reached`, if
/// given, gets the index of the location (PCRLDistPointsUtil::m_bsURL) that the list was had from.
int fetchCRLByDistPoints(ApiCall call, ListKind kind, ByteView distributionPoints, ByteString& crl,
                         size_t* reached = nullptr);

}  // namespace Halyard
