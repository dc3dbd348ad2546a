#pragma once

#include "NvProcess/cmp/PCMPCodeBase.h"

namespace Halyard {

class RCertReqMsg;
class RControls;

/// Fills the certificate requests (RFC 4211) of an ir, a kur or a krr from the store.
///
/// `bodyType` is an alternative of RPKIBody; in a kur each request names the certificate that it replaces. A method
/// that takes `pop`, a ProofOfPossession made elsewhere, has a twin that makes it with the key in the store.
class PPKIBody : public ProcessBase {
public:
    PPKIBody() : ProcessBase("PPKIBody") {}

    /// The request for the signing certificate, with the identity data.
    int composePKIBody(RCertReqMsg& message, PCMPCodeBase& store, unsigned bodyType);
    int composePKIBody(RCertReqMsg& message, PCMPCodeBase& store, unsigned bodyType, ByteView pop);

    /// The request for the KM certificate. `pop` is ignored when the authority makes a new key, and by CA code 3.
    /// 9, 19: the key to be archived, old or new, is not in the store or cannot be encrypted.
    int composeKmKeyGen(RCertReqMsg& message, PCMPCodeBase& store, unsigned bodyType);
    int composeKmKeyGen(RCertReqMsg& message, PCMPCodeBase& store, unsigned bodyType, ByteView pop);

    /// The request for a further certificate. Its proof of possession signs the request itself.
    int composeOtherPKIBody(RCertReqMsg& message, PCMPCodeBase& store, unsigned bodyType, int index);

private:
    int makePop(PCMPCodeBase& store, PCMPCodeBase::KeyGetter getKey, ByteView publicKeyInfo, ByteString& pop, int step,
                Site site = {});
    int addIdentityData(RCertReqMsg& message, const PCMPCodeBase& store);
    int makeKmPop(PCMPCodeBase& store, ByteString& pop);
    int askForCaKey(RCertReqMsg& message, RControls& controls, PCMPCodeBase& store, unsigned bodyType, ByteView pop);
    int offerOwnKey(RCertReqMsg& message, RControls& controls, PCMPCodeBase& store, ByteView pop);
    int archiveKey(RControls& controls, PCMPCodeBase& store, PCMPCodeBase::KeyGetter getKey, int step);
};

}  // namespace Halyard
