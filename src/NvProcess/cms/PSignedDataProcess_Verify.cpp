// Verifying the signers and counter-signers of a PSignedDataProcess (RFC 5652, 5.6 and 11.4).

#include <algorithm>

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/cms/RSignerInfo.h"
#include "ASN1Pkix/cms/RSigningCertificate.h"
#include "ASN1Pkix/x509/LoggedData.h"
#include "NvCrypto/NvHash.h"
#include "NvProcess/cms/PSignedDataProcess.h"
#include "NvProcess/keys/PPublicKey.h"
#include "Util/Format.h"
#include "Util/Log.h"

namespace Halyard {
namespace {

constexpr char kWrongDigest[] = "The messageDigest in signed attribute is different from the content's hash.";
// A counter-signature on a signer itself has depth 1, and one on that counter-signature depth 2,
// so depth 32 is still verified and 33 is refused.
constexpr int kMaxCounterSignatureDepth = 32;

LogLine trace(Site site = {}) {
    return processLog(LogLevel::Info, "processSignerInfos", site);
}

/// What a signature covers: the attributes in the order received, as a SET OF (RFC 5652, 5.4).
const ByteString& signedAttributeOctets(RSignerInfo& signer) {
    // In the message the attributes carry the implicit tag [0] (A0), but the signature covers them
    // under the SET OF tag 31, so the tag has to go before the octets are taken. The result is a
    // reference and must not outlive `signer`.
    signer.m_signedAttrs.clearTag();
    return signer.m_signedAttrs.toASN1Object();
}

}  // namespace

/// The codes for an attribute that does not decode, has no readable type, and has no value (0: none is needed).
struct PSignedDataProcess::AttributeSteps {
    int decode, type, value;
};

// One entry on the stack of verifyCounterSignatures. The signature it covers is shared, because
// the RSignerInfo it came from may be gone when the entry is processed; signerInfo is a bare view,
// so the bytes under it must outlive the stack.
struct PSignedDataProcess::CounterSignature {
    ByteView signerInfo;
    std::shared_ptr<const ByteString> counterSigned;
    int depth;
};

// An empty m_bsContent leaves nothing to compare, and the carried content is simply taken. On a
// mismatch the carried bytes still replace the old ones, and processSignerInfos reports the
// recorded failure at its end.
void PSignedDataProcess::takeCarriedContent(ByteView carried) {
    // Or else any valid message would vouch for any document.
    if (!m_bsContent.empty() && m_bsContent.view() != carried) failSoftly(kWrongDigest);
    m_bsContent.assign(carried, Copy::No);
}

// The first reason wins. A non-empty m_softFailure is what marks the message as failed, so an
// empty reason is replaced by a text; otherwise the failure would be lost.
void PSignedDataProcess::failSoftly(ByteView reason) {
    if (m_softFailure.empty()) m_softFailure = reason.empty() ? ByteView(kWrongDigest) : reason;
}

// A hard failure returns its code at once; a soft one is recorded and lets the remaining signers
// be checked. With a wrong digest in signer 0 and an unsupported key in signer 1, the result is
// therefore kUnsupportedKey, not kBadSignature.
int PSignedDataProcess::processSignerInfos() {
    enter();
    const int count = m_message.m_signerInfos.count();
    if (count == 0) return fail(kNoSigner, "signerInfo", "The Data does not Signed. (Ther signerInfo is empty)");
    if (count > kMaxSigners) return fail(kTooManySigners, "signerInfo", tooManySignersText(count));
    // These results belong to one run: a digest left from an earlier one would be taken as
    // current. m_softFailure is not reset with them, because takeCarriedContent may already have
    // recorded a mismatch in it.
    m_contentDigests.clear();
    m_signedOctetsResult.reset();
    m_counterSignatures = 0;
    // A signer with signed attributes hashes the content once for each digest algorithm, and then only its attributes.
    // A counter-signer's signature, and a certificate that signingCertificate names, take from the same allowance.
    ContentHashing hashing(m_encoding.size() + content().size());
    for (int i = 0; i < count; ++i) {
        if (const int result = verifySigner(i, hashing)) return result;
    }
    return m_softFailure.empty() ? 0 : fail(kBadSignature, "verifySignature", m_softFailure);
}

int PSignedDataProcess::verifySigner(int index, ContentHashing& hashing) {
    RSignerInfo signer;
    if (signer.fromASN1Object(m_message.m_signerInfos[index], Copy::No) != 0) return fail(5, "signerInfo", signer);
    if (isPkcs7Form() && signer.m_version.getVersion() != 1) return fail(6, "this", "Only v1 signerInfo supported.");
    Verifier verifier;
    if (const int result = prepareVerifier(signer, 7, verifier)) return result;
    ByteView data;
    if (const int result = signedOctets(data)) return result;

    PPublicKey key;
    if (!keyIsTaken(key, *verifier.cert)) return fail(kUnsupportedKey, "publicKey", key);
    if (verifier.scheme.pss && !schemeIsTaken(key, *verifier.cert, verifier.scheme)) {
        return fail(kUnsupportedKey, "publicKey", key);
    }
    // Without signed attributes the signature covers the content itself, so every such signer
    // costs a full pass: three of them over 1,000,000 bytes take 3,000,000 from the allowance. It
    // is taken before signatureFailure does the hashing.
    if (!signer.has(RSignerInfo::kHasSignedAttrs) && !hashing.take(data.size())) {
        return fail(kTooMuchHashing, "signerInfo", kTooMuchHashingText);
    }
    if (const ByteString failure = signatureFailure(*verifier.cert, verifier.scheme, signer, data); !failure.empty()) {
        // With a failure already on record, a bad signature ends the work on this signer. If it is
        // the first failure, the attributes and counter-signatures are still read, and a hard
        // error in them takes precedence.
        if (!m_softFailure.empty()) return 0;
        failSoftly(failure);
    }
    // The signature then covers just the attributes; it is their messageDigest that ties it to the
    // content.
    if (signer.has(RSignerInfo::kHasSignedAttrs)) {
        if (const int result = checkSignedAttributes(index, signer, verifier, data, hashing)) return result;
    }
    return verifyCounterSignatures(signer, hashing);
}

/// Whether a signature under the certificate's key can be checked at all: asked once of each certificate that passes.
bool PSignedDataProcess::keyIsTaken(PPublicKey& key, Certificate& cert) {
    // A pass is remembered and a refusal is not: the caller takes the reason from `key`, which has
    // to be filled by a check made on this very call.
    if (!cert.keyIsTaken) cert.keyIsTaken = key.checkKeyTaken(cert.publicKeyInfo()) == 0;
    return cert.keyIsTaken;
}

/// The certificate's key as the engine takes it, decoded at the first signer under it and kept, as is its failure.
void PSignedDataProcess::decodeKey(Certificate& cert) {
    if (cert.verificationKey || !cert.keyFailure.empty()) return;
    PPublicKey key;
    // emplace makes the optional hold a key before decoding has succeeded. Without the reset after
    // a failure, later signers would take that key for a decoded one.
    if (key.decodeVerificationKey(cert.publicKeyInfo(), cert.verificationKey.emplace()) != 0) {
        cert.verificationKey.reset();
        cert.keyFailure = key.errorText();
    }
}

/// Whether the engine can check a signature of the scheme under the certificate's key: a key that does not decode is
/// refused by the check itself, in its own words.
bool PSignedDataProcess::schemeIsTaken(PPublicKey& key, Certificate& cert, const SignatureScheme& scheme) {
    decodeKey(cert);
    return !cert.verificationKey || key.checkSchemeTaken(*cert.verificationKey, scheme) == 0;
}

/// Empty when the signature of `signer` holds under the certificate's key, over its signed attributes or, without
/// any, over `data`; else why not.
ByteString PSignedDataProcess::signatureFailure(Certificate& cert, SignatureScheme scheme, RSignerInfo& signer,
                                                ByteView data) {
    PPublicKey key;
    decodeKey(cert);
    if (!cert.verificationKey) return cert.keyFailure;
    if (signer.has(RSignerInfo::kHasSignedAttrs)) data = signedAttributeOctets(signer);
    if (key.verifySignature(*cert.verificationKey, data, signer.m_signature.getValue(), scheme) == 0) return {};
    return key.errorText();
}

// unknownHashCode is 7 for a signer and 3 for a counter-signer; the PSS codes 9 and 10 are shared.
// isSigner is set before the signature is checked, so it says that the certificate was named, not
// that a signature under it holds.
int PSignedDataProcess::prepareVerifier(RSignerInfo& signer, int unknownHashCode, Verifier& verifier) {
    if (const int result = haveValidSignerIdentifier(signer.m_sid, verifier.cert)) return fail(result, "this", *this);
    verifier.cert->isSigner = true;
    return readSignatureScheme(signer, {.digest = unknownHashCode, .pssParameters = 9, .pssHash = 10}, verifier.scheme);
}

/// Of a PKCS#7 content that is not data, only the content octets are signed (RFC 2315, 9.3).
/// The content is read once a message, for every signer signs the same octets.
int PSignedDataProcess::signedOctets(ByteView& data) {
    if (!m_signedOctetsResult) {
        m_signedOctets = content();
        m_signedOctetsResult = 0;
        // For a content of 30 03 02 01 05 the signed octets are 02 01 05, without tag and length.
        if (isPkcs7Form() && m_bsContentType != oid::kData) {
            ASN1Object inner;
            if (inner.fromASN1Object(m_signedOctets, Copy::No) != 0) {
                m_signedOctetsResult = fail(8, "asnObj", inner);
            } else {
                m_signedOctets = inner.getValue();
            }
        }
    } else if (*m_signedOctetsResult != 0) {
        return fail(8, "asnObj", "The content does not decode.");
    }
    data = m_signedOctets;
    return *m_signedOctetsResult;
}

int PSignedDataProcess::checkSignedAttributes(int index, RSignerInfo& signer, const Verifier& verifier, ByteView data,
                                              ContentHashing& hashing) {
    // The entry is empty until the first signer with this hash fills it, and it can be shared
    // because signedOctets gives each signer the same data. Three signers with SHA-256 and one
    // with SHA-1 cost two passes over the content.
    ByteString& digest = m_contentDigests[verifier.scheme.hash];
    NvHash hashes;
    if (digest.empty() && hashes.DigestData(verifier.scheme.hash, data, digest) != 0)
        return fail(12, "hash.DigestData()", hashes);
    if (const LogLine line = trace()) {
        line.length("   +- 서명 한 원본 데이터", content().size());
        logData(line, formatText("  +- %d 번째 서명자 정보 (SignerInfo)", index), m_message.m_signerInfos[index]);
        logData(line, formatText("   +- %d 번째 서명자의 속성 (SignedAttribute)", index),
                signedAttributeOctets(signer));
        line.print("   +- 서명에 사용한 해쉬 알고리즘 OID : %s", signer.m_digestAlgorithm.getAlgorithm().c_str());
        logData(line, formatText("   +- %d 번째 서명자의 서명 값", index), signer.m_signature.getValue());
    }

    bool hasDigest = false;
    for (const ByteView der : signer.m_signedAttrs) {
        RAttribute attribute;
        ByteView type;
        // Code 15 refuses an attribute without values, which makes m_attrValues[0] below valid.
        // Types not handled below are passed over once they have been read.
        int result = readAttribute(der, {13, 14, 15}, attribute, type);
        if (result != 0) return result;
        const ByteView value = attribute.m_attrValues[0];
        if (type == oid::kContentType) result = checkContentType(value);
        if (type == oid::kMessageDigest) result = checkMessageDigest(index, value, digest);
        if (type == oid::kSigningCertificate)
            result = checkSigningCertificate(value, alg::kSha1, *verifier.cert, hashing);
        if (type == oid::kSigningCertificateV2)
            result = checkSigningCertificate(value, alg::kSha256, *verifier.cert, hashing);
        if (result != 0) return result;
        hasDigest = hasDigest || type == oid::kMessageDigest;
    }
    if (!hasDigest) failSoftly(kWrongDigest);
    return 0;
}

// `type` is a view, so the caller hands in `attribute` and keeps it alive as long as `type` is
// used. An error in getAttrType shows in status(), which has to be asked after it.
int PSignedDataProcess::readAttribute(ByteView der, const AttributeSteps& steps, RAttribute& attribute,
                                      ByteView& type) {
    if (attribute.fromASN1Object(der, Copy::No) != 0) return fail(steps.decode, "attribute", attribute);
    type = attribute.getAttrType();
    if (attribute.status() != 0) return fail(steps.type, "attribute", attribute);
    return steps.value != 0 && attribute.getAttrValue().empty() ? fail(steps.value, "attribute", attribute) : 0;
}

int PSignedDataProcess::checkContentType(ByteView value) {
    ASN1ObjectIdentifier type;
    if (type.fromASN1Object(value, Copy::No) != 0) return fail(16, "asnOid", type);
    if (type.getOID() != m_bsContentType)
        return fail(17, "asnOid", "SignedAttrs.ContentType are different from ContentInfo.ContentType.");
    return 0;
}

int PSignedDataProcess::checkMessageDigest(int index, ByteView value, ByteView digest) {
    ASN1OctetString signedDigest;
    if (signedDigest.fromASN1Object(value, Copy::No) != 0) return fail(18, "asnOctet", signedDigest);
    if (signedDigest.getValue() != digest) {
        failSoftly(kWrongDigest);
    } else if (const LogLine line = trace()) {
        logData(line, formatText("   +- %d 번째 SignedData 내부의 원본데이터 해쉬(MessageDigest) 값 ", index), digest);
        logData(line, "   +- 원본데이터 해쉬 값 ", digest);
        line.print("   ... 두 해쉬값이 같음");
    }
    return 0;
}

// RFC 2634, 5.4; RFC 5035, 3. Each such attribute hashes the whole certificate, which many may name.
int PSignedDataProcess::checkSigningCertificate(ByteView value, int hash, const Certificate& cert,
                                                ContentHashing& hashing) {
    RSigningCertificate attribute;
    if (attribute.fromASN1Object(value, Copy::No) != 0) return fail(20, "attribute", attribute);
    // The first ESSCertID is the one that has to name the signer's own certificate. Code 21 covers
    // both a component that cannot be fetched and one that does not decode.
    const ByteView first = attribute.m_essCertID.getComponent(0);
    if (attribute.m_essCertID.status() != 0) return fail(21, "signingCert", attribute.m_essCertID);
    RESSCertID id;
    if (id.fromASN1Object(first, Copy::No) != 0) return fail(21, "essCertID", id);
    if (!hashing.take(cert.der.size())) return fail(kTooMuchHashing, "signingCert", kTooMuchHashingText);
    NvHash hashes;
    ByteString certHash;
    if (hashes.DigestData(hash, cert.der, certHash) != 0) return fail(23, "hash.DigestData", hashes);
    return id.m_certHash.getValue() != certHash ? fail(24, "Compare", "Invalid CertHash value.") : 0;
}

// Every value of every such attribute counts, at every depth: a forged one must not hide behind a sound one.
int PSignedDataProcess::verifyCounterSignatures(const RSignerInfo& signer, ContentHashing& hashing) {
    std::vector<CounterSignature> pending;
    if (const int result = collectCounterSignatures(signer, 1, pending)) return result;
    while (!pending.empty()) {
        // The entry is moved out first, since a reference to the last element would dangle after
        // pop_back, and processing pushes onto the same vector.
        const CounterSignature next = std::move(pending.back());
        pending.pop_back();
        if (const int result = processCounterSignature(next, pending, hashing)) return fail(result, "this", *this);
    }
    return 0;
}

/// Stacks up the counter-signatures on `signer`, the first one topmost.
int PSignedDataProcess::collectCounterSignatures(const RSignerInfo& signer, int depth,
                                                 std::vector<CounterSignature>& pending) {
    if (signer.m_unsignedAttrs.count() == 0) return 0;
    // The value code stays 0 in both cases, so an attribute of another type may be without values;
    // a counter-signature attribute without any fails with 26.
    const AttributeSteps steps = depth == 1 ? AttributeSteps{24, 25} : AttributeSteps{14, 15};
    const auto signature = std::make_shared<const ByteString>(signer.m_signature.getValue());
    const auto below = static_cast<std::ptrdiff_t>(pending.size());
    for (const ByteView der : signer.m_unsignedAttrs) {
        RAttribute attribute;
        ByteView type;
        if (const int result = readAttribute(der, steps, attribute, type)) return result;
        if (type != oid::kCountersignature) continue;
        if (attribute.getAttrValue().empty()) return fail(26, "attribute", attribute);
        // The count runs over the whole message and takes in an attribute's values before they are
        // stacked: one with 3 values adds 3. Exactly kMaxCounterSignatures are still accepted.
        m_counterSignatures += attribute.m_attrValues.count();
        if (m_counterSignatures > kMaxCounterSignatures) {
            return fail(kTooManySigners, "counterSignature",
                        formatText("The message has more than %d counter-signatures.", kMaxCounterSignatures));
        }
        for (const ByteView value : attribute.m_attrValues) pending.push_back({value, signature, depth});
    }
    // Just the entries added here are turned round. With X already waiting and A, B added, X A B
    // becomes X B A, and the stack gives A, then B, then X.
    std::reverse(pending.begin() + below, pending.end());
    return 0;
}

int PSignedDataProcess::processCounterSignature(const CounterSignature& counterSignature,
                                                std::vector<CounterSignature>& pending, ContentHashing& hashing) {
    enter();
    if (counterSignature.depth > kMaxCounterSignatureDepth)
        return fail(1, "counterSignature", "The counter-signatures are nested too deeply.");
    RSignerInfo signer;
    if (signer.fromASN1Object(counterSignature.signerInfo, Copy::No) != 0) return fail(1, "counterSignature", signer);
    Verifier verifier;
    if (const int result = prepareVerifier(signer, 3, verifier)) return result;

    PPublicKey key;
    if (!keyIsTaken(key, *verifier.cert)) return fail(kUnsupportedKey, "publicKey", key);
    if (verifier.scheme.pss && !schemeIsTaken(key, *verifier.cert, verifier.scheme)) {
        return fail(kUnsupportedKey, "publicKey", key);
    }
    // Each counter-signer hashes the signature that it counter-signs, which many may share.
    const ByteString& counterSigned = *counterSignature.counterSigned;
    // One charge is enough: the counter-signed signature is hashed in signatureFailure when there
    // are no signed attributes, and in checkCounterSignedDigest when there are.
    if (!hashing.take(counterSigned.size())) return fail(kTooMuchHashing, "counterSignature", kTooMuchHashingText);
    if (const ByteString failure = signatureFailure(*verifier.cert, verifier.scheme, signer, counterSigned);
        !failure.empty())
        return fail(kBadSignature, "pulicKey", failure);
    if (signer.has(RSignerInfo::kHasSignedAttrs)) {
        if (const int result = checkCounterSignedDigest(signer.m_signedAttrs, verifier.scheme.hash, counterSigned))
            return result;
    }
    return collectCounterSignatures(signer, counterSignature.depth + 1, pending);
}

// No contentType is compared, as a counter-signature has none (RFC 5652, 11.4). At least one
// messageDigest must be present and each must match: a right one followed by a wrong one fails,
// and a wrong one ends the loop before a right one could set `matches` again.
int PSignedDataProcess::checkCounterSignedDigest(const RAttributes& attributes, int hash, ByteView counterSigned) {
    NvHash hashes;
    ByteString digest;
    if (hashes.DigestData(hash, counterSigned, digest) != 0) return fail(12, "hash.DigestData()", hashes);
    bool matches = false;
    for (const ByteView der : attributes) {
        RAttribute attribute;
        ByteView type;
        if (const int result = readAttribute(der, {7, 8, 9}, attribute, type)) return result;
        if (type != oid::kMessageDigest) continue;
        ASN1OctetString signedDigest;
        if (signedDigest.fromASN1Object(attribute.m_attrValues[0], Copy::No) != 0)
            return fail(11, "asnOctet", signedDigest);
        matches = signedDigest.getValue() == digest;
        if (!matches) break;
    }
    return matches ? 0 : fail(13, "Signed Attribute", "Content Hash value is not same.");
}

}  // namespace Halyard
