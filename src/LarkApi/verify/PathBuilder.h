#pragma once

#include <optional>
#include <string>

#include "LarkApi/ApiCall.h"
#include "lark/verify.h"

namespace Halyard {

class PRFC3280_PathValidation;

/// The certificate type, beside LARK_CERT_TYPE_*, of the issuer of an indirect CRL. The text of its name stands where
/// a certificate would.
inline constexpr int kCertTypeCrlIssuer = 255;

/// The CA certificates above a certificate, not validated, and in order only when they come from the memory cache.
struct CaList {
    enum class Source { Caller, Directory, DiskCache, MemoryCache };

    /// Whether the directory might know better.
    bool isCached() const { return source == Source::DiskCache || source == Source::MemoryCache; }

    ByteString certs;  ///< a SEQUENCE OF Certificate
    Source source = Source::Caller;
    /// The key under which the composed path belongs in the memory cache; none when it does not belong there.
    std::optional<std::string> cacheKey;
    /// Where the list belongs in the work directory.
    std::string cacheFile;
};

enum class Caches : bool { Bypass, Use };

/// When a list from the directory goes to the disk cache. A verification keeps it only once the path through it has
/// been verified: what failed must not wait there for the next handle. Any other call keeps it at once, but only when
/// the certificate above its subject in the list verifies the subject. Every use of a cached list validates it again.
enum class Keep : bool { AtOnce, AfterVerification };

/// Takes the list of LARK_CERT_SetCaPubs if there is one; else looks in the memory cache, the disk cache and the
/// directory. LARK_ERR_BAD_CERT, or a status of fetchIssuerCert.
int buildCertPath(ApiCall call, int certType, ByteView cert, CaList& list, Caches caches = Caches::Use,
                  Keep keep = Keep::AtOnce);

/// Puts a list from the directory into the disk cache.
void keepOnDisk(const LarkApiContext& ctx, const CaList& list);

/// Gives `validator` the path from `cert` up through the list. On failure the validator has the error text.
bool composePath(ByteView cert, const CaList& list, PRFC3280_PathValidation& validator);

/// Keeps a newly composed path in the memory cache of the handle, once the call has found it good: a path that
/// failed is never kept under its issuer's name.
void keepPath(LarkApiContext& ctx, const CaList& list, PRFC3280_PathValidation& validator);
/// Drops what the memory cache holds for the list's issuer, which a call has found wanting.
void forgetPath(LarkApiContext& ctx, const CaList& list);

}  // namespace Halyard
