/*
 * Builds, encrypts, extracts and checks the hash that ties a certificate to its holder's
 * identification number. Making and verifying meet in hashIdentity, which encodes the number and
 * the random value as one structure and hashes that, so both sides get the same octets. Verifying
 * against a certificate runs from the subjectAltName extension to the identifyData otherName, then
 * to the VID inside it, and last to the recomputed hash. Helpers that open a MethodScope number
 * their own failures and their callers wrap them; the others return numbers that belong to their
 * caller's list.
 */
#include "NvProcess/keys/PIdentifyDataUtil.h"

#include <utility>

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/name/RAttributeTypeAndValue.h"
#include "ASN1Pkix/vid/REncryptContent.h"
#include "ASN1Pkix/vid/REncryptedVID.h"
#include "ASN1Pkix/vid/RHashContent.h"
#include "ASN1Pkix/vid/RIdentifyData.h"
#include "ASN1Pkix/x509/RCertificate.h"
#include "ASN1Pkix/x509/RExtension.h"
#include "ASN1Pkix/x509/RGeneralNames.h"
#include "NvCrypto/NvHash.h"
#include "NvProcess/cert/PAlgorithmUtil.h"
#include "NvProcess/keys/PPublicKey.h"
#include "Platform/SecureMemory.h"
#include "Util/Format.h"
#include "Util/UUnicode.h"

