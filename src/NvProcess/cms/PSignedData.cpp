// The message as a whole. The trace gives only the length of the content, which may be about to be encrypted.

#include "NvProcess/cms/PSignedData.h"

#include "ASN1Pkix/cms/RSignerInfo.h"
#include "ASN1Pkix/x509/LoggedData.h"
#include "NvProcess/cert/PAlgorithmUtil.h"
#include "Util/Format.h"
#include "Util/Log.h"

namespace Halyard {
namespace {

constexpr char kContentLabel[] = "   +- 서명 할 원본 데이터";

}  // namespace

// The member is written only after the check, so a refused mode leaves the earlier method in
// force.
int PSignedData::setSignerIdentifierMethod(int mode) {
    enter();
    if (mode != kByIssuerAndSerial && mode != kByKeyIdentifier) {
        return fail(1, "mode", formatText("mode(%d) is unknown signer identifier method.", mode));
    }
    m_nSignerIdMethod = mode;
    return 0;
}

// The type is replaced together with the content, so a type that an earlier setSignedData took
// from its message does not stay beside the new octets.
void PSignedData::setTobeSignedData(ByteView content, Copy copy) {
    m_bsContentType = oid::kData;
    m_bsContent.assign(content, copy);
    processLog(LogLevel::Info).length(kContentLabel, content.size());
}

int PSignedData::setSignedData(ByteView message, ByteView detached) {
    enter();
    ByteView bare;
    if (const int result = unwrapMessage(kSignedDataKind, message, bare, 2)) return result;
    // A view that starts elsewhere than the message means that a ContentInfo was taken off, and
    // makeSignedData then puts one back on. The bit is only ever set here: a bare message leaves
    // the caller's choice as it was.
    if (bare.data() != message.data()) m_ucOption |= kWrapped;

    // m_bsContent may view octets inside m_pSignedData, so it lets go of them before the message
    // is replaced.
    m_bsContent.clear();
    m_pSignedData = {};
    // From here on makeSignedData goes through finishReopenedMessage and no longer calls
    // finishNewMessage, which would replace the version and the content of the message.
    m_reopened = true;
    if (m_pSignedData.fromASN1Object(bare) != 0) return fail(6, "m_pSignedData", m_pSignedData);
    if (const int result = takeContent(detached)) return result;
    processLog(LogLevel::Info).length(kContentLabel, m_bsContent.size());
    return 0;
}

// Content that the message carries wins over `detached`, which counts only for the encapsulated
// form without an eContent. With neither, the result is 11.
int PSignedData::takeContent(ByteView detached) {
    // The PKCS#7 form decodes as such only when it carries something other than an OCTET STRING.
    if (m_pSignedData.m_ucContentChoice == RSignedData::ContentChoice::ContentInfo) {
        RContentInfo& info = m_pSignedData.m_contentInfo;
        // The getter reports trouble through the status of `info`, not through its return value,
        // hence the check after the type is taken.
        m_bsContentType = info.getContentType();
        if (info.status() != 0) return fail(7, "pContentInfo", info);
        ASN1OctetString octets;
        if (octets.fromASN1Object(info.getContent(), Copy::No) != 0) return fail(8, "octStr", octets);
        m_bsContent.assign(octets.getValue());
        return 0;
    }

    REncapsulatedContentInfo& info = m_pSignedData.m_encapContentInfo;
    m_bsContentType = info.getContentType();
    if (info.status() != 0) return fail(10, "pContentInfo", info);
    if (info.has(REncapsulatedContentInfo::kHasEContent)) {
        // The octets stay in m_pSignedData, a member, so a view is enough.
        m_bsContent.assign(info.getContent(), Copy::No);
    } else if (!detached.empty()) {
        m_bsContent.assign(detached);
    } else {
        return fail(11, "pContentInfo", "The SignedData does not contain contents. so, Set to be signed content.");
    }
    return 0;
}

int PSignedData::addCert(ByteView cert) {
    enter();
    return addCertificate(cert, m_pSignedData.m_certificates, 2);
}

int PSignedData::addCaPubs(ByteView caPubs) {
    enter();
    return addCertificates(caPubs, m_pSignedData.m_certificates, 1, 4);
}

// Keeps one entry for each digest algorithm. Entries are compared by OID alone, so a second signer
// with the same hash adds nothing, whatever the parameters of the listed entry.
int PSignedData::addAlgToDigestAlgorithmIdentifiers(ByteView oid) {
    enter();
    for (const ByteView der : m_pSignedData.m_digestAlgorithms) {
        RAlgorithmIdentifier listed;
        if (listed.fromASN1Object(der, Copy::No) != 0) return fail(3, "algorithmId", listed);
        if (listed.getAlgorithm() == oid) return 0;
        // An entry whose OID could not be read ends the search here, instead of passing for a
        // different algorithm and letting a duplicate in.
        if (listed.status() != 0) return fail(4, "algorithmId", listed);
    }
    PAlgorithmUtil algorithms;
    RAlgorithmIdentifier identifier;
    if (makeSignedDataDigestAlgID(algorithms, oid, identifier) != 0) return fail(5, "algUtil", algorithms);
    m_pSignedData.m_digestAlgorithms.add(identifier);
    return 0;
}

int PSignedData::makeSignedData(ByteString& message) {
    enter();
    if (!m_reopened) finishNewMessage();
    if (const int result = m_reopened ? finishReopenedMessage() : 0) return result;
    // This has to follow finishNewMessage, which sets version 1 and would overwrite the 3.
    if (m_needsVersion3 && !hasOption(kPkcs7Form)) m_pSignedData.setVersion(3);

    // addCert and addCaPubs only fill the set. The bit that marks it as present is set here, when
    // its count is known, so an empty set does not gain the mark.
    if (m_pSignedData.m_certificates.count() > 0) m_pSignedData.m_ucBitMask |= RSignedData::kHasCertificates;
    if (!encodeMessage(kSignedDataKind, m_pSignedData, hasOption(kWrapped), message)) {
        return m_reopened ? fail(21, "m_pSignedData", m_pSignedData) : fail(13, "signedData", m_pSignedData);
    }

    processLog(LogLevel::Info).length("   +- 서명값을 포함한, 생성된 SignedData 결과 ", message.size());
    processLog(LogLevel::Info).print(" +- 서명 데이터 (SignedData) 생성 ... 성공 ");
    return 0;
}

void PSignedData::finishNewMessage() {
    m_pSignedData.setVersion(1);
    REncapsulatedContentInfo info;
    info.setContentType(m_bsContentType);
    // Empty content is left out only in the PKCS#7 form: with m_ucOption 0x01 it is dropped, with
    // 0x00 it still goes to setContent as a content of length 0. With 0x02 any content is left
    // out.
    const bool leftOut = hasOption(kDetached) || (hasOption(kPkcs7Form) && m_bsContent.empty());
    // `info` moves into m_pSignedData while it still views m_bsContent, which therefore must not
    // change until the message is encoded.
    if (!leftOut) info.setContent(m_bsContent.view(), Copy::No);
    m_pSignedData.setEncapContentInfo(std::move(info));

    if (const LogLine line = processLog(LogLevel::Info, "makeSignedData")) {
        // A copy, because clearTag alters the set and the message still needs its own for the
        // encoding.
        RCertificateSet certificates = m_pSignedData.m_certificates;
        certificates.clearTag();
        printSignerCount(line, certificates.count());
        logData(line, "   +- 서명자 인증서 세트 (공개키) ", certificates.toASN1Object());
    }
}

int PSignedData::finishReopenedMessage() {
    RSignerInfos& signers = m_pSignedData.m_signerInfos;
    // The collected unsigned attributes name no signer, so there must be exactly one that they can
    // belong to. The count is checked even when there are no attributes to add.
    if (signers.count() != 1) return fail(14, "pSignerInfos", "the signer count is not 1.");
    if (m_pUnsignedAttrs.count() == 0) return 0;

    RSignerInfo signer;
    if (signer.fromASN1Object(signers[0]) != 0) return fail(15, "signerInfo", signer);
    for (const ByteView attribute : m_pUnsignedAttrs) signer.m_unsignedAttrs.addEncoded(attribute);
    signer.m_ucBitMask |= RSignerInfo::kHasUnsignedAttrs;
    // Emptied once they are in the signer, or a second makeSignedData would append them again.
    m_pUnsignedAttrs.clear();
    // The set holds just this one signer, so clearing and adding amounts to replacing it.
    signers.clear();
    return signers.add(signer) != 0 ? fail(19, "newSignerInfos", signers) : 0;
}

}  // namespace Halyard
