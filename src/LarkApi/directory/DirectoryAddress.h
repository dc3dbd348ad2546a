#pragma once

#include <string>

#include "LarkApi/ApiCall.h"

namespace Halyard {

/// Where a CA's certificate is sought.
struct DirectoryAddress {
    static constexpr int kNoIndex = -1;

    std::string url;
    bool isConfigured = false;
    /// The distribution point that was answered, when there are several. Add 1 to ask for the next.
    int index = kNoIndex;
};

/// The configuration file's directory for an issuer, else a CRL distribution point of the certificate that it issued.
/// LARK_ERR_NO_DIRECTORY_URL, LARK_ERR_BAD_CERT; LARK_ERR_INDEX_OUT_OF_RANGE, with nothing stored, past the last point.
int resolveDirectoryAddress(ApiCall call, ByteView issuerDn, ByteView distributionPoints, DirectoryAddress& address);

/// The URL of the entry that holds a root's trust lists: from the configuration file, with the deployment's defaults
/// for what that leaves out.
int resolveTrustListAddress(ApiCall call, ByteView rootDn, std::string& url);

}  // namespace Halyard