namespace Halyard {
namespace {

constexpr size_t kMinRandomNumLength = 20;
// Makers and verifiers have to agree on this count, because the VID record built here is given the
// hash algorithm and the digest but not the number of passes. Another value would make existing
// VIDs fail verification.
constexpr int kVidPasses = 2;

/// The identifier octet of an otherName's value: [0] EXPLICIT.
constexpr u8 kOtherNameValue = ber::kContextClass | ber::kConstructed;

// The algorithms that parseVID can translate into engine codes. makeVID and verifyVID do not
// consult this table; they go through PAlgorithmUtil.
constexpr struct {
    const char* oid;
    int code;
} kVidHashes[] = {
    {oid::kSha1, alg::kSha1},     {oid::kSha256, alg::kSha256}, {oid::kSha512, alg::kSha512},
    {oid::kHas160, alg::kHas160}, {oid::kMd5, alg::kMd5},
};

}  // namespace

// The limits on the input are enforced here, on the making side: 19 random bytes give 2, and 20
// are enough. verifyVID calls hashIdentity directly and so does not apply them.
int PIdentifyDataUtil::makeVirtualID(const HolderIdentity& identity, int hash, int passes, ByteString& virtualId) {
    const MethodScope scope(*this);
    if (identity.idn.empty()) return fail(1, "bsIDN", "The IDN's value is empty.");
    if (identity.randomNum.size() < kMinRandomNumLength) {
        return fail(2, "bsRandomNum", "The RandomNum's lenth is more or equal than 20.");
    }
    return hashIdentity(identity, hash, passes, virtualId);
}

int PIdentifyDataUtil::makeVID(const HolderIdentity& identity, int hash, ByteString& vid) {
    const MethodScope scope(*this);
    RVID record;
    PAlgorithmUtil algUtil;
    if (algUtil.makeDigestAlgID(hash, record.m_hashAlg) != 0) return fail(1, "algUtil", algUtil);
    ByteString virtualId;
    if (makeVirtualID(identity, hash, kVidPasses, virtualId) != 0) return fail(3, "vid", *this);

    record.m_virtualID.adoptValue(std::move(virtualId));
    vid = record.takeASN1Object();
    return 0;
}

// The record names the hash, the recipient's key algorithm and the recipient's certificate in the
// clear, and only the content is encrypted. The hash is looked up first, so an unknown one gives 1
// even when there is no identification number and nothing will be hashed.
int PIdentifyDataUtil::makeEncryptedVID(ByteView cert, const HolderIdentity& identity, int hash,
                                        ByteString& encryptedVid) {
    enter();
    PAlgorithmUtil algUtil;
    RAlgorithmIdentifier hashAlgorithm;
    if (algUtil.makeDigestAlgID(hash, hashAlgorithm) != 0) return fail(1, "algUtil", algUtil);
    REncryptedVID record;
    record.setVidHashAlg(hashAlgorithm);

    RCertificate recipient;
    if (recipient.fromASN1Object(cert, Copy::No) != 0) return fail(4, "cert", recipient);
    RTBSCertificate& tbs = recipient.m_tbsCertificate;
    RSubjectPublicKeyInfo& keyInfo = tbs.m_subjectPublicKeyInfo;
    if (record.setVidEncAlg(keyInfo.m_algorithm) != 0) return fail(5, "encryptedVID", record);

    // Issuer and serial number together identify one certificate of a CA, which tells the
    // recipient whose private key opens the content.
    RIssuerAndSerialNumber certId;
    if (certId.setIssuer(tbs.m_issuer) != 0) return fail(7, "certID", certId);
    certId.m_serialNumber.setValue(tbs.m_serialNumber.getValue());
    if (record.setCertID(certId) != 0) return fail(8, "encryptedVID", record);

    ByteString content, ciphertext;
    // makeEncryptContent has no scope of its own and has already recorded its failure under this
    // method, so its number is passed on without another fail.
    if (const int site = makeEncryptContent(identity, hash, content)) return site;
    // The key info is encoded again from the parsed certificate. A failure to do so shows only in
    // status(), which therefore has to be looked at before the view is used.
    const ByteView publicKeyInfo = keyInfo.toASN1Object();
    if (keyInfo.status() != 0) return fail(15, "pPubKeyInfo", keyInfo);
    PPublicKey publicKey;
    if (publicKey.encrypt(publicKeyInfo, content, ciphertext) != 0) return fail(16, "publicKey", publicKey);

    record.m_encryptedVID.adoptValue(std::move(ciphertext));
    encryptedVid = record.takeASN1Object();
    return 0;
}

// The VID itself names the hash to use, so the caller gives only the identity. Numbers 1 and 2
// come from here and 3 and 6 from hashIdentity; a plain mismatch has its own code, which lets
// callers tell a wrong identity from a VID that could not be checked.
int PIdentifyDataUtil::verifyVID(const HolderIdentity& identity, ByteView vid) {
    const MethodScope scope(*this);
    RVID record;
    if (record.fromASN1Object(vid, Copy::No) != 0) return fail(1, "vid", record);
    PAlgorithmUtil algUtil;
    int hash = 0;
    if (algUtil.parseHashAlgID(record.m_hashAlg, hash) != 0) return fail(2, "algUtil", algUtil);

    ByteString virtualId;
    if (const int site = hashIdentity(identity, hash, kVidPasses, virtualId)) return site;
    // The comparison takes a time that does not depend on where the digests first differ.
    if (!constantTimeEqual(virtualId, record.m_virtualID.getValue())) {
        return fail(kVidDiffers, "hash.DigestData", "VID is different.");
    }
    return 0;
}

int PIdentifyDataUtil::verifyVIDWithCert(const HolderIdentity& identity, ByteView cert) {
    enter();
    ByteString identifyData, realName, vid;
    if (const int site = findIdentifyData(cert, identifyData)) return site;
    if (!identifyData.empty() && parseIdentifyData(identifyData, realName, vid) != 0) return fail(7, "this", *this);
    // `vid` is empty in two cases that are reported alike: no identifyData was found, or it was
    // found but has no userInfo.
    if (vid.empty()) {
        return fail(kNotExist, "identifyData", "The certificate's SubjectAltName does not have identifyData.");
    }
    const int result = verifyVID(identity, vid);
    return result == 0 ? 0 : fail(result, "this", *this);
}

int PIdentifyDataUtil::parseIdentifyData(ByteView identifyData, ByteString& realName, ByteString& vid) {
    const MethodScope scope(*this);
    RIdentifyData record;
    // The first octet tells the two forms apart: the [0] wrapper begins with A0, a bare SEQUENCE
    // with 30. Only the local view is moved past the wrapper's header.
    if (!identifyData.empty() && identifyData.front() == kOtherNameValue) record.skipTagLength(identifyData);
    if (record.fromASN1Object(identifyData) != 0) return fail(1, "identifyData", record);
    // The name is set before the userInfo is looked at, so `realName` may be filled although a
    // later step fails; `vid` is written only at the very end.
    realName = UUnicode::Unicode2KSC(record.getRealName());
    if (!record.has(RIdentifyData::kHasUserInfo)) return 0;

    const ByteView userInfo = record.getUserInfo();
    if (record.status() != 0) return fail(4, "identifyData", record);
    RAttributeTypeAndValue attribute;
    if (attribute.fromASN1Object(userInfo, Copy::No) != 0) return fail(5, "attrTypeAndValue", attribute);
    const ByteView type = attribute.getType();
    if (attribute.status() != 0) return fail(6, "attrTypeAndValue", attribute);
    if (type != oid::kVid) return fail(7, "bsType", "AttrType is not OID_id_VID");
    vid = std::move(attribute.m_value);
    return 0;
}

// `hash` and `virtualId` are set together once the algorithm is recognised, and on a failure both
// keep their former values.
int PIdentifyDataUtil::parseVID(ByteView vid, int& hash, ByteString& virtualId) {
    enter();
    RVID record;
    if (record.fromASN1Object(vid, Copy::No) != 0) return fail(1, "vid", record);
    const ByteString& algorithm = record.m_hashAlg.getAlgorithm();
    if (record.m_hashAlg.status() != 0) return fail(2, "pHashAlgId", record.m_hashAlg);

    for (const auto& known : kVidHashes) {
        if (algorithm != known.oid) continue;
        hash = known.code;
        virtualId = record.m_virtualID.getValue();
        return 0;
    }
    return fail(5, "bsHashAlg", formatText("The %s hash algorithm is not supported.", algorithm.c_str()));
}

// Opens no scope, so 3 and 6 appear among the numbers of makeVirtualID or verifyVID. Neither of
// those may use 3 or 6 for something else.
int PIdentifyDataUtil::hashIdentity(const HolderIdentity& identity, int hash, int passes, ByteString& digest) {
    RHashContent content;
    if (content.setIdn(identity.idn) != 0) return fail(3, "hashContent", content);
    content.setRandomNum(identity.randomNum);

    NvHash hasher;
    if (hasher.DigestData(hash, content.toASN1Object(), digest, passes) != 0) return fail(6, "hash.DigestData", hasher);
    return 0;
}

int PIdentifyDataUtil::makeEncryptContent(const HolderIdentity& identity, int hash, ByteString& content) {
    REncryptContent record;
    record.setRandomNum(identity.randomNum);
    // Without a number there is nothing to hash, and the content is the encoded random number by
    // itself, not a record with an absent VID.
    if (identity.idn.empty()) {
        content = record.m_randomNum.takeASN1Object();
        return 0;
    }
    ByteString vid;
    if (makeVID(identity, hash, vid) != 0) return fail(10, "this", *this);
    // `vid` is read with Copy::No, so keep it alive and unchanged until the record has been
    // encoded below.
    record.m_vid.fromASN1Object(vid, Copy::No);
    content = record.takeASN1Object();
    return 0;
}

// A return of 0 with `identifyData` still empty means that none was found, so callers have to test
// both. Extensions are parsed in order up to the one that holds the data: a malformed one before
// it fails the search, one after it is not looked at.
int PIdentifyDataUtil::findIdentifyData(ByteView cert, ByteString& identifyData) {
    RCertificate record;
    if (record.fromASN1Object(cert, Copy::No) != 0) return fail(1, "cert", record);
    for (const ByteView der : record.m_tbsCertificate.m_extensions) {
        RExtension extension;
        if (extension.fromASN1Object(der, Copy::No) != 0) return fail(2, "extension", extension);
        const ByteView id = extension.getExtensionID();
        if (extension.status() != 0) return fail(3, "extension", extension);
        if (id != oid::kSubjectAltName) continue;

        const int site = findInAltNames(extension.m_extnValue.getValue(), identifyData);
        // A subjectAltName without identifyData does not end the search; the loop goes on to the
        // next extension.
        if (site != 0 || !identifyData.empty()) return site;
    }
    return 0;
}

// The first otherName of the right type wins. Names of other kinds still have to parse before they
// are passed over, so a malformed one ahead of the match gives 5.
int PIdentifyDataUtil::findInAltNames(ByteView altNames, ByteString& identifyData) {
    RGeneralNames names;
    if (names.fromASN1Object(altNames, Copy::No) != 0) return fail(4, "generalNames", names);
    for (const ByteView der : names) {
        RGeneralName name;
        if (name.fromASN1Object(der) != 0) return fail(5, "generalName", name);
        if (name.m_ucBitMask != RGeneralName::kOtherName) continue;

        ByteString type;
        const ByteString& value = name.getOtherName(type);
        if (name.status() != 0) return fail(6, "generalName", name);
        if (type == oid::kIdentifyData) {
            identifyData = value;
            break;
        }
    }
    return 0;
}

}  // namespace Halyard
