#pragma once

#include <optional>

#include "ASN1Pkix/x509/RPCaPubs.h"
#include "NvProcess/ProcessBase.h"

namespace Halyard {

/// A list of CA certificates that travels as one SEQUENCE OF Certificate.
class PPCaPubs : public ProcessBase {
public:
    PPCaPubs() : ProcessBase("PPCaPubs") {}

    /// Replaces the list; 2 when `der` is no SEQUENCE, or has octets after it. The elements are not looked at.
    int parseCaPubs(ByteView der);
    /// Appends a certificate, even a second time; 2 when it is malformed.
    int addCaCert(ByteView certDer);

    /// 0, with an error text, before there is a list.
    /// Valid until the list changes. Status 2 before there is a list, or for an index outside it.
    ByteView getCert(int index);
    /// Every certificate in turn: `for (const ByteView cert : caPubs.certs())`.
    const RPCaPubs& certs() { return list(); }
    /// The whole list. Status 1 before there is one.
    const ByteString& getCaPubs();

private:
    RPCaPubs& list() { return m_pCaPubs ? *m_pCaPubs : m_pCaPubs.emplace(); }

    std::optional<RPCaPubs> m_pCaPubs;
};

}  // namespace Halyard
