#include "NvProcess/cmp/PPKIHeader.h"

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/cmp/RPBMParameter.h"
#include "ASN1Pkix/cmp/RPKIMessage.h"
#include "ASN1Pkix/name/RRDNSequence.h"
#include "ASN1Pkix/name/UDNSettings.h"
#include "ASN1Pkix/x509/RSubjectPublicKeyInfo.h"
#include "NvCrypto/NvRandom.h"
#include "NvProcess/cert/PAlgorithmUtil.h"
#include "NvProcess/cmp/PCMPCodeBase.h"
#include "NvProcess/cmp/PPKIProtection.h"
#include "Platform/Clock.h"
#include "Util/Deployment.h"

namespace Halyard {

namespace {

constexpr char kAnonymous[] = " ";
constexpr int kSaltLength = 10;

struct MacScheme {
    const char* owf;
    const char* mac;
    bool fixedSalt = false;
};

std::optional<MacScheme> macSchemeOf(int hash, int caCode) {
    if (caCode >= cacode::kCa1 && caCode <= cacode::kCa4) return MacScheme{oid::kSha1, oid::kDesMac, true};
    if (caCode == cacode::kCa5 || hash == alg::kSha1) return MacScheme{oid::kSha1, oid::kHmacSha1};
    if (hash == alg::kSha256) return MacScheme{oid::kSha256, oid::kHmacWithSha256};
    return std::nullopt;
}

}  // namespace

bool PPKIHeader::isAnonymous(ByteView name) {
    return name.empty() || name == kAnonymous;
}

int PPKIHeader::setSenderInfo(ByteView name, ByteView senderKID, ByteView senderNonce) {
    enter();
    RGeneralName sender;
    if (isAnonymous(name)) {
        sender.setRFC822Name(kAnonymous);
    } else if (sender.setDirectoryName(name) != 0) {
        return fail(2, "UDNSettings::Str2RDN", "Making RDN Sequence is failed.");
    }
    m_pPKIHeader.setSender(sender);
    if (!senderKID.empty()) m_pPKIHeader.setSenderKID(senderKID);
    if (!senderNonce.empty()) m_pPKIHeader.setSenderNonce(senderNonce);
    return 0;
}

int PPKIHeader::setRecipientInfo(ByteView name, ByteView recipKID, ByteView recipNonce) {
    enter();
    RGeneralName recipient;
    if (isAnonymous(name)) {
        RRDNSequence nullName;
        recipient.setDirectoryName(nullName);
    } else if (recipient.setDirectoryName(name) != 0 && recipient.setRFC822Name(name) != 0) {
        return fail(1, "generalName", recipient);
    }
    m_pPKIHeader.setRecipient(recipient);
    if (!recipKID.empty()) m_pPKIHeader.setRecipKID(recipKID);
    if (!recipNonce.empty()) m_pPKIHeader.setRecipNonce(recipNonce);
    return 0;
}

int PPKIHeader::setProtectionAlg_PBM(int hash, int caCode) {
    enter();
    const std::optional<MacScheme> scheme = macSchemeOf(hash, caCode);
    if (!scheme) return fail(9, "hashAlg", "Not supported hashAlg.");

    ByteString salt(deployment::kDefaultPbmSalt);
    NvRandom random;
    if (!scheme->fixedSalt && random.GenerateRandom(alg::kRandom, kSaltLength, salt) != 0) {
        return fail(12, "pbmParam", random);
    }

    RPBMParameter parameters;
    parameters.m_salt.setValue(salt);
    parameters.m_owf.setAlgorithm(scheme->owf);
    parameters.m_iterationCount.setValue(PPKIProtection::kIterationCount);
    parameters.m_mac.setAlgorithm(scheme->mac);
    RAlgorithmIdentifier algorithm;
    algorithm.setAlgorithm(oid::kPasswordBasedMac);
    algorithm.setParameters(parameters.toASN1Object());
    m_pPKIHeader.setProtectionAlg(algorithm);
    return 0;
}

int PPKIHeader::setProtectionAlg_SIGN(ByteView publicKeyInfo, int hash) {
    enter();
    RSubjectPublicKeyInfo key;
    if (key.fromASN1Object(publicKeyInfo, Copy::No) != 0) return fail(2, "pubKeyInfo", key);
    PAlgorithmUtil algUtil;
    RAlgorithmIdentifier algorithm;
    if (algUtil.makeSignAlgID(key.m_algorithm.getAlgorithm(), hash, algorithm) != 0) return fail(3, "algUtil", algUtil);
    m_pPKIHeader.setProtectionAlg(algorithm);
    return 0;
}

int PPKIHeader::setPKIHeader(RPKIMessage& message) {
    enter();
    if (m_pPKIHeader.setMessageTime(platform::now()) != 0) return fail(1, "m_pPKIHeader", m_pPKIHeader);
    return message.setHeader(m_pPKIHeader) == 0 ? 0 : fail(2, "pPKIMessage", message);
}

}  // namespace Halyard
