/*
 * Feeds the record types sound encodings and then damaged ones, and expects the damaged ones to be
 * refused. The first test is driven by a table: shapes() supplies the components of a record,
 * sequence() joins them into a SEQUENCE, and decodeAs reads it into a new record. The mutations
 * append a component, repeat one or swap two neighbours, and work on whole components, so that
 * lengths stay right and only the record's own grammar can object. Two further tests look at the
 * content of SignedData and at lists that hold an extension twice.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ASN1Pkix/cmp/RCertRepMessage.h"
#include "ASN1Pkix/cmp/RCertRequest.h"
#include "ASN1Pkix/cmp/RCertResponse.h"
#include "ASN1Pkix/cmp/RCertTemplate.h"
#include "ASN1Pkix/cmp/RCertifiedKeyPair.h"
#include "ASN1Pkix/cmp/REncryptedValue.h"
#include "ASN1Pkix/cmp/RErrorMsgContent.h"
#include "ASN1Pkix/cmp/RInfoTypeAndValue.h"
#include "ASN1Pkix/cmp/RKeyRecRepContent.h"
#include "ASN1Pkix/cmp/ROptionalValidity.h"
#include "ASN1Pkix/cmp/RPBMParameter.h"
#include "ASN1Pkix/cmp/RPKIHeader.h"
#include "ASN1Pkix/cmp/RPKIMessage.h"
#include "ASN1Pkix/cmp/RPKIStatusInfo.h"
#include "ASN1Pkix/cmp/RPKMACValue.h"
#include "ASN1Pkix/cmp/RPOPOSigningKey.h"
#include "ASN1Pkix/cmp/RPOPOSigningKeyInput.h"
#include "ASN1Pkix/cmp/RRevRepContent.h"
#include "ASN1Pkix/cms/RContentInfo.h"
#include "ASN1Pkix/cms/RESSCertID.h"
#include "ASN1Pkix/cms/REncapsulatedContentInfo.h"
#include "ASN1Pkix/cms/REncryptedContentInfo.h"
#include "ASN1Pkix/cms/REncryptedData.h"
#include "ASN1Pkix/cms/REnvelopedData.h"
#include "ASN1Pkix/cms/RExtendedCertificate.h"
#include "ASN1Pkix/cms/RExtendedCertificateInfo.h"
#include "ASN1Pkix/cms/RIssuerSerial.h"
#include "ASN1Pkix/cms/RKEKIdentifier.h"
#include "ASN1Pkix/cms/RKEKRecipientInfo.h"
#include "ASN1Pkix/cms/RKeyTransRecipientInfo.h"
#include "ASN1Pkix/cms/ROriginatorInfo.h"
#include "ASN1Pkix/cms/ROtherKeyAttribute.h"
#include "ASN1Pkix/cms/RSignedAndEnvelopedData.h"
#include "ASN1Pkix/cms/RSignedData.h"
#include "ASN1Pkix/cms/RSignerInfo.h"
#include "ASN1Pkix/cms/RSigningCertificate.h"
#include "ASN1Pkix/ctl/RCertificateTrustList.h"
#include "ASN1Pkix/ctl/RSignatureToken.h"
#include "ASN1Pkix/ctl/RSignatureValue.h"
#include "ASN1Pkix/ctl/RTrustedCertificate.h"
#include "ASN1Pkix/keys/RDSAPrivateKey.h"
#include "ASN1Pkix/keys/RDSAPublicKey.h"
#include "ASN1Pkix/keys/RKCDSAParameters.h"
#include "ASN1Pkix/keys/RKCDSAValidationParms.h"
#include "ASN1Pkix/keys/RPrivateKeyInfo.h"
#include "ASN1Pkix/keys/RRC2_CBC_Parameter.h"
#include "ASN1Pkix/keys/RRSAES_OAEP_params.h"
#include "ASN1Pkix/keys/RRSAPrivateKey.h"
#include "ASN1Pkix/keys/RRSAPublicKey.h"
#include "ASN1Pkix/keys/RRSASSA_PSS_params.h"
#include "ASN1Pkix/name/RAttributeTypeAndValue.h"
#include "ASN1Pkix/name/RIssuerAndSerialNumber.h"
#include "ASN1Pkix/ocsp/RBasicOCSPResponse.h"
#include "ASN1Pkix/ocsp/ROCSPCertID.h"
#include "ASN1Pkix/ocsp/ROCSPResponse.h"
#include "ASN1Pkix/ocsp/RResponseBytes.h"
#include "ASN1Pkix/ocsp/RResponseData.h"
#include "ASN1Pkix/ocsp/RRevokedInfo.h"
#include "ASN1Pkix/ocsp/RSignature.h"
#include "ASN1Pkix/ocsp/RSingleResponse.h"
#include "ASN1Pkix/ocsp/RTBSRequest.h"
#include "ASN1Pkix/pkcs/RCRLBag.h"
#include "ASN1Pkix/pkcs/RCertBag.h"
#include "ASN1Pkix/pkcs/RDigestInfo.h"
#include "ASN1Pkix/pkcs/REncryptedPrivateKeyInfo.h"
#include "ASN1Pkix/pkcs/RMacData.h"
#include "ASN1Pkix/pkcs/RPBEParameter.h"
#include "ASN1Pkix/pkcs/RPBES2_params.h"
#include "ASN1Pkix/pkcs/RPBKDF2_params.h"
#include "ASN1Pkix/pkcs/RPFX.h"
#include "ASN1Pkix/pkcs/RSafeBag.h"
#include "ASN1Pkix/tsp/RAccuracy.h"
#include "ASN1Pkix/tsp/RMessageImprint.h"
#include "ASN1Pkix/tsp/RTSTInfo.h"
#include "ASN1Pkix/tsp/RTimeStampResp.h"
#include "ASN1Pkix/vid/RIdentifyData.h"
#include "ASN1Pkix/vid/RVID.h"
#include "ASN1Pkix/x509/RAlgorithmIdentifier.h"
#include "ASN1Pkix/x509/RAnotherName.h"
#include "ASN1Pkix/x509/RAttribute.h"
#include "ASN1Pkix/x509/RCertificate.h"
#include "ASN1Pkix/x509/RCertificateList.h"
#include "ASN1Pkix/x509/RCertificates.h"
#include "ASN1Pkix/x509/RExtension.h"
#include "ASN1Pkix/x509/RExtensions.h"
#include "ASN1Pkix/x509/RRevokedCertificate.h"
#include "ASN1Pkix/x509/RSubjectPublicKeyInfo.h"
#include "ASN1Pkix/x509/RTBSCertList.h"
#include "ASN1Pkix/x509/RTBSCertificate.h"
#include "ASN1Pkix/x509/RValidity.h"
#include "ASN1Pkix/x509/extensions/RAccessDescription.h"
#include "ASN1Pkix/x509/extensions/RAuthorityKeyIdentifier.h"
#include "ASN1Pkix/x509/extensions/RBasicConstraints.h"
#include "ASN1Pkix/x509/extensions/RDistributionPoint.h"
#include "ASN1Pkix/x509/extensions/RGeneralSubtree.h"
#include "ASN1Pkix/x509/extensions/RIssuingDistributionPoint.h"
#include "ASN1Pkix/x509/extensions/RNameConstraints.h"
#include "ASN1Pkix/x509/extensions/RNoticeReference.h"
#include "ASN1Pkix/x509/extensions/RPolicyConstraints.h"
#include "ASN1Pkix/x509/extensions/RPolicyInformation.h"
#include "ASN1Pkix/x509/extensions/RPolicyQualifierInfo.h"
#include "ASN1Pkix/x509/extensions/RUserNotice.h"
#include "support/Bytes.h"
#include "support/Der.h"
#include "support/TestPki.h"

namespace Halyard::test {
namespace {

// Gives the record types one common signature, so that a table can hold their decoders as plain
// function pointers. The record is new at each call, so nothing from an earlier decoding can hide
// a failure, and it is gone on return: only the status comes back, with 0 for success.
template <class Record>
int decodeAs(ByteView der) {
    Record record;
    return record.fromASN1Object(der);
}

/// A record in a sound form, split into its components, and the mutations that apply to it: each must be refused.
struct Shape {
    // Goes into the trace of a failed check, as the checks themselves are the same lines for all
    // rows.
    const char* name;
    int (*decode)(ByteView);
    // One element is one complete encoding with its tag and length, in the grammar's order. The
    // outer SEQUENCE header is left out, since sequence() has to compute it again after a
    // mutation.
    std::vector<ByteString> components;
    int repeated = -1;  ///< an optional component that is given twice
    // Like the index above it counts from 0, and -1 skips the mutation. It needs a component after
    // it. The pair must also be one whose order the tags reveal: in RSAPublicKey both components
    // are the same INTEGER, and a swap would give the same octets, so that row names none.
    int swapped = -1;   ///< a component that trades places with the next
    /// The module has an extension marker at the end: a component appended there is passed over (X.690).
    bool extensible = false;
};

// Takes a vector because the mutations change the number of components at run time. The length is
// computed from what is there: 06032A0304 and 0500 are 5 + 2 octets and give 30 07 06032A0304
// 0500. A refusal is therefore not due to a wrong outer length.
ByteString sequence(const std::vector<ByteString>& components) {
    ByteString content;
    for (const ByteString& component : components) content += component;
    return tlv(0x30, {content});
}

// For a fixed list of parts written in place. The parts are only views, but temporaries in the
// braces live until the full expression ends, and by then tlv has built its result.
ByteString seq(std::initializer_list<ByteView> parts) {
    return tlv(0x30, parts);
}

// The columns are the name, the decoder, the components, the index to repeat, the index to swap
// and whether the type is extensible. The Extension row, for instance, has an OID, a BOOLEAN and
// an OCTET STRING with 1 and 1: the BOOLEAN is given twice in one mutation and trades places with
// the OCTET STRING in the other. The values are as small as the decoders accept, and a component
// that is optional has to be present to be repeated.
std::vector<Shape> shapes() {
    const ByteString oid = hex("06032A0304");
    const ByteString data = hex("06092A864886F70D010701");
    // An AlgorithmIdentifier with NULL parameters: 30 07, then the OID and 0500.
    const ByteString alg = seq({oid, hex("0500")});
    const ByteString integer = hex("020101");
    const ByteString octets = hex("0401AA");
    // A BIT STRING without any bits: its one content octet is the count of unused bits, 0.
    const ByteString bits = hex("030100");
    // The length is given by hand because the view is made from a bare pointer. 13 octets here and
    // 15 below leave out the terminating zero, which would otherwise become part of the time.
    const ByteString utc = tlv(0x17, {ByteView(reinterpret_cast<const u8*>("200101000000Z"), 13)});
    const ByteString generalized = tlv(0x18, {ByteView(reinterpret_cast<const u8*>("20200101000000Z"), 15)});
    // A Name without any attributes, the shortest that is well formed.
    const ByteString name = hex("3000");
    // A GeneralName of the kind directoryName. Its tag [4] wraps the Name and does not replace the
    // 30, since Name is a CHOICE and can't be tagged implicitly.
    const ByteString directoryName = hex("A4023000");
    const ByteString uri = hex("86026161");
    // Two A0 headers are needed: the outer is the field distributionPoint [0], the inner the
    // alternative fullName [0] within it. With the four octets of uri the result is A006 A004
    // 86026161.
    const ByteString fullName = tlv(0xA0, {tlv(0xA0, {uri})});
    // Only the required status is here; the PKIStatusInfo row below has its own components with
    // the optional ones.
    const ByteString statusInfo = seq({hex("020100")});
    const ByteString contentInfo = seq({data, tlv(0xA0, {octets})});
    // Serves twice: split into its components it is the CertID row, and whole it is the first
    // component of SingleResponse. Both hashes are the single octet AA, so the rows depend on the
    // decoder not comparing their length with the algorithm.
    const ByteString certId = seq({alg, octets, octets, integer});
    // The version is left out, A2 is the responder named by its key, and the list of responses is
    // empty. It is nested in the BasicOCSPResponse row; the ResponseData row has a fuller form
    // with version and extensions.
    const ByteString responseData = seq({hex("A2030401AA"), generalized, hex("3000")});
    // A whole certificate from the test PKI. The indexes of the TBSCertificate row depend on its
    // layout: with an explicit version at 0, the public key is 6 and the extensions are 7. If its
    // optional components change, as by a unique identifier between those two, the indexes in the
    // row have to be looked at again.
    const ByteString cert = TestPki::alice().certificate;
    // The same holds for the CRL: derAt takes its first child, the TBSCertList, and that needs an
    // optional component at index 5, which is repeated and also trades places with the one at 4.
    const ByteString crl = TestPki::caCrl();
    // Rows without a swap index are mostly those where the order can't be told from the tags. The
    // two times of a Validity may each be UTCTime or GeneralizedTime, so exchanging them is still
    // good grammar, and a DSAPrivateKey here is five equal INTEGERs. When adding a row, fill in
    // all components up to the last optional one, or the appended NULL may be taken by a field.
    return {
        // X.509 (RFC 5280)
        {"Certificate", decodeAs<RCertificate>, derChildren(cert), -1, 1},
        {"TBSCertificate", decodeAs<RTBSCertificate>, derChildren(derAt(cert, {0})), 7, 6},
        {"Validity", decodeAs<RValidity>, {utc, generalized}},
        {"SubjectPublicKeyInfo", decodeAs<RSubjectPublicKeyInfo>, {alg, bits}, -1, 0},
        {"AlgorithmIdentifier", decodeAs<RAlgorithmIdentifier>, {oid, hex("0500")}, 1, 0},
        {"Extension", decodeAs<RExtension>, {oid, hex("0101FF"), hex("0400")}, 1, 1},
        {"CertificateList", decodeAs<RCertificateList>, derChildren(crl), -1, 1},
        {"TBSCertList", decodeAs<RTBSCertList>, derChildren(derAt(crl, {0})), 5, 4},
        {"RevokedCertificate", decodeAs<RRevokedCertificate>, {integer, utc, hex("3000")}, 2, 1},
        {"BasicConstraints", decodeAs<RBasicConstraints>, {hex("0101FF"), hex("020100")}, 0, 0},
        {"NameConstraints",
         decodeAs<RNameConstraints>,
         {tlv(0xA0, {seq({hex("8202612E")})}), tlv(0xA1, {seq({hex("8202622E")})})},
         1,
         0},
        {"GeneralSubtree", decodeAs<RGeneralSubtree>, {hex("8202612E"), hex("800101"), hex("810102")}, 1, 1},
        {"DistributionPoint", decodeAs<RDistributionPoint>, {fullName, hex("81020560"), tlv(0xA2, {uri})}, 0, 1},
        {"IssuingDistributionPoint",
         decodeAs<RIssuingDistributionPoint>,
         {fullName, hex("8101FF"), hex("8401FF")},
         1,
         1},
        {"AuthorityKeyIdentifier",
         decodeAs<RAuthorityKeyIdentifier>,
         {hex("8002AABB"), tlv(0xA1, {uri}), hex("820101")},
         0,
         1},
        {"PolicyConstraints", decodeAs<RPolicyConstraints>, {hex("800100"), hex("810100")}, 0, 0},
        {"PolicyInformation", decodeAs<RPolicyInformation>, {oid, seq({seq({oid, hex("1600")})})}, 1, 0},
        {"PolicyQualifierInfo", decodeAs<RPolicyQualifierInfo>, {oid, hex("1600")}, -1, 0},
        {"UserNotice", decodeAs<RUserNotice>, {seq({hex("160161"), seq({integer})}), hex("0C0162")}, 0, 0},
        {"NoticeReference", decodeAs<RNoticeReference>, {hex("160161"), seq({integer})}, -1, 0},
        {"AccessDescription", decodeAs<RAccessDescription>, {oid, uri}, -1, 0},
        {"Attribute", decodeAs<RAttribute>, {oid, hex("3100")}, -1, 0},
        {"AnotherName", decodeAs<RAnotherName>, {oid, tlv(0xA0, {integer})}, -1, 0},
        {"IssuerAndSerialNumber", decodeAs<RIssuerAndSerialNumber>, {name, integer}, -1, 0},
        {"AttributeTypeAndValue", decodeAs<RAttributeTypeAndValue>, {oid, hex("0C0161")}, -1, 0},
        // OCSP (RFC 6960)
        {"CertID", decodeAs<ROCSPCertID>, derChildren(certId), -1, 0},
        {"SingleResponse",
         decodeAs<RSingleResponse>,
         {certId, hex("8000"), generalized, tlv(0xA0, {generalized}), tlv(0xA1, {hex("3000")})},
         3,
         3},
        {"ResponseData",
         decodeAs<RResponseData>,
         {tlv(0xA0, {hex("020100")}), hex("A2030401AA"), generalized, hex("3000"), tlv(0xA1, {hex("3000")})},
         4,
         0},
        {"BasicOCSPResponse", decodeAs<RBasicOCSPResponse>, {responseData, alg, bits, tlv(0xA0, {hex("3000")})}, 3, 2},
        {"OCSPResponse", decodeAs<ROCSPResponse>, {hex("0A0100"), tlv(0xA0, {seq({oid, hex("0400")})})}, 1, 0},
        {"ResponseBytes", decodeAs<RResponseBytes>, {oid, hex("0400")}, -1, 0},
        {"RevokedInfo", decodeAs<RRevokedInfo>, {generalized, tlv(0xA0, {hex("0A0101")})}, 1, 0},
        {"TBSRequest",
         decodeAs<RTBSRequest>,
         {tlv(0xA0, {hex("020100")}), tlv(0xA1, {directoryName}), hex("3000"), tlv(0xA2, {hex("3000")})},
         0,
         0},
        {"Signature", decodeAs<RSignature>, {alg, bits, tlv(0xA0, {hex("3000")})}, 2, 1},
        // CMS (RFC 5652) and PKCS #7
        {"ContentInfo", decodeAs<RContentInfo>, {data, tlv(0xA0, {octets})}, 1, 0},
        {"EncapsulatedContentInfo", decodeAs<REncapsulatedContentInfo>, {data, tlv(0xA0, {octets})}, 1, 0},
        {"SignedData",
         decodeAs<RSignedData>,
         {integer, hex("3100"), seq({data}), hex("A000"), hex("A100"), hex("3100")},
         3,
         3},
        {"SignerInfo",
         decodeAs<RSignerInfo>,
         {integer, seq({name, integer}), alg, hex("A000"), alg, octets, hex("A100")},
         3,
         3},
        {"EnvelopedData",
         decodeAs<REnvelopedData>,
         {integer, hex("A000"), hex("3100"), seq({data, alg}), hex("A100")},
         1,
         1},
        {"OriginatorInfo", decodeAs<ROriginatorInfo>, {hex("A000"), hex("A100")}, 0, 0},
        {"EncryptedContentInfo", decodeAs<REncryptedContentInfo>, {data, alg, hex("8001AA")}, 2, 1},
        {"EncryptedData", decodeAs<REncryptedData>, {integer, seq({data, alg}), hex("A100")}, 2, 0},
        {"KEKIdentifier", decodeAs<RKEKIdentifier>, {octets, generalized, seq({oid})}, 1, 1},
        {"OtherKeyAttribute", decodeAs<ROtherKeyAttribute>, {oid, hex("0500")}, 1, 0},
        {"KeyTransRecipientInfo",
         decodeAs<RKeyTransRecipientInfo>,
         {integer, seq({name, integer}), alg, octets},
         -1,
         2},
        {"KEKRecipientInfo", decodeAs<RKEKRecipientInfo>, {hex("020104"), seq({octets}), alg, octets}, -1, 2},
        {"SignedAndEnvelopedData",
         decodeAs<RSignedAndEnvelopedData>,
         {integer, hex("3100"), hex("3100"), seq({data, alg}), hex("A000"), hex("A100"), hex("3100")},
         4,
         4},
        {"SigningCertificate", decodeAs<RSigningCertificate>, {seq({seq({octets})}), hex("3000")}, 1},
        {"ESSCertID", decodeAs<RESSCertID>, {octets, seq({seq({directoryName}), integer})}, 1, 0},
        {"IssuerSerial", decodeAs<RIssuerSerial>, {seq({directoryName}), integer, bits}, 2, 1},
        // PKCS #5, #8, #12 and keys
        {"PFX",
         decodeAs<RPFX>,
         {hex("020103"), contentInfo, seq({seq({alg, hex("0402AABB")}), octets, integer})},
         2,
         1},
        {"MacData", decodeAs<RMacData>, {seq({alg, hex("0402AABB")}), octets, integer}, 2, 1},
        {"DigestInfo", decodeAs<RDigestInfo>, {alg, octets}, -1, 0},
        {"SafeBag", decodeAs<RSafeBag>, {oid, tlv(0xA0, {octets}), hex("3100")}, 2, 1},
        {"CertBag", decodeAs<RCertBag>, {oid, tlv(0xA0, {octets})}, -1, 0},
        {"CRLBag", decodeAs<RCRLBag>, {oid, tlv(0xA0, {octets})}, -1, 0},
        {"PBEParameter", decodeAs<RPBEParameter>, {octets, integer}, -1, 0},
        {"PBES2-params", decodeAs<RPBES2_params>, {alg, seq({oid, octets})}},
        {"PBKDF2-params", decodeAs<RPBKDF2_params>, {octets, integer, hex("020110"), alg}, 3, 2},
        {"EncryptedPrivateKeyInfo", decodeAs<REncryptedPrivateKeyInfo>, {alg, octets}, -1, 0},
        {"PrivateKeyInfo", decodeAs<RPrivateKeyInfo>, {hex("020100"), alg, octets, hex("A000")}, -1, 1, true},
        {"RSAPublicKey", decodeAs<RRSAPublicKey>, {integer, integer}},
        {"RSAPrivateKey",
         decodeAs<RRSAPrivateKey>,
         {hex("020100"), integer, integer, integer, integer, integer, integer, integer, integer, hex("3000")},
         9,
         8},
        {"DSAPrivateKey", decodeAs<RDSAPrivateKey>, {integer, integer, integer, integer, integer}, 4},
        {"KCDSAParameters",
         decodeAs<RKCDSAParameters>,
         {integer, integer, integer, integer, seq({octets, integer})},
         4,
         3},
        {"KCDSAValidationParms", decodeAs<RKCDSAValidationParms>, {octets, integer}, -1, 0},
        {"RSASSA-PSS-params",
         decodeAs<RRSASSA_PSS_params>,
         {tlv(0xA0, {alg}), tlv(0xA2, {hex("020114")}), tlv(0xA3, {integer})},
         1,
         1},
        {"RSAES-OAEP-params", decodeAs<RRSAES_OAEP_params>, {tlv(0xA0, {alg}), tlv(0xA2, {alg})}, 0, 0},
        {"RC2-CBC-Parameter", decodeAs<RRC2_CBC_Parameter>, {hex("02013A"), hex("04080102030405060708")}, -1, 0},
        // Time-stamps (RFC 3161)
        {"TSTInfo",
         decodeAs<RTSTInfo>,
         {integer, oid, seq({alg, octets}), integer, generalized, seq({integer}), hex("0101FF"), hex("020105"),
          tlv(0xA0, {directoryName}), hex("A100")},
         6,
         7},
        {"Accuracy", decodeAs<RAccuracy>, {integer, hex("800101"), hex("810101")}, 1, 1},
        {"TimeStampResp", decodeAs<RTimeStampResp>, {statusInfo, contentInfo}, 1, 0},
        {"MessageImprint", decodeAs<RMessageImprint>, {alg, octets}, -1, 0},
        // CMP (RFC 4210, RFC 4211)
        {"PKIHeader",
         decodeAs<RPKIHeader>,
         {hex("020102"), directoryName, directoryName, tlv(0xA0, {generalized}), tlv(0xA1, {alg}), hex("A2030401AA"),
          hex("A4030401AA"), hex("A5030401AA")},
         3,
         4},
        {"PKIStatusInfo", decodeAs<RPKIStatusInfo>, {hex("020100"), seq({hex("0C0161")}), bits}, 1, 1},
        {"ErrorMsgContent", decodeAs<RErrorMsgContent>, {statusInfo, integer, seq({hex("0C0161")})}, 1, 1},
        {"CertTemplate", decodeAs<RCertTemplate>, {tlv(0xA0, {hex("020102")}), hex("810101"), tlv(0xA5, {name})}, 1, 1},
        {"OptionalValidity", decodeAs<ROptionalValidity>, {tlv(0xA0, {generalized}), tlv(0xA1, {generalized})}, 0, 0},
        {"CertResponse", decodeAs<RCertResponse>, {integer, statusInfo, hex("0401AA")}, 2, 1},
        {"CertRequest", decodeAs<RCertRequest>, {integer, hex("3000"), hex("3000")}, 2},
        {"InfoTypeAndValue", decodeAs<RInfoTypeAndValue>, {oid, hex("0500")}, 1, 0},
        {"PBMParameter", decodeAs<RPBMParameter>, {octets, alg, integer, alg}, -1, 1},
        {"PKMACValue", decodeAs<RPKMACValue>, {alg, bits}, -1, 0},
        // Trust lists and identity data
        {"TrustedCertificate", decodeAs<RTrustedCertificate>, {octets, hex("3000")}, 1, 0},
        {"SignatureToken", decodeAs<RSignatureToken>, {hex("130161"), alg, octets}, -1, 0},
        {"IdentifyData", decodeAs<RIdentifyData>, {hex("0C0161"), hex("3000")}, -1, 0, true},
    };
}

// The vector comes in by value, so the shape's own list stays as it is for the next mutation. The
// copy lands directly behind its original: {oid, NULL} with index 1 becomes {oid, NULL, NULL}.
std::vector<ByteString> repeated(std::vector<ByteString> components, int index) {
    // The inserted value is a reference into the same vector; insert has to cope with that even
    // when it reallocates.
    components.insert(components.begin() + index + 1, components[index]);
    return components;
}

// Needs index + 1 to be a valid position, which is not checked here. {a, b, c} with index 1
// becomes {a, c, b}; the content keeps its length, so only the order differs from the sound form.
std::vector<ByteString> swapped(std::vector<ByteString> components, int index) {
    std::swap(components[index], components[index + 1]);
    return components;
}

// Every record is read to its end and in its grammar's order: a component after the last field, an optional field
// given twice, or two fields out of their order, is refused rather than passed over or taken for an absent field.
TEST(RecordEnd, EveryRecordRefusesWhatNoFieldTakes) {
    for (const Shape& shape : shapes()) {
        SCOPED_TRACE(shape.name);
        // The refusals below mean nothing unless the untouched form decodes. ASSERT leaves the
        // whole test, so rows after a broken one are not run until it is repaired; the message
        // holds the encoding in hex.
        ASSERT_EQ(shape.decode(sequence(shape.components)), 0) << toHex(sequence(shape.components)).c_str();
        std::vector<ByteString> appended = shape.components;
        // A NULL can be the value of an open-typed field, so the row must already have that field:
        // an AlgorithmIdentifier of {oid} alone would take it as its parameters, while {oid, NULL}
        // has no place for a second.
        appended.push_back(hex("0500"));
        // The comparison works both ways: an extensible record has to accept the addition, and any
        // other has to refuse it.
        EXPECT_EQ(shape.decode(sequence(appended)) == 0, shape.extensible) << "appended";
        // 0 is a real index, as for BasicConstraints, so the test is for a negative one.
        if (shape.repeated >= 0) {
            EXPECT_NE(shape.decode(sequence(repeated(shape.components, shape.repeated))), 0) << "repeated";
        }
        if (shape.swapped >= 0) {
            // Any nonzero status will do, as the step at which a record notices the disorder
            // differs from type to type.
            EXPECT_NE(shape.decode(sequence(swapped(shape.components, shape.swapped))), 0) << "swapped";
        }
    }
}

// The content of a SignedData is read as an EncapsulatedContentInfo, else as PKCS #7's ContentInfo: neither takes
// what follows eContent.
TEST(RecordEnd, ASignedDataContentIsReadToItsEnd) {
    const ByteString data = hex("06092A864886F70D010701");
    const ByteString content = tlv(0xA0, {hex("0401AA")});
    // Builds a SignedData around the given encapsulated content: version 1, no digest algorithms
    // and no signers. The first view holds two complete components, 020101 and 3100, which works
    // because tlv simply joins its parts.
    const auto signedData = [&](std::initializer_list<ByteView> encapsulated) {
        return seq({hex("020101 3100"), tlv(0x30, encapsulated), hex("3100")});
    };
    // The sound form, without which the three refusals would prove nothing about what follows the
    // content.
    EXPECT_EQ(decodeAs<RSignedData>(signedData({data, content})), 0);
    EXPECT_NE(decodeAs<RSignedData>(signedData({data, content, content})), 0);
    EXPECT_NE(decodeAs<RSignedData>(signedData({data, content, hex("0500")})), 0);
    // The content is optional, so a reader that stopped at the NULL could report it as absent and
    // lose it without an error.
    EXPECT_NE(decodeAs<RSignedData>(signedData({data, hex("0500"), content})), 0);
}

// RFC 5280, 4.2: a list of extensions holds each extension once, known or not. Every record that takes the type from
// it refuses a list with one twice, as the certificate and the CRL do, and no list with one twice is written.
TEST(Records, RefuseAnExtensionTwiceWhereverTheyHoldExtensions) {
    // The extensions differ in what a duplicate check could look at. This and the next one share
    // the subject key identifier's OID but not the value, so comparing whole extensions would not
    // find the pair.
    const ByteString keyId = tlv(0x30, {derOid("2.5.29.14"), tlv(0x04, {hex("0400")})});
    const ByteString otherKeyId = tlv(0x30, {derOid("2.5.29.14"), tlv(0x04, {hex("0401ff")})});
    const ByteString nonce = tlv(0x30, {derOid("1.3.6.1.5.5.7.48.1.2"), tlv(0x04, {hex("0400")})});
    // An OID without a registered meaning, for the rule covers extensions that the decoder doesn't
    // recognise too.
    const ByteString unknown = tlv(0x30, {derOid("1.2.3.4"), tlv(0x04, {hex("0500")})});
    // The OID is SHA-1's, and 20 octets is the length of its digest; the content of the digest
    // plays no part.
    const ByteString imprint =
        tlv(0x30, {tlv(0x30, {derOid("1.3.14.3.2.26"), hex("0500")}), tlv(0x04, {ByteString::zeros(20)})});
    const ByteString certId =
        tlv(0x30, {tlv(0x30, {derOid("1.3.14.3.2.26"), hex("0500")}), tlv(0x04, {ByteString::zeros(20)}),
                   tlv(0x04, {ByteString::zeros(20)}), derInteger(1)});
    const ByteString time = tlv(0x18, {"20270101000000Z"});
    const struct {
        const char* record;
        // A std::function, since most of the lambdas below capture the parts built above and so
        // don't convert to a plain pointer. They capture by reference, which is sound as long as
        // the table lives in the same scope as those parts.
        std::function<int(const ByteString&)> decode;  ///< of a record whose extensions are the list given
    } records[] = {
        {"Extensions", [](const ByteString& list) { return decodeAs<RExtensions>(list); }},
        {"SingleResponse",
         [&](const ByteString& list) {
             // The optional nextUpdate is left out, so the extensions under [1] come straight
             // after the time.
             return decodeAs<RSingleResponse>(tlv(0x30, {certId, hex("8000"), time, tlv(0xA1, {list})}));
         }},
        {"ResponseData",
         [&](const ByteString& list) {
             // One response without extensions of its own, so that a refusal can only come from
             // the list under test, which sits in the outer ResponseData.
             const ByteString single = tlv(0x30, {certId, hex("8000"), time});
             return decodeAs<RResponseData>(tlv(0x30, {tlv(0xA2, {tlv(0x04, {ByteString::zeros(20)})}), time,
                                                       tlv(0x30, {single}), tlv(0xA1, {list})}));
         }},
        {"TSTInfo",
         [&](const ByteString& list) {
             // TSTInfo tags its extensions IMPLICIT: A1 takes the place of the list's 30, so
             // derContents strips that header first. In the two OCSP records the tag is EXPLICIT
             // and the list goes in whole.
             return decodeAs<RTSTInfo>(tlv(0x30, {derInteger(1), derOid("1.2.3.4"), imprint, derInteger(7), time,
                                                  tlv(0xA1, {derContents(list)})}));
         }},
    };
    // The flag tells whether the list is sound. In the second and fourth lists another extension
    // stands between the equal ones, so a check of neighbours alone would miss them. In the last
    // the OID's length is 81 03 and not 03: the octets of the two OIDs differ while their contents
    // agree, so it is the contents that have to be compared.
    const std::pair<ByteString, bool> lists[] = {
        {tlv(0x30, {keyId, nonce, unknown}), true},
        {tlv(0x30, {keyId, nonce, keyId}), false},
        {tlv(0x30, {keyId, otherKeyId}), false},
        {tlv(0x30, {unknown, nonce, unknown}), false},
        // The same extnID with its length in the long form, which BER allows.
        {tlv(0x30, {keyId, tlv(0x30, {hex("06 81 03 551d0e"), tlv(0x04, {hex("0400")})})}), false},
    };
    // Runs all lists through all records, four by five, so a record that decodes its extensions by
    // some other way than the common type shows up by name.
    for (const auto& [record, decode] : records) {
        for (const auto& [list, isSound] : lists) {
            EXPECT_EQ(decode(list) == 0, isSound) << record << " " << toHex(list).c_str();
        }
    }
    // The writing side: two extensions with the same OID and different values. The check is on the
    // status after encoding, whichever of the calls noticed the duplicate, and that status has to
    // be read after toASN1Object.
    RExtensions written;
    written.add(keyId);
    written.add(otherKeyId);
    written.toASN1Object();
    EXPECT_NE(written.status(), 0);
}

}  // namespace
}  // namespace Halyard::test
