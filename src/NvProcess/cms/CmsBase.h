#pragma once

#include "ASN1Pkix/Oids.h"
#include "NvProcess/ProcessBase.h"
#include "NvProcess/keys/KeyTypes.h"

namespace Halyard {

class ASN1Integer;
class ASN1Value;
class LogLine;
class PAlgorithmUtil;
class RAlgorithmIdentifier;
class RRSASSA_PSS_params;
class RSignerInfo;
class SequenceOf;

/// A content type that travels either bare or inside a ContentInfo.
struct MessageKind {
    const char* oid;
    const char* name;
};

inline constexpr MessageKind kSignedDataKind{oid::kSignedData, "signedData"};
inline constexpr MessageKind kEnvelopedDataKind{oid::kEnvelopedData, "envelopedData"};
inline constexpr MessageKind kSignedAndEnvelopedDataKind{oid::kSignedAndEnvelopedData, "signedAndEnvelopedData"};
inline constexpr MessageKind kEncryptedDataKind{oid::kEncryptedData, "encryptedData"};

/// The steps that the builders and readers of CMS messages share. Each reports under the method that called it, at the
/// sites which that method names.
class CmsBase : public ProcessBase {
public:
    /// The most SignerInfos that a signed message may hold. The exports count the signers and then, from this number
    /// on, the message's other certificates in one range of indexes: a signer past it would read as a certificate that
    /// signed nothing. A message of more is refused before any signature is checked.
    static constexpr int kMaxSigners = 256;

protected:
    using ProcessBase::ProcessBase;

    /// Why a message of `count` SignerInfos is refused.
    static std::string tooManySignersText(int count);

    /// Finds the bare message in `der`. Fails at four sites in a row: no SEQUENCE, no ContentInfo, no readable content
    /// type, another content type. The message was wrapped unless `bare` starts where `der` does.
    int unwrapMessage(const MessageKind& kind, ByteView der, ByteView& bare, int firstSite = 1);
    /// Writes the message and its wrapper in one pass. `der` changes only on success; a failure is told by `message`.
    [[nodiscard]] static bool encodeMessage(const MessageKind& kind, ASN1Value& message, bool wrapped, ByteString& der);

    /// A number that is negative or does not fit an int counts as the highest there is, not as 0 or below.
    static int versionOf(const ASN1Integer& version);

    /// Certificates are decoded only to be checked: encoding one again may change it, and break its signature.
    int addCertificate(ByteView der, SequenceOf& certificates, int site);
    /// The same for each of a SEQUENCE OF Certificate.
    int addCertificates(ByteView caPubs, SequenceOf& certificates, int listSite, int certSite);

    /// Appends an element that the list does not have yet.
    static void addOnce(ByteView der, SequenceOf& list);
    /// The trace line that counts a message's certificates, as it is both written and read.
    static void printSignerCount(const LogLine& line, int count);

    /// What PAlgorithmUtil is to make a signature's identifier from.
    static ByteView signingKeyOid(ByteView keyOid, bool pss);

    /// A digest's identifier as a SignedData names it: MD5 and SHA-1 with NULL parameters, which PAlgorithmUtil gives
    /// SHA-1 none, and the others without (RFC 3370, 2.1 and RFC 5754, 2 have readers take either). Fails as
    /// PAlgorithmUtil::makeDigestAlgID, which keeps the reason.
    static int makeSignedDataDigestAlgID(PAlgorithmUtil& algorithms, ByteView oid, RAlgorithmIdentifier& digest);
    /// The same with NULL parameters for every hash, as a signedAndEnvelopedData names its digests and RSAES-OAEP its
    /// hash and mask function (RFC 4055, 2.1).
    static int makeNullDigestAlgID(PAlgorithmUtil& algorithms, int hash, RAlgorithmIdentifier& digest);

    struct SchemeSites {
        int digest;
        int signatureOid;  ///< 0 lets an unreadable identifier pass as one that is not RSASSA-PSS
        int pssParameters;
        int pssHash;
    };
    /// How a signer signed. The key decides the algorithm, so of the signature's identifier only RSASSA-PSS counts.
    int readSignatureScheme(RSignerInfo& signer, const SchemeSites& sites, SignatureScheme& scheme);

private:
    static NamedPssParameters readPssParameters(RRSASSA_PSS_params& parameters);
};

}  // namespace Halyard
