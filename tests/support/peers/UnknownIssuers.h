#pragma once

#include <string>

#include "support/Bytes.h"

namespace Halyard::test {

/// Leaves that each name an issuer of their own, "CN=Issuer <n>", whose certificate is at `url` + n (an AIA
/// caIssuers), and the answer a hostile server gives there: a genuine self-signed certificate of that name, padded to
/// about `size` octets by a non-critical extension. Each leaf composes into a path that ends in a root nobody trusts.
class UnknownIssuers {
public:
    UnknownIssuers(std::string url, size_t size) : m_url(std::move(url)), m_size(size) {}

    ByteString leaf(int n) const;
    ByteString issuer(int n) const;

private:
    std::string m_url;
    size_t m_size;
};

}  // namespace Halyard::test
