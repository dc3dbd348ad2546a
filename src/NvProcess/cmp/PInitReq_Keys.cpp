#include "NvProcess/cmp/PInitReq.h"

#include "NvProcess/cert/PCertUtil2.h"
#include "NvProcess/keys/PGenKeyPair.h"
#include "Util/Format.h"

namespace Halyard {

namespace {

constexpr char kStore[] = "m_pCMPCodeBase";

}  // namespace

struct PInitReq::KeyAlgorithm {
    const ByteString& name;
    int size;
    bool isDsa = false;
    bool isKcdsa = false;
    const char* nameLabel = "m_pCMPCodeBase->m_bsAlgName";
    const char* sizeLabel = "m_pCMPCodeBase->m_nAlgInfo";
};

int PInitReq::getSignKeyPairAlgorithm(int& kind) {
    enter();
    const ByteString& name = m_store.m_bsAlgName;
    return chooseKind(
        {.name = name, .size = m_store.m_nAlgInfo, .isDsa = name == keyname::kDsa, .isKcdsa = name == keyname::kKcdsa},
        kind);
}

int PInitReq::getKmKeyPairAlgorithm(int& kind) {
    enter();
    return chooseKind({.name = m_store.m_bsKmAlgName, .size = m_store.m_nKmAlgInfo}, kind);
}

int PInitReq::chooseKind(const KeyAlgorithm& algorithm, int& kind) {
    const auto bySize = [&](const char* family, int kind1024, int kind2048, int step) {
        if (algorithm.size != 1024 && algorithm.size != 2048) {
            return fail(step, algorithm.sizeLabel,
                        formatText("Key size %d %s Algorithm is not supported.", algorithm.size, family));
        }
        kind = algorithm.size == 1024 ? kind1024 : kind2048;
        return 0;
    };

    if (algorithm.name == keyname::kRsa) return bySize(keyname::kRsa, keypair::kRsa1024, keypair::kRsa2048, 1);
    if (algorithm.isDsa || algorithm.name.find(keyname::kEllipticCurveMark) >= 0) return 0;
    if (!algorithm.isKcdsa) {
        return fail(5, algorithm.nameLabel, formatText("%s Algorithm is not supported.", algorithm.name.c_str()));
    }
    if (m_store.m_bsPQG.empty()) return bySize(keyname::kKcdsa, keypair::kKcdsa1024, keypair::kKcdsa2048, 4);
    kind = keypair::kKcdsaGivenDomain;
    return 0;
}

int PInitReq::genKeyPair(unsigned bodyType) {
    int signKind = 0;
    if (getSignKeyPairAlgorithm(signKind) != 0) return fail(1, kStore, *this);
    const bool isUpdate = bodyType == RPKIBody::kKur;
    if (isUpdate && !m_store.m_ucKmKeyGen) m_store.m_bsKmPubKeyInfo.clear();

    const int step = m_store.keepsKeys(bodyType) ? keepOldPairs() : generateMissingPairs(signKind, isUpdate ? 5 : 2);
    if (step != 0) return step;
    return genKeyPairForOtherCert(bodyType) == 0 ? 0 : fail(15, "this", *this);
}

int PInitReq::generateMissingPairs(int signKind, int firstStep) {
    if (m_store.m_bsSignPubKeyInfo.empty() && m_store.generateSignKeyPair(signKind) != 0) {
        return fail(firstStep, kStore, m_store);
    }
    if (!m_store.m_ucKmKeyGen || !m_store.wantsKmCert()) return 0;
    int kmKind = 0;
    if (getKmKeyPairAlgorithm(kmKind) != 0) return fail(firstStep + 1, kStore, *this);
    if (m_store.m_bsKmPubKeyInfo.empty() && m_store.generateKmKeyPair(kmKind) != 0) {
        return fail(firstStep + 2, kStore, m_store);
    }
    return 0;
}

int PInitReq::keepOldPairs() {
    PCertUtil2 certUtil;
    ByteString key;
    ByteView publicKey = certUtil.getSubjectPublicKeyInfo(m_store.m_bsOldSignCert);
    if (certUtil.status() != 0) return fail(8, "certUtil", certUtil);
    if (m_store.getOldSignPrivateKeyInfo(key) != 0) return fail(9, kStore, m_store);
    if (m_store.setSignKeyPair(key, publicKey) != 0) return fail(10, kStore, m_store);
    if (!m_store.wantsKmCert()) return 0;

    // A key that the authority generated is kept as well, though the request does not name its public half.
    publicKey = {};
    if (m_store.m_ucKmKeyGen) {
        publicKey = certUtil.getSubjectPublicKeyInfo(m_store.m_bsOldKmCert);
        if (certUtil.status() != 0) return fail(11, "certUtil", certUtil);
    }
    if (m_store.getOldKmPrivateKeyInfo(key) != 0) return fail(12, kStore, m_store);
    return m_store.setKmKeyPair(key, publicKey) == 0 ? 0 : fail(13, kStore, m_store);
}

int PInitReq::genKeyPairForOtherCert(unsigned bodyType) {
    enter();
    for (int index = 0; index < m_store.otherCertCnt(); ++index) {
        const PCMPCodeBase::OtherCert& other = m_store.m_others[index];
        const KeyAlgorithm algorithm{.name = other.algName,
                                     .size = other.algInfo,
                                     .isDsa = other.algName == keyname::kDsa,
                                     .isKcdsa = other.algName.find(keyname::kKcdsa) >= 0,
                                     .nameLabel = "m_pCMPCodeBase->m_pOtherAlgName",
                                     .sizeLabel = "m_pCMPCodeBase->m_pOtherAlgInfo[i]"};
        int kind = 0;
        if (const int step = chooseKind(algorithm, kind)) return step;
        if (m_store.keepsKeys(bodyType)) {
            if (const int step = keepOldOtherPair(index)) return step;
        } else if (m_store.generateOtherKeyPair(index, kind) != 0) {
            return fail(bodyType == RPKIBody::kIr ? 6 : 7, kStore, m_store);
        }
    }
    return 0;
}

int PInitReq::keepOldOtherPair(int index) {
    PCertUtil2 certUtil;
    ByteString key;
    const ByteString& publicKey = certUtil.getSubjectPublicKeyInfo(m_store.m_others[index].oldCert);
    if (certUtil.status() != 0) return fail(8, "certUtil", certUtil);
    if (m_store.getOldOtherPriKeyInfo(index, key) != 0) return fail(9, kStore, m_store);
    return m_store.setOtherKeyPair(index, key, publicKey) == 0 ? 0 : fail(10, kStore, m_store);
}

}  // namespace Halyard
