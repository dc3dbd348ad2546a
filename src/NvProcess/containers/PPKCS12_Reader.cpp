// Reading a PFX into a PPKCS12.

#include <algorithm>
#include <utility>
#include <vector>

#include "ASN1Pkix/cms/REncryptedData.h"
#include "ASN1Pkix/pkcs/RAuthenticatedSafe.h"
#include "ASN1Pkix/pkcs/RCRLBag.h"
#include "ASN1Pkix/pkcs/RCertBag.h"
#include "ASN1Pkix/pkcs/RPBEParameter.h"
#include "ASN1Pkix/pkcs/RPFX.h"
#include "ASN1Pkix/pkcs/RSafeContents.h"
#include "ASN1Pkix/x509/RCertificate.h"
#include "NvProcess/containers/IterationCount.h"
#include "NvProcess/containers/PPKCS12.h"
#include "NvProcess/containers/PPKCS8.h"
#include "NvProcess/keys/PCryptUtil.h"
#include "NvProcess/keys/PPrivateKey.h"
#include "Util/Format.h"
#include "Util/Pem.h"

namespace Halyard {

constexpr char kTooManyKeysFormat[] = "The file holds more than %d keys.";

namespace {

/// What an EncryptedData must decrypt to: a SafeContents whose every bag decodes, its keys in the clear keys whose
/// parts agree.
bool isSafeContents(ByteView der) {
    RSafeContents bags;
    if (bags.fromASN1Object(der, Copy::No) != 0) return false;
    bool sound = true;
    for (const ByteView encoded : bags) {
        RSafeBag bag;
        sound = sound && bag.fromASN1Object(encoded, Copy::No) == 0;
        if (sound && bag.getBagId() == oid::kKeyBag) sound = PPrivateKey::isSound(bag.m_bagValue);
    }
    return sound;
}

}  // namespace

/// The failure codes of a SafeContents, which differ between a plain and an encrypted one.
struct PPKCS12::BagSteps {
    int contents, bag, bagType, attribute, localKeyId, fileDecryptedKey, fileOther;
    /// In a plain one the first localKeyId counts and an unreadable attribute type fails with this code. In an
    /// encrypted one (0) the last counts, and such an attribute is passed over.
    int attributeType;
};

// A read goes in two passes. The first looks only at what is in the clear: the structure, the algorithms and the
// iteration counts, so that a file which asks for too much work is refused before anything is derived. Then the MAC is
// checked, and only then is anything decrypted. From the first decryption on, every failure gives kWrongPassword and
// one text: a status that told a bad padding from content that does not parse would let whoever can change the file
// and watch the result decrypt it block by block, with or without a MAC to check.
int PPKCS12::setPKCS12Data(ByteView pfx) {
    const MethodScope scope(*this);
    m_bOpened = false;
    RPFX file;
    if (file.fromASN1Object(pfx, Copy::No) != 0) return fail(1, "pfx", file);
    if (file.m_version.getVersion() != RPFX::kVersion) return fail(2, "pfx", "pfx version must be 3.");

    // The MAC is defined over data alone; around anything else it would protect nothing.
    RContentInfo& authSafe = file.m_authSafe;
    if (authSafe.getContentType() != oid::kData) {
        return fail(3, "pAuthSafe", authSafe.status() != 0 ? Cause(authSafe) : Cause("The content type must be data."));
    }
    ByteView authenticated = authSafe.getContent();
    if (authSafe.skipTagLength(authenticated) != 0) return fail(4, "pAuthSafe", authSafe);

    RAuthenticatedSafe safes;
    if (safes.fromASN1Object(authenticated, Copy::No) != 0) return fail(6, "authenticatedSafe", safes);
    const bool hasMac = file.has(RPFX::kHasMacData);
    m_nIterationsLeft = kMaxImportIterations;
    int keysInTheClear = 0;
    for (const ByteView safe : safes) {
        if (const int result = planContentInfo(safe, keysInTheClear)) return result;
    }
    if (hasMac) {
        if (const int result = planMac(file.m_macData)) return result;
    }

    m_nIterationsLeft = kMaxImportIterations;
    if (hasMac && verifyMac(authenticated, file.m_macData) != 0) return fail(kWrongPassword, "this", *this);
    for (const ByteView safe : safes) {
        if (const int result = readContentInfo(safe)) return afterOpening(result);
    }
    if (const int result = pairByKey()) return result;
    const auto incomplete = [](const PKCS12Key& pair) { return pair.bsKey.empty() || pair.bsCert.empty(); };
    if (std::any_of(m_pPKCS12Key.begin(), m_pPKCS12Key.end(), incomplete)) {
        return afterOpening(fail(34, "m_pPKCS12Key", "There is a cert and key pair which is not match."));
    }
    return m_keyForm == KeyForm::Encrypted ? encryptKeysInTheClear() : 0;
}

// OpenSSL writes a key and certificates without localKeyId (-nocerts -certfile); its reader, like others, pairs them by
// the key. A localKeyId that names no certificate, or no key, ties nothing either: such a key is paired by its key as
// well, and such a certificate may be the one that holds a key. Whether a certificate holds the key is told by success
// itself, so a key without localKeyId whose pair is not found has its own status, whatever was decrypted; an
// identifier left with only a key or only a certificate fails the read as before. Only X.509 certificates take part: a
// WTLS certificate's key is not read. The checks are keyBelongsToCert's, the key's soundness asked once, and they are
// budgeted: keys times certificates would multiply, and a KCDSA check costs an exponentiation.
int PPKCS12::pairByKey() {
    const MethodScope scope(*this);
    const auto keyOnly = [](const PKCS12Key& pair) { return !pair.bsKey.empty() && pair.bsCert.empty(); };
    const auto certificateOnly = [](const PKCS12Key& pair) { return !pair.bsId.empty() && pair.bsKey.empty(); };
    // The certificates without localKeyId in their order, then those whose localKeyId names no key.
    std::vector<ByteString> candidates;
    for (const ByteView cert : m_pASNOtherCert) candidates.emplace_back(cert);
    for (const PKCS12Key& pair : m_pPKCS12Key) {
        if (certificateOnly(pair)) candidates.push_back(pair.bsCert);
    }
    std::vector<ByteString> taken;
    const auto isTaken = [&](ByteView cert) {
        return std::any_of(taken.begin(), taken.end(), [&](const ByteString& known) { return known == cert; });
    };
    int checksLeft = kMaxKeyChecks;
    for (PKCS12Key& pair : m_pPKCS12Key) {
        if (!keyOnly(pair)) continue;
        const ByteView key = pair.bsOpenedKey;
        const bool sound = PPrivateKey::isSound(key);
        const ByteString* found = nullptr;
        for (const ByteString& cert : candidates) {
            const bool isX509 = !cert.empty() && cert.view().front() == ber::identifier(Tag::Sequence);
            if (!sound || !isX509 || isTaken(cert) || (found && *found == cert)) continue;
            if (checksLeft-- == 0) {
                return fail(
                    kTooManyKeyChecks, "m_pASNOtherCert",
                    formatText("The file asks for more than %d checks of a key against a certificate.", kMaxKeyChecks));
            }
            if (PCryptUtil().verifyKeyPairsWithCert(cert, key) != 0) continue;
            if (found) return fail(kTwoCertificatesForKey, "m_pASNOtherCert", "Two certificates hold the key.");
            found = &cert;
        }
        if (!found && pair.bsId.empty()) {
            return fail(kNoCertificateForKey, "m_pASNOtherCert", "No certificate holds the key.");
        }
        if (!found) continue;
        pair.bsCert = *found;
        taken.push_back(*found);
    }
    // Every copy of a certificate taken is its pair's; the rest stay in their order.
    std::erase_if(m_pPKCS12Key, [&](const PKCS12Key& pair) { return certificateOnly(pair) && isTaken(pair.bsCert); });
    ASN1Sequence others;
    for (const ByteView cert : m_pASNOtherCert) {
        if (!isTaken(cert)) others.addComponent(cert);
    }
    m_pASNOtherCert = std::move(others);
    return 0;
}

int PPKCS12::afterOpening(int result) {
    return m_bOpened ? fail(kWrongPassword, "this", "The file does not open under this password.") : result;
}

int PPKCS12::planMac(RMacData& macData) {
    const ByteString& digest = macData.m_mac.m_digestAlgorithm.getAlgorithm();
    if (digest.empty()) return fail(35, "pMacAlg", macData.m_mac.m_digestAlgorithm);
    // RFC 7292, B.2 derives the MAC key with the MAC's own hash; only SHA-1 is done here.
    if (digest != oid::kSha1) {
        return fail(kUnsupportedMac, "pMacAlg", ByteString::concat({"The MAC digest(", digest, ") is not supported."}));
    }
    return spend(macIterationsOf(macData));
}

/// A ContentInfo of the AuthenticatedSafe: whether it is encryptedData, and its content, which for data is the
/// SafeContents itself.
int PPKCS12::unwrapSafe(ByteView der, bool& isEncrypted, ByteView& content) {
    RContentInfo info;
    if (info.fromASN1Object(der, Copy::No) != 0) return fail(8, "subAuthenticatedSafe", info);
    const ByteString& type = info.getContentType();
    if (info.status() != 0) return fail(8, "subAuthenticatedSafe", info);
    content = info.getContent();
    isEncrypted = type == oid::kEncryptedData;
    if (isEncrypted) return 0;
    if (type != oid::kData) {
        return fail(33, "bsSafeContentsType",
                    ByteString::concat({"bsSafeContentsType(", type, ") is unknown safe content type."}));
    }
    return info.skipTagLength(content) != 0 ? fail(10, "pAuthSafe", info) : 0;
}

/// An EncryptedData as far as it is in the clear: its algorithm, which `algorithm` then names, and its PBE
/// parameters, over content that is there.
int PPKCS12::readEncryptedData(ByteView der, REncryptedData& data, ByteView& algorithm, RPBEParameter& parameters) {
    if (data.fromASN1Object(der, Copy::No) != 0) return fail(21, "encryptedData", data);
    REncryptedContentInfo& content = data.m_encryptedContentInfo;
    RAlgorithmIdentifier& identifier = content.m_contentEncryptionAlgorithm;
    algorithm = identifier.getAlgorithm();
    if (identifier.status() != 0) return fail(22, "pAlgorithmId", identifier);
    // OpenSSL 3 writes this by default; its -legacy option writes the schemes of RFC 7292, C.
    if (algorithm == oid::kPbes2) return fail(kUnsupportedScheme, "pAlgorithmId", "PBES2 in PKCS#12 is not supported.");
    if (parameters.fromASN1Object(identifier.getParameters(), Copy::No) != 0) return fail(23, "pbeParam", parameters);
    if (content.getContentType().empty()) return fail(24, "pEncryptedContentInfo", content);
    if (!content.has(REncryptedContentInfo::kHasEncryptedContent)) return fail(25, "pEncryptedContentInfo", content);
    return 0;
}

/// Checks a ContentInfo of the AuthenticatedSafe as far as it is in the clear, and counts the work it asks for.
int PPKCS12::planContentInfo(ByteView der, int& keys) {
    bool isEncrypted = false;
    ByteView content;
    if (const int result = unwrapSafe(der, isEncrypted, content)) return result;
    if (isEncrypted) {
        REncryptedData data;
        ByteView algorithm;
        RPBEParameter parameters;
        if (const int result = readEncryptedData(content, data, algorithm, parameters)) return result;
        return planPbe(algorithm, parameters);
    }
    RSafeContents bags;
    if (bags.fromASN1Object(content, Copy::No) != 0) return fail(11, "safeContents", bags);
    for (const ByteView encoded : bags) {
        RSafeBag bag;
        if (bag.fromASN1Object(encoded, Copy::No) != 0) return fail(13, "safeBag", bag);
        const ByteString& bagType = bag.getBagId();
        if (bag.status() != 0) return fail(14, "safeBag", bag);
        // Each key is a pair's: more keys than pairs are taken is a file that no password opens.
        if (bagType == oid::kKeyBag || bagType == oid::kPkcs8ShroudedKeyBag) ++keys;
        if (keys > kMaxPairs) return fail(kTooManyKeys, "safeContents", formatText(kTooManyKeysFormat, kMaxPairs));
        if (bagType != oid::kPkcs8ShroudedKeyBag) continue;
        if (const int result = planShroudedKey(bag.m_bagValue)) return fail(result, "this", *this);
    }
    return 0;
}

int PPKCS12::spend(int iterations) {
    if (!iterationCountInRange(iterations)) return fail(38, "nIterations", formatText(kBadIterationCount, iterations));
    if (iterations > m_nIterationsLeft) {
        return fail(39, "nIterations",
                    formatText("The file asks for more than %lld iterations in all.", kMaxImportIterations));
    }
    m_nIterationsLeft -= iterations;
    return 0;
}

int PPKCS12::readContentInfo(ByteView der) {
    bool isEncrypted = false;
    ByteView content;
    if (const int result = unwrapSafe(der, isEncrypted, content)) return result;
    if (isEncrypted) return readEncryptedContent(content);
    constexpr BagSteps kPlain{.contents = 11,
                              .bag = 13,
                              .bagType = 14,
                              .attribute = 15,
                              .localKeyId = 17,
                              .fileDecryptedKey = 20,
                              .fileOther = 21,
                              .attributeType = 16};
    return readBags(content, kPlain, {});
}

int PPKCS12::readEncryptedContent(ByteView der) {
    REncryptedData data;
    ByteView name;
    RPBEParameter parameters;
    if (const int result = readEncryptedData(der, data, name, parameters)) return result;
    REncryptedContentInfo& content = data.m_encryptedContentInfo;

    ByteString plain;
    const int result = decrypt(name, parameters.m_salt.getValue(), iterationCountOf(parameters.m_iterationCount),
                               content.getEncryptedContent(), isSafeContents, plain);
    if (result != 0) return fail(result, "pEncryptedContentInfo", *this);
    constexpr BagSteps kEncrypted{.contents = 27,
                                  .bag = 29,
                                  .bagType = 29,
                                  .attribute = 30,
                                  .localKeyId = 31,
                                  .fileDecryptedKey = 30,
                                  .fileOther = 31};
    return readBags(plain, kEncrypted, name);
}

/// `algorithm` is what the bags were encrypted with, if anything.
int PPKCS12::readBags(ByteView der, const BagSteps& steps, ByteView algorithm) {
    RSafeContents bags;
    if (bags.fromASN1Object(der, Copy::No) != 0) return fail(steps.contents, "safeContents", bags);
    for (const ByteView encoded : bags) {
        RSafeBag bag;
        if (bag.fromASN1Object(encoded, Copy::No) != 0) return fail(steps.bag, "safeBag", bag);
        const ByteString& type = bag.getBagId();
        if (bag.status() != 0) return fail(steps.bagType, "safeBag", bag);
        if (type == oid::kCertBag && !algorithm.empty()) m_bsCertAlgorithm = algorithm;
        ByteString localKeyId;
        if (const int result = readLocalKeyId(bag, steps, localKeyId)) return result;

        // A shrouded key is opened even when it is passed on encrypted, so that its pair can be checked.
        if (type == oid::kPkcs8ShroudedKeyBag) {
            ByteString key;
            const int result =
                m_keyForm == KeyForm::Plain ? decryptPriKey(bag.m_bagValue, key) : openPassedKey(bag.m_bagValue, key);
            if (result != 0) return fail(result, "this", *this);
            const ByteView filed = m_keyForm == KeyForm::Plain ? key.view() : bag.m_bagValue.view();
            if (ProcessData(type, filed, localKeyId, key) != 0) return fail(steps.fileDecryptedKey, "this", *this);
        } else if (ProcessData(type, bag.m_bagValue, localKeyId, bag.m_bagValue) != 0) {
            return fail(steps.fileOther, "this", *this);
        }
    }
    return 0;
}

int PPKCS12::readLocalKeyId(RSafeBag& bag, const BagSteps& steps, ByteString& localKeyId) {
    const bool plain = steps.attributeType != 0;
    for (const ByteView encoded : bag.m_bagAttributes) {
        RAttribute attribute;
        if (attribute.fromASN1Object(encoded, Copy::No) != 0) return fail(steps.attribute, "attribute", attribute);
        const ByteString& type = attribute.getAttrType();
        if (plain && attribute.status() != 0) return fail(steps.attributeType, "attribute", attribute);
        if (type != oid::kLocalKeyId) continue;
        localKeyId = attribute.getAttrValue();
        if (attribute.status() != 0) return fail(steps.localKeyId, "attribute", attribute);
        if (plain) break;
    }
    return 0;
}

int PPKCS12::ProcessData(ByteView bagType, ByteView bagValue, ByteView localKeyId, ByteView openedKey) {
    const MethodScope scope(*this);
    if (bagType == oid::kCertBag) return fileCertificate(bagValue, localKeyId);
    if (bagType == oid::kCrlBag) return fileCrl(bagValue);
    if (bagType != oid::kKeyBag && bagType != oid::kPkcs8ShroudedKeyBag) {
        return fail(11, "bsType", ByteString::concat({"bsType(", bagType, ") is unknown Bag type."}));
    }
    if (!localKeyId.empty()) return fileInPair(localKeyId, &PKCS12Key::bsKey, bagValue, openedKey);
    if (keyCount() == kMaxPairs) return failTooManyPairs();
    m_pPKCS12Key.push_back({.bsKey = ByteString(bagValue), .bsOpenedKey = ByteString(openedKey)});
    return 0;
}

// A key that is asked for encrypted never leaves in the clear: one of a keyBag is encrypted under the file's password
// as a key file is, with the scheme, PRF and iteration count that PPKCS8 writes by default and a salt of its own. A
// shrouded key was filed as it came, and differs from what it opens to.
int PPKCS12::encryptKeysInTheClear() {
    const MethodScope scope(*this);
    for (PKCS12Key& pair : m_pPKCS12Key) {
        if (pair.bsKey != pair.bsOpenedKey) continue;
        PPKCS8 file;
        file.setPassword(m_bsPassword);
        // As in the plain form, a key whose parts disagree is no certificate's.
        if (file.setPrivateKeyInfo(pair.bsOpenedKey) != 0) return afterOpening(fail(kUnsoundKey, "keyBag", file));
        ByteString encrypted;
        if (file.getPKCS8Data(encrypted) != 0) return fail(kKeyNotEncrypted, "pkcs8", file);
        pair.bsKey = std::move(encrypted);
    }
    return 0;
}

int PPKCS12::fileCertificate(ByteView bagValue, ByteView localKeyId) {
    RCertBag bag;
    if (bag.fromASN1Object(bagValue, Copy::No) != 0) return fail(3, "certBag", bag);
    ASN1OctetString cert;
    if (cert.fromASN1Object(bag.m_certValue, Copy::No) != 0) return fail(4, "asnCert", cert);

    // This library uses the identifier of SDSI certificates for WTLS ones, kept as PEM.
    const ByteString& type = bag.getCertId();
    if (type == oid::kSdsiCertificate) {
        ByteString wtls;
        if (pemDecode(PemKind::WtlsCertificate, cert.getValue(), wtls) != 0)
            return fail(5, "PemDecode", "PEM Decoding is failed.");
        cert.setValue(wtls);
    }

    if (type != oid::kX509Certificate && type != oid::kSdsiCertificate) {
        return fail(7, "bsCertType", ByteString::concat({"CertType(", type, ") is unknown type."}));
    }
    // Every bag is read: an X.509 certificate decodes as one, so that nothing passes a key's check unread as a WTLS
    // certificate would.
    if (type == oid::kX509Certificate) {
        RCertificate decoded;
        if (decoded.fromASN1Object(cert.getValue(), Copy::No) != 0) return fail(6, "cert", decoded);
    }
    if (!localKeyId.empty()) return fileInPair(localKeyId, &PKCS12Key::bsCert, cert.getValue());
    setOtherCertificate(type == oid::kX509Certificate ? cert.getValue() : cert.toASN1Object().view());
    return 0;
}

int PPKCS12::fileCrl(ByteView bagValue) {
    RCRLBag bag;
    if (bag.fromASN1Object(bagValue, Copy::No) != 0) return fail(8, "crlBag", bag);
    if (bag.getCrlId() != oid::kX509Crl) return fail(9, "crlBag", "Unknown CRL Bag type.");
    ASN1OctetString crl;
    if (crl.fromASN1Object(bag.m_crlValue, Copy::No) != 0) return fail(10, "asnCrl", crl);
    setCRL(crl.getValue());
    return 0;
}

int PPKCS12::fileInPair(ByteView localKeyId, ByteString PKCS12Key::*half, ByteView value, ByteView openedKey) {
    auto pair = std::find_if(m_pPKCS12Key.begin(), m_pPKCS12Key.end(),
                             [&](const PKCS12Key& known) { return known.bsId == localKeyId; });
    if (pair == m_pPKCS12Key.end()) {
        if (keyCount() == kMaxPairs) return failTooManyPairs();
        pair = m_pPKCS12Key.insert(pair, {.bsId = ByteString(localKeyId)});
    }
    (*pair).*half = value;
    if (half == &PKCS12Key::bsKey) pair->bsOpenedKey = openedKey;
    return 0;
}

}  // namespace Halyard
