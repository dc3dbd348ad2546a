#pragma once

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/cms/RAttributes.h"
#include "ASN1Pkix/cms/RSignedData.h"
#include "NvProcess/cms/CmsBase.h"

namespace Halyard {

class RSignerInfo;
class RTBSCertificate;

/// Makes a SignedData (RFC 5652, 5; RFC 2315, 9), or re-opens one to complete it.
///
/// Set the options; give the content or the message; add signers and certificates; then makeSignedData. A key that
/// lives elsewhere signs in two steps instead: getTBSData, then composeSignedData with the signature.
class PSignedData : public CmsBase {
public:
    // The bits of m_ucOption.
    static constexpr u8 kPkcs7Form = 0x01;  ///< version 1, no empty content, an RSA signature named after its key
    static constexpr u8 kDetached = 0x02;
    static constexpr u8 kWrapped = 0x04;  ///< in a ContentInfo
    static constexpr u8 kPss = 0x08;

    // The bits of m_ucSignedAttrFlags.
    static constexpr u8 kTypeAndDigest = 0x01;
    static constexpr u8 kSigningTime = 0x02;         ///< only beside kTypeAndDigest
    static constexpr u8 kSigningCertificate = 0x04;  ///< implies kTypeAndDigest

    // How a SignerInfo names its signer.
    static constexpr int kByIssuerAndSerial = 1;
    static constexpr int kByKeyIdentifier = 2;

    PSignedData() : CmsBase("PSignedData") {}
    PSignedData(const PSignedData&) = delete;
    PSignedData& operator=(const PSignedData&) = delete;

    int setSignerIdentifierMethod(int mode);
    /// The content of a new message, of type data. With Copy::No it must outlive this object's work.
    void setTobeSignedData(ByteView content, Copy copy = Copy::Yes);
    /// Re-opens a message, which must end up with exactly one signer. `detached` is the content if it carries none.
    int setSignedData(ByteView message, ByteView detached = {});

    /// Signs, and adds the signer's certificate. A hash of 0 is SHA-1.
    int addSignerCert(ByteView cert, ByteView privateKeyInfo, int hash);
    /// Certificates are carried as they are given, since a re-encoding could break their signatures.
    int addCert(ByteView cert);
    int addCaPubs(ByteView caPubs);
    /// An attribute with the value in an OCTET STRING, for every later signer and for that of a re-opened message.
    int addUnsignedAttribute(ByteView type, ByteView value);
    int makeSignedData(ByteString& message);

    /// What the holder of `cert` has to hash and sign.
    int getTBSData(ByteView cert, ByteString& toBeSigned, int hash);
    /// Adds that signer with its signature, which is not checked, and makes the message.
    int composeSignedData(ByteView signature, ByteString& message);

    u8 m_ucOption = 0;
    u8 m_ucSignedAttrFlags = 0;
    i64 m_tSigningTime = 0;  ///< 0 stands for now, and is then replaced

private:
    bool hasOption(u8 option) const { return (m_ucOption & option) != 0; }

    int takeContent(ByteView detached);
    int addAlgToDigestAlgorithmIdentifiers(ByteView oid);
    void finishNewMessage();
    int finishReopenedMessage();

    int makeSignedAttrs(ByteView digest);
    int makeSigningCertificate(ByteString& value);
    int addSignerInfo(ByteView cert, ByteView privateKeyInfo);
    int addSignerInfo(RTBSCertificate& cert, ByteView signature);
    int identifySigner(RTBSCertificate& cert, RSignerInfo& signer);
    int nameAlgorithms(RTBSCertificate& cert, RSignerInfo& signer);

    RSignedData m_pSignedData;
    bool m_reopened = false;
    bool m_needsVersion3 = false;
    int m_nSignerIdMethod = kByIssuerAndSerial;
    ByteString m_bsContentType{oid::kData};
    Octets m_bsContent;  ///< may view m_pSignedData
    RAttributes m_pUnsignedAttrs;

    // The signer under way.
    ByteString m_bsSignerCert;
    int m_nHashAlg = 0;
    RAttributes m_pSignedAttrs;
};

}  // namespace Halyard
