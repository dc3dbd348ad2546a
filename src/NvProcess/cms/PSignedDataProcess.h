#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "ASN1Pkix/cms/RSignedData.h"
#include "ASN1Pkix/x509/RCertificate.h"
#include "NvProcess/cms/CmsBase.h"
#include "NvProcess/cms/ContentHashing.h"
#include "NvProcess/keys/KeyTypes.h"
#include "NvProcess/keys/PPublicKey.h"

namespace Halyard {

class RAttribute;
class RAttributes;
class RSignerIdentifier;
class RSignerInfo;

/// Opens one SignedData (RFC 5652, 5; RFC 2315, 9), bare or in a ContentInfo, and verifies every signature and
/// counter-signature in it. Whether the signers' certificates deserve trust is not its concern.
class PSignedDataProcess : public CmsBase {
public:
    /// A signature or digest is wrong. The message is sound otherwise, and every getter works.
    static constexpr int kBadSignature = 4112;
    static constexpr int kNoSignerCert = 4113;
    /// A signer's key is of an algorithm or size that is not supported: no signature is checked under it.
    static constexpr int kUnsupportedKey = 4114;
    static constexpr int kNoSigner = 27;
    /// The signers would hash the content, or what many of them hash again, beyond ContentHashing.
    static constexpr int kTooMuchHashing = 28;
    /// More SignerInfos than kMaxSigners: none is verified. Or more counter-signatures than kMaxCounterSignatures.
    static constexpr int kTooManySigners = 29;
    /// The most counter-signatures that a message may hold, at every depth and under every signer together: each costs
    /// a signature check, as a signer does, and so they are bounded alike.
    static constexpr int kMaxCounterSignatures = kMaxSigners;
    /// From getCaPubs.
    static constexpr int kNoCaPubs = 5;

    PSignedDataProcess() : CmsBase("PSignedDataProcess") {}
    PSignedDataProcess(const PSignedDataProcess&) = delete;
    PSignedDataProcess& operator=(const PSignedDataProcess&) = delete;

    /// A certificate in which to look for signers, after those of the message.
    void addSignerCert(ByteView cert) { m_pAddedCerts.emplace_back(cert); }
    /// Matches the signer identifier against the added certificates before the message's own, which are unsigned and
    /// so may put a look-alike of the same identifier first.
    void preferAddedCerts() { m_preferAdded = true; }
    /// The content to verify, borrowed. A message that carries another one fails with kBadSignature.
    void setDetachedContent(ByteView content) { m_bsContent.assign(content, Copy::No); }

    /// 0 when everything verified. With Copy::No the message must outlive this object's work.
    int parseSignedData(ByteView message, Copy copy = Copy::Yes);

    const ByteString& contentType() const { return m_bsContentType; }
    /// For a PKCS#7 content that is no OCTET STRING, its whole element.
    ByteView content() const { return m_bsContent.view(); }

    /// 0, with an error text, before a parse.
    int getSignerInfoCnt();
    const ByteString& getSignerCert(int index);
    /// 0 in `time` for a signer without that attribute.
    int getSigningTime(int index, i64& time);
    /// The types of a signer's signed attributes, in their order, from one decoding of the signer: a getter of one
    /// attribute at a time would decode it again for each.
    int getSignerAttributeTypes(int signerIndex, std::vector<ByteString>& types);
    /// The message's certificates that belong to no signer, as they came, in a SEQUENCE OF Certificate.
    int getCaPubs(ByteString& caPubs);

private:
    struct Certificate {
        explicit Certificate(ByteView encoding) : der(encoding) {}

        /// The DER of the key, encoded at the first signer under it and kept, for many signers may name one
        /// certificate of a large key: each encoding of it would cost them the key's length again.
        const ByteString& publicKeyInfo() {
            if (keyInfo.empty()) keyInfo = record->m_tbsCertificate.m_subjectPublicKeyInfo.takeASN1Object();
            return keyInfo;
        }

        ByteString der;
        std::unique_ptr<RCertificate> record;  ///< decoded at the first need
        ByteString keyInfo;
        /// The key and its parameters, decoded at the first signature under it and kept: read again for each signer,
        /// a key of long (or indefinite-length) parameters would cost every signer its length.
        std::optional<PPublicKey::VerificationKey> verificationKey;
        ByteString keyFailure;  ///< why the key does not decode, once that has been tried
        bool isSigner = false;
        bool keyIsTaken = false;  ///< once a signer under it has found its key supported
    };

    /// The lists, and their order and sizes, that an index was built from: it is built again when they change.
    struct IndexStamp {
        size_t certs = 0, addedCerts = 0;
        bool preferAdded = false, isBuilt = false;
        bool operator==(const IndexStamp&) const = default;
    };

