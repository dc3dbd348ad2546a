#include "NvProcess/cmp/PPKIBody.h"

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/cmp/RCertId.h"
#include "ASN1Pkix/cmp/RCertReqMsg.h"
#include "ASN1Pkix/cmp/RPKIArchiveOptions.h"
#include "ASN1Pkix/cmp/RPKIBody.h"
#include "ASN1Pkix/name/UDNSettings.h"
#include "NvProcess/cert/PCertUtil2.h"
#include "NvProcess/cmp/PCMPCodeBase.h"
#include "NvProcess/keys/PCryptUtil.h"
#include "NvProcess/keys/PIdentifyDataUtil.h"

namespace Halyard {

namespace {

/// Issuer and subject of a further certificate's template. The authority puts its own in their place.
constexpr char kPlaceholderName[] = "cn=csr, o=pki, c=KR";

RAttributeTypeAndValue attribute(const char* type, ByteView value) {
    RAttributeTypeAndValue entry;
    entry.setType(type);
    entry.m_value = value;
    return entry;
}

void addControl(RControls& controls, const char* type, ByteView value) {
    RAttributeTypeAndValue control = attribute(type, value);
    controls.add(control);
}

void addRegInfo(RCertReqMsg& message, const char* type, ByteView value) {
    RAttributeTypeAndValue info = attribute(type, value);
    message.addRegInfo(info);
}

void addOldCertId(RControls& controls, RGeneralName& issuer, ByteView serialNumber) {
    RCertId certId;
    certId.setIssuer(issuer);
    certId.setSerialNumber(serialNumber);
    addControl(controls, oid::kRegCtrlOldCertId, certId.toASN1Object());
}

/// Gives the request its number and, if there are any, its controls.
void finishRequest(RCertRequest& request, int certReqId, RControls& controls) {
    request.m_certReqId.setValue(certReqId);
    if (controls.count() > 0) request.setControls(controls);
}

}  // namespace

int PPKIBody::composePKIBody(RCertReqMsg& message, PCMPCodeBase& store, unsigned bodyType) {
    enter();
    ByteString pop;
    if (const int step = makePop(store, &PCMPCodeBase::getSignPrivateKeyInfo, store.m_bsSignPubKeyInfo, pop, 16)) {
        return step;
    }
    return composePKIBody(message, store, bodyType, pop) == 0 ? 0 : fail(17, "this", *this);
}

int PPKIBody::composePKIBody(RCertReqMsg& message, PCMPCodeBase& store, unsigned bodyType, ByteView pop) {
    enter();
    RCertTemplate& certTemplate = message.m_certReq.m_certTemplate;
    if (certTemplate.setPublicKey(store.m_bsSignPubKeyInfo) != 0) return fail(1, "certTemplate", certTemplate);
    RControls controls;
    if (bodyType == RPKIBody::kKur) {
        RGeneralName issuer;
        if (issuer.setDirectoryName(store.m_bsIssuerDN) != 0) return fail(3, "generalName", issuer);
        addOldCertId(controls, issuer, store.m_bsOldSignSerialNo);
    }
    finishRequest(message.m_certReq, PCMPCodeBase::kSignReqId, controls);
    if (message.setPop(pop) != 0) return fail(12, "pCertReqMsg", message);

    if (const int step = addIdentityData(message, store)) return step;
    if (store.m_ucTokenKeyGen) addRegInfo(message, oid::kKisaHsm, ASN1Null::kDer);
    return 0;
}

int PPKIBody::addIdentityData(RCertReqMsg& message, const PCMPCodeBase& store) {
    if (store.m_bsIDN.empty()) return 0;
    const HolderIdentity identity{store.m_nCACode == cacode::kCa1 ? ByteView() : store.m_bsIDN, store.m_bsRandomNum};
    PIdentifyDataUtil idUtil;
    ByteString encryptedVid;
    if (idUtil.makeEncryptedVID(store.m_bsCaEncCert, identity, store.m_nHashAlg, encryptedVid) != 0) {
        return fail(13, "idUtil", idUtil);
    }
    addRegInfo(message, oid::kEncryptedVid, encryptedVid);
    return 0;
}

int PPKIBody::makePop(PCMPCodeBase& store, PCMPCodeBase::KeyGetter getKey, ByteView publicKeyInfo, ByteString& pop,
                      int step, Site site) {
    ByteString key;
    (store.*getKey)(key);  // a missing key is left to fail in signing
    PCryptUtil cryptUtil;
    const int result = cryptUtil.makePOP(key, publicKeyInfo, {}, pop, store.m_nHashAlg);
    return result == 0 ? 0 : fail(step, "cryptUtil", cryptUtil, site);
}

int PPKIBody::composeKmKeyGen(RCertReqMsg& message, PCMPCodeBase& store, unsigned bodyType) {
    enter();
    ByteString pop;
    if (const int step = makeKmPop(store, pop)) return step;
    return composeKmKeyGen(message, store, bodyType, pop) == 0 ? 0 : fail(4, "this", *this);
}

int PPKIBody::makeKmPop(PCMPCodeBase& store, ByteString& pop) {
    if (store.m_ucKmKeyGen) {
        if (store.m_nCACode == cacode::kCa3) return 0;
        return makePop(store, &PCMPCodeBase::getKmPrivateKeyInfo, store.m_bsKmPubKeyInfo, pop, 1);
    }
    PCertUtil2 certUtil;
    const ByteString& oldPublicKey = certUtil.getSubjectPublicKeyInfo(store.m_bsOldKmCert);
    if (certUtil.status() != 0) return fail(2, "certUtil", certUtil);
    return makePop(store, &PCMPCodeBase::getOldKmPrivateKeyInfo, oldPublicKey, pop, 3);
}

int PPKIBody::composeKmKeyGen(RCertReqMsg& message, PCMPCodeBase& store, unsigned bodyType, ByteView pop) {
    enter();
    RControls controls;
    if (bodyType == RPKIBody::kKur) {
        RGeneralName issuer;
        if (issuer.setDirectoryName(store.m_bsIssuerDN) != 0) return fail(1, "generalName", issuer);
        addOldCertId(controls, issuer, store.m_bsOldKmSerialNo);
    }
    const int step = store.m_ucKmKeyGen ? offerOwnKey(message, controls, store, pop)
                                        : askForCaKey(message, controls, store, bodyType, pop);
    finishRequest(message.m_certReq, PCMPCodeBase::kKmReqId, controls);
    return step;
}

int PPKIBody::askForCaKey(RCertReqMsg& message, RControls& controls, PCMPCodeBase& store, unsigned bodyType,
                          ByteView pop) {
    addControl(controls, oid::kRegCtrlProtocolEncrKey, store.m_bsSignPubKeyInfo);
    if (!store.keepsKeys(bodyType)) return 0;
    if (const int step = archiveKey(controls, store, &PCMPCodeBase::getOldKmPrivateKeyInfo, 9)) return step;
    return message.setPop(pop) == 0 ? 0 : fail(14, "pCertReqMsg", message);
}

int PPKIBody::offerOwnKey(RCertReqMsg& message, RControls& controls, PCMPCodeBase& store, ByteView pop) {
    RCertTemplate& certTemplate = message.m_certReq.m_certTemplate;
    if (certTemplate.setPublicKey(store.m_bsKmPubKeyInfo) != 0) return fail(16, "certTemplate", certTemplate);
    if (store.m_ucKmKeyBackup) {
        if (const int step = archiveKey(controls, store, &PCMPCodeBase::getKmPrivateKeyInfo, 19)) return step;
    }
    if (store.m_nCACode != cacode::kCa3) return message.setPop(pop) == 0 ? 0 : fail(27, "pCertReqMsg", message);

    RPOPOPrivKey later;
    later.setSubsequentMessage(RPOPOPrivKey::kEncrCert);
    RProofOfPossession proof;
    proof.setKeyEncipherment(later);
    message.setPop(proof);
    return 0;
}

int PPKIBody::archiveKey(RControls& controls, PCMPCodeBase& store, PCMPCodeBase::KeyGetter getKey, int step) {
    ByteString key;
    if ((store.*getKey)(key) != 0) return fail(step, "pCMPCodeBase", store);
    if (key.empty()) return fail(step, "pCMPCodeBase", "The private key to archive does not exist.");
    PCryptUtil cryptUtil;
    PCryptUtil::Result encrypted;
    if (cryptUtil.makeEncryptedValue(alg::kRandom, alg::kDes, store.m_bsCaPubKeyInfo, key, encrypted) != 0) {
        return fail(step, "cryptUtil", cryptUtil);
    }
    RPKIArchiveOptions options;
    options.setEncryptedPrivKey(encrypted.value);
    addControl(controls, oid::kRegCtrlPkiArchiveOptions, options.toASN1Object());
    return 0;
}

int PPKIBody::composeOtherPKIBody(RCertReqMsg& message, PCMPCodeBase& store, unsigned bodyType, int index) {
    enter();
    if (!store.hasOtherCert(index)) return fail(2, "nIndex", "The index exceed the OtherCertCnt.");
    const PCMPCodeBase::OtherCert& other = store.m_others[index];

    RCertRequest& request = message.m_certReq;
    RCertTemplate& certTemplate = request.m_certTemplate;
    RRDNSequence name;
    UDNSettings::Str2RDN(kPlaceholderName, name);
    certTemplate.setSubject(name);
    certTemplate.setIssuer(name);
    if (certTemplate.setPublicKey(other.pubKeyInfo) != 0) return fail(1, "certTemplate", certTemplate);
    RControls controls;
    if (bodyType == RPKIBody::kKur) {
        RGeneralName issuer;
        if (issuer.setDirectoryName(store.m_bsIssuerDN) != 0) {
            return fail(7, "UDNSettings::Str2RDN", "Making RDN sequence is failed.");
        }
        PCertUtil2 certUtil;
        const ByteString& serialNumber = certUtil.getRawSerialNo(other.oldCert);
        if (certUtil.status() != 0) return fail(10, "certUtil", certUtil);
        addOldCertId(controls, issuer, serialNumber);
    }
    finishRequest(request, PCMPCodeBase::kFirstOtherReqId + index, controls);

    ByteString key, pop;
    if (store.getOtherPrivateKeyInfo(index, key) != 0) return fail(16, "pCMPCodeBase", store);
    PCryptUtil cryptUtil;
    if (cryptUtil.makePOP(key, other.pubKeyInfo, request.toASN1Object(), pop, store.m_nHashAlg) != 0) {
        return fail(16, "cryptUtil", cryptUtil);
    }
    message.setPop(pop);
    return 0;
}

}  // namespace Halyard
