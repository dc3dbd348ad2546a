/*
 * Holds the steps shared by code that writes and reads CMS messages: taking off or adding the
 * ContentInfo, collecting certificates, and naming or reading digest and signature algorithms.
 * Failures are reported at site numbers that the calling method passes in, so each caller keeps
 * its own numbering. The static helpers report nothing themselves and leave the reason in the
 * object they were given.
 */
#include "NvProcess/cms/CmsBase.h"

#include <climits>

#include "ASN1/ASN1Null.h"
#include "ASN1Pkix/cms/RContentInfo.h"
#include "ASN1Pkix/cms/RSignerInfo.h"
#include "ASN1Pkix/keys/RRSASSA_PSS_params.h"
#include "ASN1Pkix/x509/RCertificate.h"
#include "ASN1Pkix/x509/RPCaPubs.h"
#include "NvProcess/cert/PAlgorithmUtil.h"
#include "Util/Format.h"
#include "Util/Log.h"

namespace Halyard {

int CmsBase::unwrapMessage(const MessageKind& kind, ByteView der, ByteView& bare, int firstSite) {
    ASN1Sequence outer;
    if (outer.fromASN1Object(der, Copy::No) != 0) return fail(firstSite, "asnSeq", outer);
    // An EncryptedData is the one message that has as few fields as a ContentInfo.
    const bool hasTwoFields = ByteView(kind.oid) == oid::kEncryptedData;
    // Tells wrapped from bare without decoding the message. A SignedData with five fields is bare,
    // since a ContentInfo has two. An EncryptedData can have two as well, so its first field
    // decides: an OID means a ContentInfo, the version's INTEGER a bare message.
    if (hasTwoFields ? !outer.componentIs(0, Tag::Oid) : outer.count() != RContentInfo::kComponents) {
        bare = der;
        return 0;
    }

    RContentInfo wrapper;
    if (wrapper.fromASN1Object(der, Copy::No) != 0) {
        return fail(firstSite + 1, hasTwoFields ? "contentInfo" : "asnSeq", wrapper);
    }
    const ByteView type = wrapper.getContentType();
    // Asked before the comparison, so that an unreadable type is not reported as a different one.
    if (wrapper.status() != 0) return fail(firstSite + 2, "contentInfo", wrapper);
    if (type != kind.oid) return fail(firstSite + 3, "bsContentType", formatText("It is not %s.", kind.name));
    // `bare` refers to octets of `der`, which has to outlive it.
    bare = wrapper.getContent();
    return 0;
}

bool CmsBase::encodeMessage(const MessageKind& kind, ASN1Value& message, bool wrapped, ByteString& der) {
    RContentInfo wrapper;
    wrapper.setContentType(kind.oid);
    wrapper.borrowContent(message);
    // Encoded into a local first, so that a failure leaves the caller's `der` alone.
    ByteString encoded = wrapped ? wrapper.takeASN1Object() : message.takeASN1Object();
    if (message.status() != 0) return false;
    der = std::move(encoded);
    return true;
}

std::string CmsBase::tooManySignersText(int count) {
    return formatText("The message has %d SignerInfos: at most %d are taken.", count, kMaxSigners);
}

int CmsBase::versionOf(const ASN1Integer& version) {
    return version.getVersion();
}

int CmsBase::addCertificate(ByteView der, SequenceOf& certificates, int site) {
    RCertificate cert;
    if (cert.fromASN1Object(der, Copy::No) != 0) return fail(site, "cert", cert);
    // The decoder ignores what follows the certificate, which must not get into the message.
    certificates.addEncoded(ASN1Object::firstElement(der));
    return 0;
}

// Stops at the first certificate that fails, and those before it stay in the list: if the third of
// five is malformed, two have been added. Callers should drop the list on failure.
int CmsBase::addCertificates(ByteView caPubs, SequenceOf& certificates, int listSite, int certSite) {
    RPCaPubs list;
    if (list.fromASN1Object(caPubs, Copy::No) != 0) return fail(listSite, "caPubs", list);
    for (const ByteView cert : list) {
        if (const int site = addCertificate(cert, certificates, certSite)) return site;
    }
    return 0;
}

void CmsBase::addOnce(ByteView der, SequenceOf& list) {
    for (const ByteView element : list) {
        // Whole encodings are compared, so the same content encoded in two ways is kept twice.
        if (element == der) return;
    }
    list.addEncoded(der);
}

void CmsBase::printSignerCount(const LogLine& line, int count) {
    line.print("   +- 서명자 수 : %d ", count);
}

// Only an rsaEncryption key is renamed: a key of another type keeps its OID even when `pss` is
// set. The result may be a view of `keyOid`, which has to outlive it.
ByteView CmsBase::signingKeyOid(ByteView keyOid, bool pss) {
    return pss && keyOid == oid::kRsaEncryption ? ByteView(oid::kRsassaPss) : keyOid;
}

int CmsBase::makeSignedDataDigestAlgID(PAlgorithmUtil& algorithms, ByteView oid, RAlgorithmIdentifier& digest) {
    if (const int result = algorithms.makeDigestAlgID(oid, digest)) return result;
    // Has to follow makeDigestAlgID, which writes the identifier without parameters for SHA-1.
    if (oid == oid::kSha1) digest.setParameters(ASN1Null::kDer);
    return 0;
}

int CmsBase::makeNullDigestAlgID(PAlgorithmUtil& algorithms, int hash, RAlgorithmIdentifier& digest) {
    if (const int result = algorithms.makeDigestAlgID(hash, digest)) return result;
    digest.setParameters(ASN1Null::kDer);
    return 0;
}

// Fills `scheme` in stages: the hash from the digest algorithm, then the padding, then the PSS
// parameters. On failure it may be partly filled, so it counts only when 0 is returned.
int CmsBase::readSignatureScheme(RSignerInfo& signer, const SchemeSites& sites, SignatureScheme& scheme) {
    PAlgorithmUtil algorithms;
    if (algorithms.parseHashAlgID(signer.m_digestAlgorithm, scheme.hash) != 0) {
        return fail(sites.digest, "algUtil", algorithms);
    }
    RAlgorithmIdentifier& signature = signer.m_signatureAlgorithm;
    scheme.pss = signature.getAlgorithm() == oid::kRsassaPss;
    if (signature.status() != 0 && sites.signatureOid != 0) return fail(sites.signatureOid, "pDigestEncAlg", signature);
    // Without PSS the hash is all that is needed, and the signature's parameters are not looked
    // at.
    if (!scheme.pss) return 0;

    RRSASSA_PSS_params parameters;
    if (parameters.fromASN1Object(signature.getParameters(), Copy::No) != 0) {
        return fail(sites.pssParameters, "rsa_pssParams", parameters);
    }
    scheme.pssParameters = readPssParameters(parameters);
    if (!parameters.has(RRSASSA_PSS_params::kHasHashAlgorithm)) return 0;
    int hash = 0;
    // A PSS hash that cannot be parsed and one that differs end at the same site, for instance
    // SHA-1 in the parameters beside a SHA-256 digest. The signature is checked with one hash, so
    // the two names have to agree.
    if (algorithms.parseHashAlgID(parameters.m_hashAlgorithm, hash) == 0 && hash == scheme.hash) return 0;
    return fail(sites.pssHash, "rsa_pssParams.hashAlg", "The rsa_pssParams.hashAlg and digestAlg are different.");
}

/// The signer chooses the salt's length and MGF1's hash and names them (RFC 4055, 3.1); what the check cannot
/// follow is kept as such, so that the signature is refused as unsupported rather than as wrong.
NamedPssParameters CmsBase::readPssParameters(RRSASSA_PSS_params& parameters) {
    // Fields that the parameters leave out keep the defaults of NamedPssParameters; only those
    // present are written below.
    NamedPssParameters read;
    if (parameters.has(RRSASSA_PSS_params::kHasMaskGenAlgorithm)) {
        RAlgorithmIdentifier& function = parameters.m_maskGenAlgorithm;
        RAlgorithmIdentifier maskHash;
        PAlgorithmUtil algorithms;
        // The order matters: the parameters are decoded as a hash identifier only once the
        // function is known to be MGF1.
        const bool isMgf1 =
            function.getAlgorithm() == oid::kMgf1 && maskHash.fromASN1Object(function.getParameters(), Copy::No) == 0;
        if (!isMgf1 || algorithms.parseHashAlgID(maskHash, read.maskHash) != 0) {
            // Overwrites whatever the parse may have left, so that an unknown mask function is not
            // taken for a default one.
            read.maskHash = NamedPssParameters::kUnknownMask;
        }
    }
    // Turns a number that is negative or too large for an int into a marker instead of a wrapped
    // value: 32 stays 32, -1 becomes kUnreadableSalt.
    const auto valueOf = [](const ASN1Integer& number) {
        return number.fitsInt() && !number.isNegative() ? i64{number.getIntValue()}
                                                        : NamedPssParameters::kUnreadableSalt;
    };
    if (parameters.has(RRSASSA_PSS_params::kHasSaltLength)) read.saltLength = valueOf(parameters.m_saltLength);
    // The trailer goes through the same conversion: 1, the value RFC 8017 gives to the BC trailer,
    // sets the flag, and 2 clears it.
    if (parameters.has(RRSASSA_PSS_params::kHasTrailerField))
        read.trailerIsBc = valueOf(parameters.m_trailerField) == 1;
    return read;
}

}  // namespace Halyard
