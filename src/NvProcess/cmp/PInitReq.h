#pragma once

#include "NvProcess/cmp/CmpRequestBase.h"

namespace Halyard {

class RCertReqMessages;

/// The ir, under the MAC of the authorisation code, and the kur, signed with the old signing key. Both request the
/// signing certificate, then the KM certificate if the store wants one, then the further ones.
///
/// The key pairs that the store lacks are generated first; a key update that keeps its keys takes the old ones over.
/// `signPop` and `kmPop` are proofs of possession made on a token; where one is empty, the store's key makes it.
class PInitReq : public CmpRequestBase {
public:
    explicit PInitReq(PCMPCodeBase& store) : CmpRequestBase("PInitReq", store) {}

    /// Status 1: the message cannot be built; 15: nor protected.
    const ByteString& makeIR(ByteView signPop = {}, ByteView kmPop = {});
    /// Status 1: the message cannot be built; 2: nor signed.
    const ByteString& makeKUR();
    const ByteString& makeKUR_ProtectedPart(ByteView signPop = {}, ByteView kmPop = {});
    const ByteString& composeMSG(ByteView signature) { return compose(signature); }

    // The kind of key pair, from namespace keypair, that the authority asks for. `kind` is left as it is for DSA and
    // the elliptic curves, which only a token can generate. 1, 4: a bad RSA or KCDSA size; 5: an unknown algorithm.
    int getSignKeyPairAlgorithm(int& kind);
    int getKmKeyPairAlgorithm(int& kind);

private:
    /// A key algorithm as the authority names it, and how error frames name its two halves.
    struct KeyAlgorithm;

    int makePKIHeaderAndBody(unsigned bodyType, ByteView signPop, ByteView kmPop);
    int makeRequests(RCertReqMessages& requests, unsigned bodyType, ByteView signPop, ByteView kmPop);

    int chooseKind(const KeyAlgorithm& algorithm, int& kind);
    int genKeyPair(unsigned bodyType);
    int generateMissingPairs(int signKind, int firstStep);
    int keepOldPairs();
    int genKeyPairForOtherCert(unsigned bodyType);
    int keepOldOtherPair(int index);
};

}  // namespace Halyard
