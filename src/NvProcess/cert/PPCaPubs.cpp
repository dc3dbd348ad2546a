#include "NvProcess/cert/PPCaPubs.h"

#include "ASN1Pkix/x509/RCertificate.h"

namespace Halyard {

namespace {

constexpr char kNoList[] = "First use parseCaPubs.";

}  // namespace

int PPCaPubs::parseCaPubs(ByteView der) {
    enter();
    // The list is the whole input: octets after its SEQUENCE would be certificates, or anything, that nobody reads.
    if (list().fromASN1Object(der) != 0) return fail(2, "m_pCaPubs", list());
    return ASN1Object::isOneElement(der) ? 0 : fail(2, "m_pCaPubs", "Octets follow the SEQUENCE OF Certificate.");
}

int PPCaPubs::addCaCert(ByteView certDer) {
    enter();
    RPCaPubs& certificates = list();
    RCertificate cert;
    if (cert.fromASN1Object(certDer, Copy::No) != 0) return fail(2, "cert", cert);
    return certificates.add(cert) == 0 ? 0 : fail(3, "m_pCaPubs", certificates);
}

ByteView PPCaPubs::getCert(int index) {
    enterGetter();
    if (!m_pCaPubs) return failResult(2, "m_pCaPubs", kNoList);
    const ByteView cert = m_pCaPubs->get(index);
    return m_pCaPubs->status() == 0 ? cert : failResult(2, "m_pCaPubs", *m_pCaPubs);
}

const ByteString& PPCaPubs::getCaPubs() {
    enterGetter();
    return m_pCaPubs ? m_pCaPubs->toASN1Object() : failResult(1, "m_pCaPubs", kNoList);
}

}  // namespace Halyard
