#pragma once

#include "ASN1/ASN1ObjectIdentifier.h"
#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// AlgorithmIdentifier ::= SEQUENCE {                                (RFC 5280, 4.1.1.2)
///     algorithm   OBJECT IDENTIFIER,
///     parameters  ANY DEFINED BY algorithm OPTIONAL }
class RAlgorithmIdentifier : public SETCodeBase {
public:
    static constexpr unsigned kHasParameters = 0x01;

    RAlgorithmIdentifier() : SETCodeBase("RAlgorithmIdentifier") {}

    /// Leaves the parameters as they are.
    int setAlgorithm(ByteView oid) { return setOid(m_algorithm, "m_algorithm", oid); }
    const ByteString& getAlgorithm() { return oidOf(m_algorithm, "m_algorithm"); }

    /// One complete DER element; absent parameters and NULL ones are different things.
    void setParameters(ByteView der);
    /// No bytes when absent.
    ByteView getParameters() const { return has(kHasParameters) ? m_parameters.view() : ByteView(); }

    /// What a signed part's signature field and the signatureAlgorithm beside it must share (RFC 5280, 4.1.1.2 and
    /// 5.1.1.2): the algorithm. The parameters are not compared, so that NULL and absent ones stay alike.
    bool namesSameAlgorithm(const RAlgorithmIdentifier& other) const {
        return m_algorithm.getValue() == other.m_algorithm.getValue();
    }

    ASN1ObjectIdentifier m_algorithm;
    ByteString m_parameters;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
