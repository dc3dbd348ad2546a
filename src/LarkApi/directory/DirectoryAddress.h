#pragma once

#include <string>

#include "LarkApi/ApiCall.h"
#include "LarkApi/directory/DirectoryUrl.h"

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

/// LARK_ERR_NO_DIRECTORY_URL for a CA certificate that no configured directory holds. Without a CA list the text says
/// to give one: the CA certificates come from it, the caches and the directory alone.
int failNoDirectoryUrl(ApiCall call, ByteView issuerDn);

/// The entry that holds a root's trust lists: from the configuration file, with the deployment's defaults for what
/// that leaves out. Where that is the root's own LDAP entry, its base is built from `rootName`, the DER of its Name.
/// `address` is the URL as the log shows it. LARK_ERR_BUFFER_TOO_SMALL, LARK_ERR_BAD_CERT, or a status of
/// splitDirectoryURL.
int resolveTrustListAddress(ApiCall call, ByteView rootDn, ByteView rootName, std::string& address, DirectoryUrl& url);

}  // namespace Halyard