    /// The certificates by serial number and issuer, in the order in which they are searched, built at the first
    /// look-up: each SignerInfo then costs one preparation of its issuer and one look-up, never a comparison with
    /// every certificate.
    struct SignerIndex {
        IndexStamp stamp;
        std::unordered_map<std::string, Certificate*> byIssuerAndSerial;  ///< the first certificate of each key
        Certificate* undecodable = nullptr;  ///< the first that does not decode: the search stops there
    };

    /// The certificates by the identifier of their key (signerKeyIdentifier), built at the first look-up of a
    /// subjectKeyIdentifier: each identifier is made once, not once for every SignerInfo.
    struct KeyIndex {
        IndexStamp stamp;
        std::unordered_map<std::string, Certificate*> byKeyIdentifier;  ///< the first certificate of each identifier
        /// The first that does not decode or names no key: the search stops there.
        Certificate* unidentified = nullptr;
    };

    /// What it takes to verify one SignerInfo.
    struct Verifier {
        Certificate* cert = nullptr;
        SignatureScheme scheme;
    };
    struct AttributeSteps;
    struct CounterSignature;

    bool isPkcs7Form() const { return m_message.m_ucContentChoice == RSignedData::ContentChoice::ContentInfo; }

    // Reading.
    int decodeMessage(ByteView message);
    int processEncapContentInfo(REncapsulatedContentInfo& info);
    int processContentInfo(RContentInfo& info);
    void takeCarriedContent(ByteView carried);
    int processCertificateSet(const RCertificateSet& certificates);
    int addCertificationPath(ByteView der);
    int haveValidSignerIdentifier(const RSignerIdentifier& sid, Certificate*& found);
    IndexStamp currentStamp() const;
    /// The two lists of certificates in the order in which they are searched.
    std::array<std::vector<Certificate>*, 2> searchOrder();
    SignerIndex& signerIndex();
    KeyIndex& keyIndex();
    int signerKeyIdentifier(RTBSCertificate& cert, ByteString& identifier);
    int decodeCertificate(Certificate& cert, int code);
    int decodeSigner(int index, RSignerInfo& signer);
    int failUnparsed(Site site = {});

    // Verifying.
    int processSignerInfos();
    int verifySigner(int index, ContentHashing& hashing);
    int prepareVerifier(RSignerInfo& signer, int unknownHashCode, Verifier& verifier);
    static bool keyIsTaken(PPublicKey& key, Certificate& cert);
    static ByteString signatureFailure(Certificate& cert, SignatureScheme scheme, RSignerInfo& signer, ByteView data);
    static void decodeKey(Certificate& cert);
    static bool schemeIsTaken(PPublicKey& key, Certificate& cert, const SignatureScheme& scheme);
    int signedOctets(ByteView& data);
    int checkSignedAttributes(int index, RSignerInfo& signer, const Verifier& verifier, ByteView data,
                              ContentHashing& hashing);
    int checkContentType(ByteView value);
    int checkMessageDigest(int index, ByteView value, ByteView digest);
    int checkSigningCertificate(ByteView value, int hash, const Certificate& cert, ContentHashing& hashing);
    int readAttribute(ByteView der, const AttributeSteps& steps, RAttribute& attribute, ByteView& type);
    int verifyCounterSignatures(const RSignerInfo& signer, ContentHashing& hashing);
    int collectCounterSignatures(const RSignerInfo& signer, int depth, std::vector<CounterSignature>& pending);
    int processCounterSignature(const CounterSignature& counterSignature, std::vector<CounterSignature>& pending,
                                ContentHashing& hashing);
    int checkCounterSignedDigest(const RAttributes& attributes, int hash, ByteView counterSigned);
    void failSoftly(ByteView reason);

    Octets m_encoding;
    RSignedData m_message;  ///< views m_encoding
    bool m_parsed = false;
    bool m_preferAdded = false;
    ByteString m_bsContentType;
    Octets m_bsContent;
    std::vector<Certificate> m_pCerts;
    std::vector<Certificate> m_pAddedCerts;
    SignerIndex m_signerIndex;
    KeyIndex m_keyIndex;
    std::map<int, ByteString> m_contentDigests;  ///< by hash
    /// What the signers sign of the content (signedOctets), taken out once a message: 0 before that, else its result.
    std::optional<int> m_signedOctetsResult;
    ByteView m_signedOctets;
    /// The first wrong signature or digest. The others are still examined, so that callers can tell who signed.
    ByteString m_softFailure;
    int m_counterSignatures = 0;  ///< collected so far in this run
};

}  // namespace Halyard
