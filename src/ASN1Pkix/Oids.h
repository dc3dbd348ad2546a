/*
 * Gives names to the object identifiers of certificates, CRLs, CMS, PKCS#12, OCSP and CMP, as
 * decimal arcs parted by blanks, so text with dots never equals one of them. Each constant is a
 * char array: compare its contents, since == on two arrays compares addresses, and remember that
 * sizeof counts the closing null (8 for the seven characters of "2 5 4 3"). Several identifiers
 * are textual prefixes of others, so a match has to cover the whole string. Being inline
 * constexpr, a constant is one object across all the sources that include it.
 */
#pragma once

/// Object identifiers, in the text form in which they travel: arcs separated by single blanks.
namespace Halyard::oid {

// Name attributes (RFC 5280, 4.1.2.4; RFC 4519)
inline constexpr char kCommonName[] = "2 5 4 3";
// A prefix test is not enough here: "2 5 4 4" also begins "2 5 4 42", "2 5 4 43", "2 5 4 44" and
// "2 5 4 46", which are other attributes.
inline constexpr char kSurname[] = "2 5 4 4";
// An attribute inside a name, unrelated to the serial number that an issuer gives a certificate.
inline constexpr char kSerialNumber[] = "2 5 4 5";
inline constexpr char kCountryName[] = "2 5 4 6";
inline constexpr char kLocalityName[] = "2 5 4 7";
inline constexpr char kStateOrProvinceName[] = "2 5 4 8";
inline constexpr char kStreetAddress[] = "2 5 4 9";
// Text order is not arc order: "2 5 4 10" sorts before "2 5 4 3", which matters to a sorted table
// searched by these strings.
inline constexpr char kOrganizationName[] = "2 5 4 10";
inline constexpr char kOrganizationalUnitName[] = "2 5 4 11";
inline constexpr char kTitle[] = "2 5 4 12";
inline constexpr char kBusinessCategory[] = "2 5 4 15";
inline constexpr char kPostalCode[] = "2 5 4 17";
inline constexpr char kGivenName[] = "2 5 4 42";
inline constexpr char kInitials[] = "2 5 4 43";
inline constexpr char kGenerationQualifier[] = "2 5 4 44";
inline constexpr char kDnQualifier[] = "2 5 4 46";
// Lies outside the 2 5 4 arc, as kEmailAddress does, so a test for that arc does not find every
// name attribute.
inline constexpr char kDomainComponent[] = "0 9 2342 19200300 100 1 25";
// Shares its parent arc with the CMS attributes below, such as kContentType, although it is used
// in names.
inline constexpr char kEmailAddress[] = "1 2 840 113549 1 9 1";

// Jurisdiction of incorporation (CA/Browser Forum, EV Guidelines)
inline constexpr char kJurisdictionLocalityName[] = "1 3 6 1 4 1 311 60 2 1 1";
// The last arc runs from the smaller area to the larger: 1 locality, 2 state or province, 3
// country. These differ from the plain address attributes under 2 5 4.
inline constexpr char kJurisdictionStateOrProvinceName[] = "1 3 6 1 4 1 311 60 2 1 2";
inline constexpr char kJurisdictionCountryName[] = "1 3 6 1 4 1 311 60 2 1 3";

// Certificate extensions (RFC 5280, 4.2; RFC 3739, 3.2)
inline constexpr char kSubjectDirectoryAttributes[] = "2 5 29 9";
// Pairs with kAuthorityKeyIdentifier: a certificate's authority key identifier is matched with the
// subject key identifier of its issuer.
inline constexpr char kSubjectKeyIdentifier[] = "2 5 29 14";
inline constexpr char kKeyUsage[] = "2 5 29 15";
inline constexpr char kPrivateKeyUsagePeriod[] = "2 5 29 16";
inline constexpr char kSubjectAltName[] = "2 5 29 17";
inline constexpr char kIssuerAltName[] = "2 5 29 18";
inline constexpr char kBasicConstraints[] = "2 5 29 19";
inline constexpr char kNameConstraints[] = "2 5 29 30";
inline constexpr char kCrlDistributionPoints[] = "2 5 29 31";
inline constexpr char kCertificatePolicies[] = "2 5 29 32";
inline constexpr char kPolicyMappings[] = "2 5 29 33";
inline constexpr char kAuthorityKeyIdentifier[] = "2 5 29 35";
inline constexpr char kPolicyConstraints[] = "2 5 29 36";
inline constexpr char kExtKeyUsage[] = "2 5 29 37";
// Its value has the same syntax as kCrlDistributionPoints, but points to delta CRLs.
inline constexpr char kFreshestCrl[] = "2 5 29 46";
inline constexpr char kInhibitAnyPolicy[] = "2 5 29 54";
// Ends in 1 1, which as text also begins kSubjectInfoAccess, ending in 1 11. The two share a
// syntax, so a mix-up would still decode.
inline constexpr char kAuthorityInfoAccess[] = "1 3 6 1 5 5 7 1 1";
inline constexpr char kBiometricInfo[] = "1 3 6 1 5 5 7 1 2";
inline constexpr char kQcStatements[] = "1 3 6 1 5 5 7 1 3";
inline constexpr char kSubjectInfoAccess[] = "1 3 6 1 5 5 7 1 11";

// Private certificate extensions that are recognised but not read, named after their arcs
inline constexpr char kKisaExtension[] = "1 2 410 200004 4 1";
inline constexpr char kKorea200012Extension[] = "1 2 410 200012 1 2 1";
inline constexpr char kWapExtension[] = "2 23 43 3 1";

// CRL and CRL entry extensions (RFC 5280, 5.2 and 5.3; X.509)
inline constexpr char kCrlNumber[] = "2 5 29 20";
// Belongs to a single CRL entry, whereas kCrlNumber describes the CRL as a whole.
inline constexpr char kReasonCode[] = "2 5 29 21";
inline constexpr char kHoldInstructionCode[] = "2 5 29 23";
inline constexpr char kInvalidityDate[] = "2 5 29 24";
// Its value is the number of the base CRL to which the delta applies.
inline constexpr char kDeltaCrlIndicator[] = "2 5 29 27";
inline constexpr char kIssuingDistributionPoint[] = "2 5 29 28";
// An entry extension that reaches beyond its entry: in an indirect CRL, later entries without it
// take over the issuer of the entry before them.
inline constexpr char kCertificateIssuer[] = "2 5 29 29";
inline constexpr char kCrlStreamIdentifier[] = "2 5 29 40";
inline constexpr char kCrlScope[] = "2 5 29 44";
inline constexpr char kStatusReferrals[] = "2 5 29 45";
inline constexpr char kOrderedList[] = "2 5 29 47";
inline constexpr char kBaseUpdateTime[] = "2 5 29 51";
inline constexpr char kDeltaInfo[] = "2 5 29 53";

// Policies and their qualifiers (RFC 5280, 4.2.1.4)
inline constexpr char kAnyPolicy[] = "2 5 29 32 0";
// The qualifier's identifier decides how its value is read: an IA5String with a URI here, a
// SEQUENCE for kQtUserNotice.
inline constexpr char kQtCps[] = "1 3 6 1 5 5 7 2 1";
inline constexpr char kQtUserNotice[] = "1 3 6 1 5 5 7 2 2";

// Key purposes (RFC 5280, 4.2.1.12; RFC 2459, 4.2.1.13)
inline constexpr char kKpServerAuth[] = "1 3 6 1 5 5 7 3 1";
inline constexpr char kKpClientAuth[] = "1 3 6 1 5 5 7 3 2";
inline constexpr char kKpCodeSigning[] = "1 3 6 1 5 5 7 3 3";
inline constexpr char kKpEmailProtection[] = "1 3 6 1 5 5 7 3 4";
// This and the next two purposes are in RFC 2459 but not in RFC 5280, hence the two references
// above.
inline constexpr char kKpIpsecEndSystem[] = "1 3 6 1 5 5 7 3 5";
inline constexpr char kKpIpsecTunnel[] = "1 3 6 1 5 5 7 3 6";
inline constexpr char kKpIpsecUser[] = "1 3 6 1 5 5 7 3 7";
inline constexpr char kKpTimeStamping[] = "1 3 6 1 5 5 7 3 8";
// Marks a certificate whose key may sign OCSP responses on behalf of the CA that issued it.
inline constexpr char kKpOcspSigning[] = "1 3 6 1 5 5 7 3 9";

// Access methods (RFC 5280, 4.2.2.1)
inline constexpr char kAdOcsp[] = "1 3 6 1 5 5 7 48 1";
inline constexpr char kAdCaIssuers[] = "1 3 6 1 5 5 7 48 2";

// OCSP (RFC 6960)
inline constexpr char kOcspBasic[] = "1 3 6 1 5 5 7 48 1 1";
// kAdOcsp is the parent arc of these OCSP identifiers, so its text begins every one of them.
inline constexpr char kOcspNonce[] = "1 3 6 1 5 5 7 48 1 2";
// The request extension in which a client lists the response types it understands, such as
// kOcspBasic.
inline constexpr char kOcspAcceptableResponses[] = "1 3 6 1 5 5 7 48 1 4";
// Unlike its neighbours, this is a certificate extension: it stands in the responder's certificate
// and tells clients not to check that certificate for revocation.
inline constexpr char kOcspNoCheck[] = "1 3 6 1 5 5 7 48 1 5";

// Certificate trust lists: the content type, and the subject usage of the Korean national PKI
inline constexpr char kCertificateTrustList[] = "1 3 6 1 4 1 311 10 1";
inline constexpr char kKisaCtlSubjectUsage[] = "1 2 410 200004 8 1 1 1";

// Identity verification by virtual identifier, and keys on a hardware token (KISA)
inline constexpr char kIdentifyData[] = "1 2 410 200004 10 1 1";
// This and the next two are children of kIdentifyData, numbered 1 to 3. kKisaHsm, ending in 10 1
// 2, is its sibling instead.
inline constexpr char kVid[] = "1 2 410 200004 10 1 1 1";
inline constexpr char kEncryptedVid[] = "1 2 410 200004 10 1 1 2";
inline constexpr char kRandomNum[] = "1 2 410 200004 10 1 1 3";
inline constexpr char kKisaHsm[] = "1 2 410 200004 10 1 2";

// CMP information types and CRMF controls (RFC 4210, 5.3.19; RFC 4211, 6)
inline constexpr char kItCaProtEncCert[] = "1 3 6 1 5 5 7 4 1";
inline constexpr char kItCaVidEncCert[] = "1 2 410 200005 1 10 1";  ///< the CA certificate for encrypting identity data
// CRMF controls sit under 5 1 and belong to a certificate request, while kItCaProtEncCert under 4
// is a CMP information type.
inline constexpr char kRegCtrlPkiArchiveOptions[] = "1 3 6 1 5 5 7 5 1 4";
inline constexpr char kRegCtrlOldCertId[] = "1 3 6 1 5 5 7 5 1 5";
inline constexpr char kRegCtrlProtocolEncrKey[] = "1 3 6 1 5 5 7 5 1 6";
// An algorithm rather than an information type or control. Its parameters carry the salt, the
// hash, the iteration count and the MAC to use.
inline constexpr char kPasswordBasedMac[] = "1 2 840 113533 7 66 13";

// Content types (RFC 5652; RFC 2315; RFC 3161)
inline constexpr char kData[] = "1 2 840 113549 1 7 1";
inline constexpr char kSignedData[] = "1 2 840 113549 1 7 2";
inline constexpr char kEnvelopedData[] = "1 2 840 113549 1 7 3";
// Defined by PKCS#7 only; CMS has no such content type.
inline constexpr char kSignedAndEnvelopedData[] = "1 2 840 113549 1 7 4";
inline constexpr char kEncryptedData[] = "1 2 840 113549 1 7 6";
// Names the content signed inside a time-stamp token, whose outer type is kSignedData.
inline constexpr char kTstInfo[] = "1 2 840 113549 1 9 16 1 4";

// CMS attributes (RFC 5652, 11; RFC 2634, 5.4; RFC 5035)
inline constexpr char kContentType[] = "1 2 840 113549 1 9 3";
// When a signer has signed attributes, the signature covers those attributes, and this digest is
// what ties them to the content.
inline constexpr char kMessageDigest[] = "1 2 840 113549 1 9 4";
inline constexpr char kSigningTime[] = "1 2 840 113549 1 9 5";
// An unsigned attribute: it signs another signer's signature value, so it can only be added after
// that signature exists.
inline constexpr char kCountersignature[] = "1 2 840 113549 1 9 6";
inline constexpr char kSigningCertificate[] = "1 2 840 113549 1 9 16 2 12";
// Can name the hash used for the certificate; kSigningCertificate is tied to SHA-1.
inline constexpr char kSigningCertificateV2[] = "1 2 840 113549 1 9 16 2 47";

// Key wrapping (RFC 3217)
inline constexpr char kCms3DesWrap[] = "1 2 840 113549 1 9 16 3 6";
inline constexpr char kCmsRc2Wrap[] = "1 2 840 113549 1 9 16 3 7";

// PKCS#12 bags and their contents (RFC 7292, 4.2)
inline constexpr char kKeyBag[] = "1 2 840 113549 1 12 10 1 1";
// Holds a private key encrypted under a password, where kKeyBag holds it in the clear.
inline constexpr char kPkcs8ShroudedKeyBag[] = "1 2 840 113549 1 12 10 1 2";
inline constexpr char kCertBag[] = "1 2 840 113549 1 12 10 1 3";
inline constexpr char kCrlBag[] = "1 2 840 113549 1 12 10 1 4";
// An attribute of a bag, not a bag type: equal values pair a private key with its certificate.
inline constexpr char kLocalKeyId[] = "1 2 840 113549 1 9 21";
// Appears one level inside a kCertBag to tell what kind of certificate it holds; kX509Crl does the
// same inside a kCrlBag.
inline constexpr char kX509Certificate[] = "1 2 840 113549 1 9 22 1";
inline constexpr char kSdsiCertificate[] = "1 2 840 113549 1 9 22 2";
inline constexpr char kX509Crl[] = "1 2 840 113549 1 9 23 1";

// Password-based encryption (RFC 8018; RFC 7292, appendix C)
inline constexpr char kPbeWithMd2AndDesCbc[] = "1 2 840 113549 1 5 1";
inline constexpr char kPbeWithMd5AndDesCbc[] = "1 2 840 113549 1 5 3";
inline constexpr char kPbeWithMd2AndRc2Cbc[] = "1 2 840 113549 1 5 4";
inline constexpr char kPbeWithMd5AndRc2Cbc[] = "1 2 840 113549 1 5 6";
inline constexpr char kPbeWithSha1AndDesCbc[] = "1 2 840 113549 1 5 10";
inline constexpr char kPbeWithSha1AndRc2Cbc[] = "1 2 840 113549 1 5 11";
// Derives a key and encrypts nothing, so it appears within the parameters of kPbes2 rather than as
// a scheme of its own.
inline constexpr char kPbkdf2[] = "1 2 840 113549 1 5 12";
// Names neither hash nor cipher: its parameters hold a key derivation such as kPbkdf2 and a cipher
// such as kAes128Cbc, and both have to be looked up.
inline constexpr char kPbes2[] = "1 2 840 113549 1 5 13";
// The 1 12 1 arc uses the PKCS#12 key derivation, so these are not interchangeable with the PKCS#5
// schemes under 1 5, even for the same hash and cipher.
inline constexpr char kPbeWithShaAnd3KeyTripleDesCbc[] = "1 2 840 113549 1 12 1 3";
// Two-key triple DES derives 16 key octets and uses the first 8 again as the third key; the
// three-key scheme derives 24.
inline constexpr char kPbeWithShaAnd2KeyTripleDesCbc[] = "1 2 840 113549 1 12 1 4";
inline constexpr char kPbeWithShaAnd40BitRc2Cbc[] = "1 2 840 113549 1 12 1 6";

// Hashes (RFC 3279; RFC 5754; TTAS.KO-12.0011)
inline constexpr char kMd2[] = "1 2 840 113549 2 2";
inline constexpr char kMd5[] = "1 2 840 113549 2 5";
inline constexpr char kSha1[] = "1 3 14 3 2 26";
// The last arc picks the size: 1 for SHA-256, 2 for SHA-384, 3 for SHA-512.
inline constexpr char kSha256[] = "2 16 840 1 101 3 4 2 1";
inline constexpr char kSha384[] = "2 16 840 1 101 3 4 2 2";
inline constexpr char kSha512[] = "2 16 840 1 101 3 4 2 3";
// As text this also begins the longer identifiers ending in 1 20 to 1 25, such as
// kHas160WithRsaEncryption.
inline constexpr char kHas160[] = "1 2 410 200004 1 2";
inline constexpr char kKisaDigest[] = "1 2 410 200004 1 25";  ///< may be named, but is never computed

// MACs (RFC 8018, B.1; RFC 4210, D.2)
inline constexpr char kHmacWithSha1[] = "1 2 840 113549 2 7";  ///< as the PRF of PBKDF2
// Has to be stated in PBKDF2 parameters, because an absent PRF there means kHmacWithSha1.
inline constexpr char kHmacWithSha256[] = "1 2 840 113549 2 9";
// Denotes the same computation as kHmacWithSha1 under another arc, so comparing identifiers calls
// them different.
inline constexpr char kHmacSha1[] = "1 3 6 1 5 5 8 1 2";  ///< as the MAC of CMP
inline constexpr char kDesMac[] = "1 3 14 3 2 10";

// DES, RC2, RC5 and AES (RFC 8018, B.2; RFC 3565)
inline constexpr char kDesEcb[] = "1 3 14 3 2 6";
inline constexpr char kDesCbc[] = "1 3 14 3 2 7";
inline constexpr char kDesOfb[] = "1 3 14 3 2 8";
inline constexpr char kDesEde3Cbc[] = "1 2 840 113549 3 7";
// The parameters carry an encoded effective key size besides the IV, so the key's length alone
// does not determine the cipher.
inline constexpr char kRc2Cbc[] = "1 2 840 113549 3 2";
inline constexpr char kRc5CbcPad[] = "1 2 840 113549 3 9";
// The last arc grows by 20 with the key size: 2, 22 and 42 for 128, 192 and 256 bits.
inline constexpr char kAes128Cbc[] = "2 16 840 1 101 3 4 1 2";
inline constexpr char kAes192Cbc[] = "2 16 840 1 101 3 4 1 22";
inline constexpr char kAes256Cbc[] = "2 16 840 1 101 3 4 1 42";

// SEED (RFC 4269)
inline constexpr char kSeedEcb[] = "1 2 410 200004 1 3";
inline constexpr char kSeedCbc[] = "1 2 410 200004 1 4";
// A child of kSeedCbc with one more arc, 2. Matching by prefix would take it for kSeedCbc and miss
// the different source of key and IV.
inline constexpr char kSeedCbcPkcs12[] =
    "1 2 410 200004 1 4 2";  ///< in key files: key and IV by the PKCS#12 derivation
inline constexpr char kSeedOfb[] = "1 2 410 200004 1 5";
inline constexpr char kPbeWithSha1AndSeedCbc[] = "1 2 410 200004 1 15";

// ARIA (RFC 5794, appendix B), and its identifiers under the government (GPKI) and KISA arcs
inline constexpr char kAria128Cbc[] = "1 2 410 200046 1 1 2";
// The last arc grows by 5 with the key size: 2, 7 and 12 for 128, 192 and 256 bits.
inline constexpr char kAria192Cbc[] = "1 2 410 200046 1 1 7";
inline constexpr char kAria256Cbc[] = "1 2 410 200046 1 1 12";
inline constexpr char kGpkiAria128Cbc[] = "1 2 410 100001 1 20";  ///< the one written for ARIA-128
inline constexpr char kGpkiPbeWithSha1AndAriaCbc[] = "1 2 410 100001 1 24";
inline constexpr char kGpkiPbeWithHas160AndAriaCbc[] = "1 2 410 100001 1 26";
// A third identifier for ARIA-128 in CBC mode, beside kAria128Cbc and kGpkiAria128Cbc; code that
// compares with only one does not recognise the others.
inline constexpr char kKisaAria128Cbc[] = "1 2 410 200004 5 100 2 1";
inline constexpr char kKisaPbeWithSha1AndAriaCbc[] = "1 2 410 200004 5 100 2 2";
inline constexpr char kKisaPbeWithHas160AndAriaCbc[] = "1 2 410 200004 5 100 2 3";

// The government arc's own block cipher: recognised in key files, but not implemented
inline constexpr char kGpkiCipherCbc[] = "1 2 410 100001 1 3";
inline constexpr char kGpkiPbeWithSha1AndCipherCbc[] = "1 2 410 100001 1 7";
inline constexpr char kGpkiPbeWithHas160AndCipherCbc[] = "1 2 410 100001 1 8";

// RSA (RFC 8017, appendix C)
inline constexpr char kRsaEncryption[] = "1 2 840 113549 1 1 1";
inline constexpr char kMd2WithRsaEncryption[] = "1 2 840 113549 1 1 2";
inline constexpr char kMd4WithRsaEncryption[] = "1 2 840 113549 1 1 3";
inline constexpr char kMd5WithRsaEncryption[] = "1 2 840 113549 1 1 4";
inline constexpr char kSha1WithRsaEncryption[] = "1 2 840 113549 1 1 5";
inline constexpr char kRsaesOaep[] = "1 2 840 113549 1 1 7";
// Appears as the mask generation function in the parameters of kRsaesOaep and kRsassaPss, not as
// an algorithm for a key or signature.
inline constexpr char kMgf1[] = "1 2 840 113549 1 1 8";
// Does not tell the hash: that, the mask generation and the salt length come from the parameters,
// where absent fields mean SHA-1 and 20 octets.
inline constexpr char kRsassaPss[] = "1 2 840 113549 1 1 10";
// The text of kRsaEncryption, ending in 1 1 1, also begins this one and the others ending in 1 1
// 10 to 1 1 13.
inline constexpr char kSha256WithRsaEncryption[] = "1 2 840 113549 1 1 11";
inline constexpr char kSha384WithRsaEncryption[] = "1 2 840 113549 1 1 12";
inline constexpr char kSha512WithRsaEncryption[] = "1 2 840 113549 1 1 13";

// DSA, Diffie-Hellman and elliptic curves (RFC 3279; RFC 5758; SEC 2)
inline constexpr char kDsa[] = "1 2 840 10040 4 1";
inline constexpr char kDsaWithSha1[] = "1 2 840 10040 4 3";
inline constexpr char kDhPublicNumber[] = "1 2 840 10046 2 1";
// Tells only that the key is an elliptic curve key; the curve comes from the parameters, for
// example kSecp160r1.
inline constexpr char kEcPublicKey[] = "1 2 840 10045 2 1";
inline constexpr char kEcdsaWithSha1[] = "1 2 840 10045 4 1";
// One arc longer than kEcdsaWithSha1, because 4 3 is the parent of the SHA-2 variants.
inline constexpr char kEcdsaWithSha256[] = "1 2 840 10045 4 3 2";
inline constexpr char kC2pnb163v1[] = "1 2 840 10045 3 0 1";
// A curve over a binary field, like kC2pnb163v1, whereas kSecp160r1 is over a prime field. These
// three name curves, not algorithms.
inline constexpr char kSect163k1[] = "1 3 132 0 1";
inline constexpr char kSecp160r1[] = "1 3 132 0 8";

// Keys and signatures under the KISA arc (TTAS.KO-12.0001; TTAS.KO-12.0015)
inline constexpr char kKcdsa[] = "1 2 410 200004 1 1";
inline constexpr char kKcdsaWithHas160[] = "1 2 410 200004 1 8";
inline constexpr char kKcdsaWithSha1[] = "1 2 410 200004 1 9";
inline constexpr char kHas160WithRsaEncryption[] = "1 2 410 200004 1 20";
inline constexpr char kKcdsa1[] = "1 2 410 200004 1 21";
inline constexpr char kKcdsa1WithHas160[] = "1 2 410 200004 1 22";
inline constexpr char kKcdsa1WithSha1[] = "1 2 410 200004 1 23";
inline constexpr char kKcdsa1WithSha256[] = "1 2 410 200004 1 38";
// A second identifier for elliptic curve keys beside kEcPublicKey, so a test for one does not
// cover the other.
inline constexpr char kKisaEcPublicKey[] = "1 2 410 200004 1 100 2 1";
inline constexpr char kEcKcdsaWithHas160[] = "1 2 410 200004 1 100 4 1";

}  // namespace Halyard::oid
