// Writing a PPKCS12 as a PFX.
//
// The trace gives only the length of whatever is encrypted under the password, which could be guessed from it.

#include <optional>
#include <utility>

#include "ASN1Pkix/cms/REncryptedData.h"
#include "ASN1Pkix/pkcs/RAuthenticatedSafe.h"
#include "ASN1Pkix/pkcs/RCRLBag.h"
#include "ASN1Pkix/pkcs/RCertBag.h"
#include "ASN1Pkix/pkcs/REncryptedPrivateKeyInfo.h"
#include "ASN1Pkix/pkcs/RPFX.h"
#include "ASN1Pkix/pkcs/RSafeContents.h"
#include "ASN1Pkix/x509/LoggedData.h"
#include "NvProcess/containers/PPKCS12.h"
#include "NvProcess/keys/KeyTypes.h"
#include "Util/Format.h"
#include "Util/Log.h"
#include "Util/Pem.h"

namespace Halyard {
namespace {

LogLine trace(Site site = {}) {
    return processLog(LogLevel::Info, "makePKCS12Data", site);
}

// Returns the DER of one SafeBag. The localKeyId goes in as it comes, since it already is an
// encoded attribute value such as 04 04 01 00 00 00; an empty one leaves the bag without the
// attribute.
ByteString makeBag(const char* type, ByteView value, ByteView localKeyId = {}) {
    RSafeBag bag;
    bag.setBagId(type);
    bag.m_bagValue = value;
    if (!localKeyId.empty()) {
        RAttribute attribute;
        attribute.setAttrType(oid::kLocalKeyId);
        attribute.m_attrValues.addComponent(localKeyId);
        bag.addBagAttribute(attribute);
    }
    return bag.takeASN1Object();
}

/// None for what is neither an X.509 nor a WTLS certificate.
std::optional<ByteString> makeCertBag(ByteView cert, ByteView localKeyId = {}) {
    // The front() calls below need at least one byte. An empty certificate, as in a pair that has
    // only its key, ends here and makes addCertBags fail.
    if (cert.empty()) return std::nullopt;
    RCertBag bag;
    if (cert.front() == ber::identifier(Tag::Sequence)) {
        bag.setCertId(oid::kX509Certificate);
        bag.m_certValue = ASN1OctetString::derOf(cert);
    } else if (cert.front() == kWtlsCertificateStart) {
        bag.setCertId(oid::kSdsiCertificate);
        // A WTLS certificate is stored as its PEM text inside the OCTET STRING, unlike the X.509
        // one above, whose bytes go in directly.
        bag.m_certValue = ASN1OctetString::derOf(pemEncode(PemKind::WtlsCertificate, cert));
    } else {
        return std::nullopt;
    }
    return makeBag(oid::kCertBag, bag.toASN1Object(), localKeyId);
}

// These bags carry no localKeyId. makePKCS12Data puts them in a data safe, so the MAC covers the
// CRLs but they are not encrypted.
RSafeContents makeCrlBags(const ASN1Sequence& crls) {
    RSafeContents bags;
    for (const ByteView crl : crls) {
        RCRLBag bag;
        bag.setCrlId();
        bag.m_crlValue = ASN1OctetString::derOf(crl);
        bags.addEncoded(makeBag(oid::kCrlBag, bag.toASN1Object()));
    }
    return bags;
}

RContentInfo asData(ByteView content) {
    RContentInfo info;
    info.setContentType(oid::kData);
    info.setContent(ASN1OctetString::derOf(content));
    return info;
}

}  // namespace

// Collects keys, certificates and CRLs in that order, then computes the MAC. Two pairs and one CRL
// in the plain form give three safes: two shrouded key bags, two encrypted certificate bags, one
// CRL bag. In the encrypted form the first two safes become one with four bags. The codes 2, 15,
// 27, 31 and 64 tell which step failed, and pfx is assigned only on success.
int PPKCS12::makePKCS12Data(ByteString& pfx) {
    const MethodScope scope(*this);
    trace().print(" - 암호화할 인증서/개인키 쌍의 갯수 : %d", keyCount());

    // Keys that we encrypt stand in a safe of their own; those that came encrypted join the certificates.
    RAuthenticatedSafe safes;
    RSafeContents bags;
    if (const int result = addKeyBags(bags)) return result;
    if (m_keyForm == KeyForm::Plain) {
        safes.addEncoded(asData(bags.toASN1Object()).toASN1Object());
        // The same object gathers the certificates next; without this the key bags would be
        // written a second time, inside the encrypted safe.
        bags.clear();
        trace().print("  - 암호화할 인증서 SafeContents에 모으기");
    }
    if (const int result = addCertBags(bags)) return result;
    RContentInfo encrypted;
    if (const int result = encryptBags(bags, encrypted)) return result;
    safes.addEncoded(encrypted.toASN1Object());
    if (m_pASNCrl.count() > 0) safes.addEncoded(asData(makeCrlBags(m_pASNCrl).toASN1Object()).toASN1Object());

    // The MAC is computed over exactly these bytes, without the OCTET STRING header that asData
    // puts around them, so nothing may be added to safes from here on.
    const ByteString& authenticated = safes.toASN1Object();
    RPFX file;
    file.m_version.setValue(RPFX::kVersion);
    file.m_authSafe = asData(authenticated);
    if (makeMac(authenticated, file.m_macData) != 0) return fail(64, "this", *this);
    file.m_ucBitMask |= RPFX::kHasMacData;
    pfx = file.takeASN1Object();
    trace().length("  - 생성된 PFX", pfx.size());
    return 0;
}

// Adds one shrouded key bag per pair. In the plain form encrypt draws a new salt for each key and
// records it with the iteration count in m_encryptionAlgorithm; in the encrypted form bsKey
// already is an EncryptedPrivateKeyInfo and goes in unchanged.
int PPKCS12::addKeyBags(RSafeContents& bags) {
    const bool plain = m_keyForm == KeyForm::Plain;
    trace().print(plain ? "  - 개인키 암호화 하여 SafeContents에 모으기"
                        : "  - 암호화된 개인키와 인증서 SafeContents에 모으기");
    int number = 0;
    for (const PKCS12Key& pair : m_pPKCS12Key) {
        ++number;
        REncryptedPrivateKeyInfo shrouded;
        if (plain) {
            trace().print("   - %d 번째 개인키 암호화", number);
            trace().print("    +- 암호화 전 개인키");
            ByteString cipherText;
            if (encrypt(m_bsKeyAlgorithm, pair.bsKey, shrouded.m_encryptionAlgorithm, cipherText) != 0)
                return fail(2, "this", *this);
            trace().length("    +- 암호화 된 개인키", cipherText.size());
            shrouded.setEncryptedData(cipherText);
        }

        const ByteString bag =
            makeBag(oid::kPkcs8ShroudedKeyBag, plain ? shrouded.toASN1Object() : pair.bsKey, pair.bsId);
        if (const LogLine line = trace()) {
            const std::string place = plain ? "    +-" : formatText("  +- %d 번째", number);
            line.length(place + " 암호화된 개인키 SafeBag(pkcs-8ShroudedKeyBag)", bag.size());
        }
        bags.addEncoded(bag);
    }
    return 0;
}

int PPKCS12::addCertBags(RSafeContents& bags) {
    constexpr char kUnknownType[] = "Unknown Cert Type.";
    int number = 0;
    for (const PKCS12Key& pair : m_pPKCS12Key) {
        // The certificate gets the same localKeyId as its key in addKeyBags, which lets a reader
        // join the two again.
        const std::optional<ByteString> bag = makeCertBag(pair.bsCert, pair.bsId);
        if (!bag) return fail(15, "ucCertType", kUnknownType);
        ++number;
        if (const LogLine line = trace()) logData(line, formatText("  - %d 번째 인증서 SafeBag", number), *bag);
        bags.addEncoded(*bag);
    }
    for (const ByteView cert : m_pASNOtherCert) {
        // These belong to no pair, so they get no localKeyId. The numbering runs on from the loop
        // above: after two pairs, the first one here is traced as 3.
        const std::optional<ByteString> bag = makeCertBag(cert);
        if (!bag) return fail(27, "ucCertType", kUnknownType);
        ++number;
        if (const LogLine line = trace()) logData(line, formatText("  - %d 번째 상위 인증서 SafeBag", number), *bag);
        bags.addEncoded(*bag);
    }
    return 0;
}

int PPKCS12::encryptBags(RSafeContents& bags, RContentInfo& encrypted) {
    constexpr char kBefore[] = "   +- 암호화 전";
    const ByteString& plain = bags.toASN1Object();
    // In the plain form the bags hold certificates alone and are logged as data; in the encrypted
    // form they hold the keys too, and just their length is traced.
    if (m_keyForm == KeyForm::Plain) {
        trace().print("  - SafeContents에 모은 인증서 암호화 하기");
        logData(trace(), kBefore, plain);
    } else {
        trace().print("  - SafeContents에 모은 암호화된 개인키와 인증서 암호화 하기");
        trace().length(kBefore, plain.size());
    }

    REncryptedData data;
    REncryptedContentInfo& content = data.m_encryptedContentInfo;
    ByteString cipherText;
    if (encrypt(m_bsCertAlgorithm, plain, content.m_contentEncryptionAlgorithm, cipherText) != 0)
        return fail(31, "this", *this);
    // The size has to be read before setEncryptedContent below, which is given cipherText by move
    // and may leave it empty.
    trace().length("   +- 암호화 후", cipherText.size());
    data.setVersion();
    content.setContentType(oid::kData);
    content.setEncryptedContent(std::move(cipherText));
    encrypted.setContentType(oid::kEncryptedData);
    encrypted.setContent(data.toASN1Object());
    return 0;
}

}  // namespace Halyard
