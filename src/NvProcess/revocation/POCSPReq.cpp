#include "NvProcess/revocation/POCSPReq.h"

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/keys/RPrivateKeyInfo.h"
#include "ASN1Pkix/ocsp/ROCSPRequest.h"
#include "ASN1Pkix/x509/RExtension.h"
#include "ASN1Pkix/x509/RPCaPubs.h"
#include "NvCrypto/NvHash.h"
#include "NvProcess/cert/PAlgorithmUtil.h"
#include "NvProcess/cert/PAuthKeyIdentUtil.h"
#include "NvProcess/cert/PCertUtil.h"
#include "NvProcess/cert/PCertUtil2.h"
#include "NvProcess/keys/PPrivateKey.h"
#include "Util/Format.h"

namespace Halyard {
namespace {

/// The code of a hash that CertIDs are computed with.
std::optional<int> certIdHashOf(const char* szHashAlgOID) {
    const ByteView id = szHashAlgOID ? szHashAlgOID : oid::kSha1;
    if (id == oid::kSha1) return alg::kSha1;
    if (id == oid::kMd5) return alg::kMd5;
    if (id == oid::kSha256) return alg::kSha256;
    if (id == oid::kSha512) return alg::kSha512;
    return std::nullopt;
}

}  // namespace

int POCSPReq::refuseHash(int step, const char* szHashAlgOID, Site site) {
    return fail(step, "nHashAlg", formatText("szHashAlgOID(%s) is not suported hash algorithm.", szHashAlgOID), site);
}

int POCSPReq::setRequestorCert(ByteView cert) {
    enter();
    PCertUtil2 reader;
    const ByteView subject = reader.getSubject(cert);
    if (reader.status() != 0) return fail(2, "certUtil", reader);
    RRDNSequence dn;
    if (dn.fromASN1Object(subject) != 0) return fail(3, "rdnSequence", dn);
    RGeneralName name;
    if (name.setDirectoryName(dn) != 0) return fail(4, "generalName", name);
    return tbs().setRequestorName(name) == 0 ? 0 : fail(5, "m_pTBSReq", tbs());
}

int POCSPReq::addTargetCertByCert(ByteView issuerCert, ByteView targetCert, const char* szHashAlgOID) {
    enter();
    const std::optional<int> code = certIdHashOf(szHashAlgOID);
    if (!code) return refuseHash(1, szHashAlgOID);
    PCertUtil2 reader;
    if (reader.setCertificate(issuerCert) != 0) return fail(2, "certUtil", reader);

    NvHash hash;
    OcspCertId target;
    const ByteView name = reader.getSubject();
    if (reader.status() != 0) return fail(3, "certUtil", reader);
    if (hash.DigestData(*code, name, target.issuerNameHash) != 0) return fail(4, "hash", hash);
    const ByteView key = reader.getSubjectPublicKey();
    if (reader.status() != 0) return fail(5, "certUtil", reader);
    if (hash.DigestData(*code, key, target.issuerKeyHash) != 0) return fail(6, "hash", hash);
    target.serialNumber = reader.getRawSerialNo(targetCert);
    if (reader.status() != 0) return fail(7, "certUtil", reader);
    return addTargetCertBySN(target, szHashAlgOID) == 0 ? 0 : fail(8, "this", *this);
}

int POCSPReq::addTargetCertByCert(ByteView targetCert) {
    enter();
    PCertUtil reader;
    if (reader.parseCertificate(targetCert) != 0) return fail(1, "certUtil", reader);
    const ByteView name = reader.getIssuer();
    if (reader.status() != 0) return fail(2, "certUtil", reader);
    NvHash hash;
    OcspCertId target;
    if (hash.DigestData(alg::kSha1, name, target.issuerNameHash) != 0) return fail(3, "hash", hash);

    const ByteView extension = reader.getAuthorityKeyIdentifier();
    if (reader.status() != 0) return fail(4, "certUtil", reader);
    PAuthKeyIdentUtil authority;
    ByteString text;
    if (authority.parseAuthorityKeyIdentifer(extension, text) != 0) return fail(5, "authKeyUtil", authority);
    target.issuerKeyHash = authority.m_bsKeyIdentifier;
    if (target.issuerKeyHash.size() != NvHash::digestLength(alg::kSha1)) {
        return fail(6, "bsKeyId", "Issuer Key Id's length is not 20.");
    }
    target.serialNumber = reader.getSerialNumber(true);
    return addTargetCertBySN(target, oid::kSha1) == 0 ? 0 : fail(7, "this", *this);
}

int POCSPReq::addTargetCertBySN(const OcspCertId& target, const char* szHashAlgOID) {
    enter();
    if (!certIdHashOf(szHashAlgOID) && ByteView(szHashAlgOID) != oid::kSha384) return refuseHash(3, szHashAlgOID);
    RRequest request;
    ROCSPCertID& id = request.m_reqCert;
    id.m_hashAlgorithm.setAlgorithm(szHashAlgOID ? szHashAlgOID : oid::kSha1);
    id.m_issuerNameHash.setValue(target.issuerNameHash);
    id.m_issuerKeyHash.setValue(target.issuerKeyHash);
    id.m_serialNumber.setValue(target.serialNumber.view());
    if (tbs().addRequestList(request) != 0) return fail(8, "m_pTBSReq", tbs());
    m_lastTarget = target;
    return 0;
}

void POCSPReq::addExtension(ByteView oid, ByteView value) {
    RExtension extension;
    extension.setExtensionID(oid);
    extension.m_extnValue.setValue(value);
    m_pExtensions.add(extension.toASN1Object());
}

void POCSPReq::setNonce(ByteView nonce) {
    addExtension(oid::kOcspNonce, nonce);
}

int POCSPReq::addAcceptableResponseType(ByteView oid) {
    enter();
    return m_pAcceptableRes.add(oid) == 0 ? 0 : fail(2, "m_pAcceptableRes", m_pAcceptableRes);
}

int POCSPReq::makeOcspReq(ByteString& out, Part part) {
    enter();
    if (!m_pTBSReq) return fail(1, "m_pTBSReq", "Add target certificate.");
    if (m_pAcceptableRes.count() > 0) addExtension(oid::kOcspAcceptableResponses, m_pAcceptableRes.toASN1Object());
    if (m_pExtensions.count() > 0 && tbs().setRequestExtensions(m_pExtensions) != 0) return fail(5, "m_pTBSReq", tbs());
    if (part == Part::TbsOnly) {
        out = tbs().takeASN1Object();
        return tbs().status() == 0 ? 0 : fail(6, "m_pTBSReq", tbs());
    }
    ROCSPRequest request;
    if (request.setTBSRequest(tbs()) != 0) return fail(7, "ocspRequest", request);
    out = request.takeASN1Object();
    return request.status() == 0 ? 0 : fail(8, "ocspRequest", request);
}

int POCSPReq::makeSigOcspReq(ByteView privateKeyInfo, ByteView signerCert, ByteView caCerts, ByteString& out,
                             int nHashAlg) {
    enter();
    ByteString signedOctets;
    if (makeOcspReq(signedOctets, Part::TbsOnly) != 0) return fail(1, "bsTBSReq", *this);
    ROCSPRequest request;
    if (request.setTBSRequest(signedOctets.view()) != 0) return fail(2, "ocspRequest", request);

    RPrivateKeyInfo key;
    if (key.fromASN1Object(privateKeyInfo, Copy::No) != 0) return fail(3, "privateKeyInfo", key);
    const ByteView keyOid = key.m_privateKeyAlgorithm.getAlgorithm();
    if (key.m_privateKeyAlgorithm.status() != 0) return fail(4, "pSigAlg", key.m_privateKeyAlgorithm);
    if (nHashAlg == 0) nHashAlg = keyOid == oid::kKisaEcPublicKey ? alg::kHas160 : alg::kSha1;

    RSignature signature;
    PAlgorithmUtil algorithms;
    if (algorithms.makeSignAlgID(keyOid, nHashAlg, signature.m_signatureAlgorithm) != 0) {
        return fail(5, "algUtil", algorithms);
    }
    PPrivateKey signer;
    ByteString value;
    if (signer.genSignature(privateKeyInfo, {nHashAlg}, signedOctets, value,
                            PublicKeySource::certificate(signerCert)) != 0) {
        return fail(7, "privateKeySig", signer);
    }
    signature.m_signature.setBitString(value);
    signature.addCert(signerCert);
    RPCaPubs caPubs;
    if (!caCerts.empty() && caPubs.fromASN1Object(caCerts, Copy::No) != 0) return fail(8, "caPubs", caPubs);
    for (const ByteView cert : caPubs) signature.addCert(cert);

    if (request.setSignature(signature) != 0) return fail(9, "ocspRequest", request);
    out = request.takeASN1Object();
    return request.status() == 0 ? 0 : fail(10, "ocspRequest", request);
}

}  // namespace Halyard
