#pragma once

#include <map>
#include <optional>
#include <span>

#include "LarkApi/PKCS11/AttributeList.h"
#include "LarkApi/PKCS11/CryptokiModule.h"
#include "LarkApi/PKCS11/SharedModules.h"
#include "LarkApi/PKCS11/TokenLogins.h"
#include "lark/pkcs11.h"

namespace Halyard {

class PCertUtil;
class PPrivateKeyUtil;
class PPublicKeyUtil;

/// PrivateData is a data object that only a login shows and makes (CKA_PRIVATE).
enum class TokenObjectKind { Data, PrivateKey, PublicKey, Certificate, PrivateData };

/// What a key pair is for. It decides the labels and the usage flags of its objects.
enum class TokenKeyUsage { Signing, KeyManagement, Both };

/// Labels of the objects this library writes. Other applications find the objects of a key pair by the label
/// "<SIGN or KM>_<object>=<key ID in hex>", so these stay as they are.
namespace tokenLabel {
inline constexpr char kCert[] = "CERT";
inline constexpr char kPrivateKey[] = "PRI_KEY";
inline constexpr char kPublicKey[] = "PUB_KEY";
/// A Triple DES key that lives for one call.
inline constexpr char kTripleDesKey[] = "bsDES3Label";
}  // namespace tokenLabel

/// One session with a token, and all that is done in it.
///
/// A key pair has up to four objects: the certificate, the two keys and the identity random. Its key ID, the SHA-1 of
/// the subjectPublicKey, ties them together; an empty key ID matches nothing. Every operation returns a LarkStatus and
/// leaves the text of a failure in errorText(). A "hash word" is a toolkit hash code, perhaps with LARK_HASH_PREHASHED.
class NvCryptoki : public CryptokiModule {
public:
    static constexpr size_t kSplitParameterSize = 104;

    struct CertInfo {
        bool forKeyManagement = false;
        ByteString subjectDN;
        ByteString keyID;
    };

    /// The key that the module's user chose in signInit.
    struct ChosenKey {
        ByteString cert;
        ByteString keyID;
        ck::CK_OBJECT_HANDLE handle = ck::CK_INVALID_HANDLE;
    };

    /// A block cipher in CBC mode, in the toolkit's codes. The length of the IV is the block length.
    struct Cipher {
        int algorithm;
        int padding;
        ByteView key;
        ByteView iv;
    };

    explicit NvCryptoki(const platform::Module& module) : CryptokiModule(module) {}
    NvCryptoki(const NvCryptoki&) = delete;
    NvCryptoki& operator=(const NvCryptoki&) = delete;
    /// Closes a session that is open.
    ~NvCryptoki();

    // Slots and sessions

    /// The pReserved of C_Initialize; with 0 it gets no arguments at all.
    void setInitArgs(u64 value) { m_initArgs = value; }
    /// Erases the token and sets its PINs, in a session of its own. The module must have been initialised.
    int initToken(u32 slot, ByteView soPIN, ByteView userPIN, ByteView label);
    /// Initialises the module, unless another handle has, and lists the slots with a token. A failure ends this
    /// handle's session and use of the module.
    int getSlotList(std::span<u32, LARK_PKCS11_MAX_SLOTS> slots, u32& count);
    int getTokenInfo(u32 slot, LarkTokenInfo& info);
    /// Takes the place of an open session, whose login lasts on the same slot only. A failure ends this handle's
    /// session and use of the module.
    int openSession(u32 slot);
    /// Where the token answers that the process is logged in already, the PIN is compared with the one that logged
    /// in; where another part of the process logged in, the login is made anew if no other handle holds a session on
    /// any road, since a road may not tell its token, else refused with LARK_ERR_TOKEN_LOGIN. After a few PINs in a row
    /// that only the comparison refused, the token judges the next ones in the same way. A refused PIN leaves the
    /// handle's login as it was.
    int login(ByteView pin);
    /// Logs out every session of the process on the token, those of other handles too.
    int logout();
    int changePIN(ByteView oldPIN, ByteView newPIN);
    /// Logs out where no other handle has a session, closes the session and lets the module go, which the last handle
    /// that uses it finalises, as far as each succeeds.
    int closeSession();
    /// The same whatever the module answers, for an object that is about to be deleted.
    void closeQuietly() noexcept;

    bool hasSession() const { return m_hSession != ck::CK_INVALID_HANDLE; }
    /// False too once any handle of the process has logged out of the token.
    bool isLoggedIn() const;

    // Objects

    /// `value` is a key ID, or the label of a data object; an object counts only once it shows the class and the value
    /// itself. No match is no failure, and leaves `handle` alone.
    int findObject(TokenObjectKind kind, ByteView value, ck::CK_OBJECT_HANDLE& handle);
    /// Destroys every object that matches.
    int destroyObject(TokenObjectKind kind, ByteView value);

    /// Lists the certificates anew, 100 at most.
    int getCertCount(u32& count);
    int getCertInfo(int index, CertInfo& info);
    int readCert(ByteView keyID, ByteString& cert);
    /// Gives a generated pair its certificate, turns all its usage flags on, and sets m_bsKeyID. The objects are
    /// labelled for `usage`, which the certificate has to serve (serves), else LARK_ERR_BAD_CERT before anything
    /// changes.
    int writeCertForKeyPair(ByteView keyID, TokenKeyUsage usage, ByteView cert);
    /// Whether a certificate serves the usage that its pair was asked for: for signing it allows digitalSignature or
    /// nonRepudiation, for key management keyEncipherment (RFC 5280, 4.2.1.3); one without a key usage serves
    /// either. False for a key usage that does not decode or comes twice.
    static bool serves(PCertUtil& cert, TokenKeyUsage usage);
    /// Creates, and destroys again, a certificate object of `cert` and a data object of `random` if it is not empty,
    /// under a label of their own: whether the token has room for what a write of them would add.
    int probeRoom(ByteView cert, ByteView random);
    /// Writes or replaces the random of m_bsKeyID.
    int writeRandomForVID(ByteView random);
    int readRandomForVID(ByteView keyID, ByteString& random);
    /// Passes over a random that is not there.
    int deleteRandomForVID(ByteView keyID);
    /// Passes over the objects that are not there.
    int deleteCertAndKeys(ByteView keyID);

    // Key pairs. A failure leaves no new object behind.

    int generateRSAKeyPair(TokenKeyUsage usage, u16 bits, ByteString& keyID);
    /// For signing only. Any size but 1024 means 2048.
    int generateKCDSAKeyPair(TokenKeyUsage usage, u16 bits, ByteString& keyID);
    /// The SubjectPublicKeyInfo.
    int readPublicKeyInfo(ByteView keyID, ByteString& publicKeyInfo);
    /// The SubjectPublicKeyInfo of the public half of the private key that signs: an RSA key's modulus and public
    /// exponent as the private key itself shows them, else (a KCDSA key keeps y to itself, and a token may keep the
    /// modulus) that of readPublicKeyInfo under the private key's key ID. `privateKey` is the key's handle, or
    /// CK_INVALID_HANDLE for the one private key under `keyID`.
    int readSignerPublicKeyInfo(ByteView keyID, ck::CK_OBJECT_HANDLE privateKey, ByteString& publicKeyInfo);
    /// Moves a software key onto the token, with its certificate and its identity random, and sets m_bsKeyID. The
    /// objects are labelled for `usage`, which the certificate then has to serve, else for the usage that the
    /// certificate allows.
    int writeCertAndPriKey(ByteView cert, ByteView privateKeyInfo, std::optional<TokenKeyUsage> usage = std::nullopt);

    // Cryptography: RSA with PKCS#1 v1.5 and KCDSA, over SHA-1 or SHA-256. Outputs change only on success.

    int sign(ByteView keyID, int hashWord, ByteView data, ByteString& signature);
    /// Starts an RSA signature with a key that the module's user chooses, then logs in. The module alone understands
    /// the kSplitParameterSize bytes of `parameterBlock`.
    int signInit(ByteView pin, const void* parameterBlock, ChosenKey& key);
    /// Finishes it, in the same session.
    int signFinal(int hashWord, ByteView data, ck::CK_OBJECT_HANDLE key, ByteString& signature);
    /// With RSA and the hash word 0, `data` is the DigestInfo.
    int verify(ByteView keyID, int hashWord, ByteView data, ByteView signature);
    int encrypt(ByteView keyID, ByteView data, ByteString& out);
    /// The hashes of RSAES-OAEP and of its mask, in the toolkit's codes.
    struct OaepHashes {
        int hash;
        int maskHash;
    };
    /// PKCS#1 v1.5, or OAEP over SHA-1 or SHA-256 with an empty label. LARK_ERR_UNSUPPORTED_HASH.
    int decrypt(ByteView keyID, ByteView data, ByteString& out, std::optional<OaepHashes> oaep = std::nullopt);

    /// A key block of a message, which anyone may have made.
    struct KeyBlock {
        ByteView block;
        size_t modulusLength;  ///< of the key, in bytes; 0 when not known
        std::optional<OaepHashes> oaep;
    };
    /// Opens a key block so that nothing tells a refused block from a conformant one (RFC 3218, 2.3.2). Where the
    /// token offers raw RSA (CKM_RSA_X_509) for the key, it is asked for that, and the unpadding is the library's own,
    /// in constant time; else for CKM_RSA_PKCS or CKM_RSA_PKCS_OAEP, whose timing is then the token's. A block shorter
    /// than the modulus goes as an integer of the modulus's length (RFC 8017, 4.2). Once C_DecryptInit has taken the
    /// key, any failure of C_Decrypt is a refusal: LARK_OK with `out` empty, and no text. The failures before that
    /// (session, key, mechanism) are reported as decrypt reports them. LARK_ERR_UNSUPPORTED_HASH.
    int openKeyBlock(ByteView keyID, const KeyBlock& request, ByteString& out);
    /// What the decoy keys of refused blocks under this key are derived under: a value that only the key can give,
    /// the same on every handle and in every process. It is HMAC-SHA-256 of a fixed label keyed with the key's PKCS#1
    /// v1.5 signature of another, which no signature of this library's exports is (they sign a DigestInfo), made once
    /// per key and handle. A key that cannot sign has a random one of its own for the handle's lifetime; empty when the
    /// generator fails, and then drawn again at the next call.
    ByteView decoySecret(ByteView keyID);
    /// Triple DES, SEED or ARIA-128, for results of up to 2,048 bytes. The key is a session object for the call.
    int encryptSymmetric(const Cipher& cipher, ByteView data, ByteString& out);
    int decryptSymmetric(const Cipher& cipher, ByteView data, ByteString& out);

    /// One of moduleKind's, for the modules that need special treatment.
    u32 m_nModuleKind = 0;
    /// The key ID that objects are written under.
    ByteString m_bsKeyID;

private:
    using Handle = ck::CK_OBJECT_HANDLE;

    /// Objects that are destroyed at the end of the scope, unless they are kept.
    class Provisional {
    public:
        explicit Provisional(NvCryptoki& token) : m_token(token) {}
        Provisional(const Provisional&) = delete;
        Provisional& operator=(const Provisional&) = delete;
        ~Provisional() {
            for (const Handle object : m_objects) m_token.invoke(ck::C_DestroyObject, m_token.m_hSession, object);
        }

        void add(Handle object) { m_objects.push_back(object); }
        void keep() { m_objects.clear(); }

    private:
        NvCryptoki& m_token;
        std::vector<Handle> m_objects;
    };

    /// An attribute to read, into a buffer of `capacity` bytes; with a `limit`, into one of the length that the
    /// token gives, up to that, where the value is longer.
    struct Wanted {
        ck::CK_ULONG type;
        size_t capacity;
        ByteString& value;
        size_t limit = 0;
    };

    /// A one-part operation: its two functions, the status of their failure, the room for its result, and whether it
    /// decrypts.
    struct Operation {
        ck::InitFunction init;
        ck::OnePartFunction finish;
        int status;
        size_t capacity;
        bool decrypts;
    };

    /// What the token signs or verifies.
    struct SignatureInput {
        ck::CK_MECHANISM mechanism{};
        ByteView bytes;  ///< the data, or digestInfo
        ByteString digestInfo;
    };

    /// What the objects of a key pair have in common.
    struct Owner {
        TokenKeyUsage usage;
        ByteView subject;
    };

    /// The subjectPublicKey alone, or the SubjectPublicKeyInfo.
    enum class KeyForm : bool { Bare, Info };

    static constexpr char kApplication[] = "Licensed PKI Application";
    static constexpr size_t kMaxKeyIdSize = 64;
    static constexpr Operation kSign{ck::C_SignInit, ck::C_Sign, LARK_ERR_SIGN, 2048, false};
    static constexpr Operation kRsaEncrypt{ck::C_EncryptInit, ck::C_Encrypt, LARK_ERR_ENCRYPT, 1024, false};
    static constexpr Operation kRsaDecrypt{ck::C_DecryptInit, ck::C_Decrypt, LARK_ERR_DECRYPT, 1024, true};
    static constexpr Operation kBlockEncrypt{ck::C_EncryptInit, ck::C_Encrypt, LARK_ERR_ENCRYPT, 2048, false};
    static constexpr Operation kBlockDecrypt{ck::C_DecryptInit, ck::C_Decrypt, LARK_ERR_DECRYPT, 2048, true};

    /// Makes this handle a user of the module, which the first user initialises.
    ck::CK_RV initializeModule();
    SharedModules::Initializer initializer();
    /// Ends this handle's session, and its use of the module, which the last user finalises.
    ck::CK_RV finalizeModule();
    /// Closes this handle's session, if any; the token ends the login of the process with its last session.
    ck::CK_RV endSession();
    ck::CK_RV startSession(u32 slot, ck::CK_SESSION_HANDLE& session);
    int listSlots(std::span<u32, LARK_PKCS11_MAX_SLOTS> slots, u32& count);
    int checkSlotCount(ck::CK_ULONG found, size_t room);
    /// Opens another session on the slot in the place of this one, which ends every operation of the old.
    int renewSession();
    TokenLogins::Token tokenAt(u32 slot) const;
    /// The token in the slot, as its maker, model and serial number name it; empty where unread.
    ByteString tokenIdentity(u32 slot);
    int setUserPin(ck::CK_SESSION_HANDLE session, ByteView soPIN, ByteView userPIN);

    // `name` is what messages call the object.
    /// The objects that have every attribute of `pattern`, of the first `limit` that the token lists.
    int search(AttributeList pattern, const char* name, size_t limit, std::vector<Handle>& found);
    int collect(AttributeList& pattern, const char* name, size_t limit, std::vector<Handle>& candidates);
    /// Whether the object itself has each attribute of `pattern`, with the same value.
    bool confirms(Handle object, const AttributeList& pattern);
    /// Every object of the kind under `value`, in the token's order.
    int findObjects(TokenObjectKind kind, ByteView value, std::vector<Handle>& found);
    /// The one object of the kind under `value`: LARK_ERR_TOKEN_NO_OBJECT for none, LARK_ERR_TOKEN_FIND for two.
    int needObject(TokenObjectKind kind, ByteView value, const char* name, Handle& handle);
    int failMissing(const char* name);
    int destroy(Handle object, const char* name);
    int createObject(AttributeList& attributes, const char* name, Handle& object);
    /// Creates an object, and only then destroys the one that `value` found before.
    int storeObject(TokenObjectKind kind, ByteView value, AttributeList& attributes, Provisional* added);
    /// Destroys `old`, or `created` if that fails. With no `old`, `created` joins `added`.
    int supersede(Handle old, Handle created, const char* name, Provisional* added);
    int readAttributes(Handle object, const char* name, std::initializer_list<Wanted> wanted);
    int readKeyType(Handle object, const char* name, ck::CK_ULONG& type);
    int readValue(TokenObjectKind kind, ByteView value, const char* name, ByteString& out);
    int updateKeys(Handle privateKey, AttributeList forPrivate, Handle publicKey, AttributeList forPublic);

    /// No `usage` for a certificate that allows neither signing nor encryption.
    int readUsage(PCertUtil& cert, std::optional<TokenKeyUsage>& usage);
    int needUsage(PCertUtil& cert, TokenKeyUsage& usage);
    int writeCert(const Owner& owner, ByteView cert, Provisional* added);
    /// What the objects of a certificate to import need of it.
    int readImportedCert(ByteView cert, PCertUtil& parsed, std::optional<TokenKeyUsage> asked, TokenKeyUsage& usage,
                         PPublicKeyUtil& publicKey);
    /// LARK_ERR_BAD_CERT unless the certificate serves `usage`.
    int needServes(PCertUtil& cert, TokenKeyUsage usage);
    static std::string labelOf(TokenKeyUsage usage, const char* object, ByteView keyID);

    int generateKeyPair(TokenKeyUsage usage, ck::CK_ULONG keyType, AttributeList forPublic, AttributeList forPrivate,
                        ByteString& keyID);
    int makePublicKeyInfo(ck::CK_ULONG keyType, KeyForm form, Handle key, ByteString& out);
    static ByteString keyIdOf(ByteView publicKey);

    int writePubKey(const Owner& owner, PPublicKeyUtil& key, Provisional& added);
    int writePriKey(const Owner& owner, ByteView privateKeyInfo, Provisional& added);
    int writePriKeyByUnwrap(const Owner& owner, ByteView privateKeyInfo, Provisional& added);
    int keyTypeOf(ByteView algorithm, ck::CK_ULONG& type);
    int parsePrivateKey(ByteView privateKeyInfo, PPrivateKeyUtil& key, ck::CK_ULONG& type);
    void addNames(const Owner& owner, const char* object, AttributeList& attributes) const;

    int run(const Operation& operation, ck::CK_MECHANISM mechanism, Handle key, ByteView input, ByteString& output);
    int finish(const Operation& operation, ByteView input, ByteString& output);
    /// The same, with the module's result and no text.
    ck::CK_RV complete(const Operation& operation, ByteView input, ByteString& output);
    /// Whether the slot offers raw RSA for decryption; asked once a session.
    bool offersRawRsa();
    /// CKM_RSA_PKCS, or CKM_RSA_PKCS_OAEP with `parameters`. LARK_ERR_UNSUPPORTED_HASH.
    int choosePadding(std::optional<OaepHashes> oaep, ck::CK_RSA_PKCS_OAEP_PARAMS& parameters,
                      ck::CK_MECHANISM& mechanism);
    int runCipher(const Operation& operation, const Cipher& cipher, ByteView input, ByteString& output);
    static ByteString padded(ByteView data, size_t blockSize, int paddingType);
    /// Where a public key may come from: its object alone, or a certificate too.
    enum class KeySource : bool { Key, KeyOrCertificate };
    /// The public key under `keyID` that is the pair of the key ID's private key: equal to it by value (RSA), or proven
    /// by the token (KCDSA); with KeyOrCertificate, else the certificate of that value. Two of a kind under the key ID
    /// give LARK_ERR_TOKEN_FIND, one that is not the pair is not used, and without a private key in sight (no login,
    /// LARK_ERR_TOKEN_NOT_LOGGED_IN) none is.
    int findPublicKey(ByteView keyID, const char* name, KeySource source, Handle& key);
    /// The values of a key's public half (publicKeyValues), in one form for every source; a KCDSA private key gives
    /// none.
    int keyValueOf(Handle key, ByteString& value);
    int certValueOf(Handle cert, ByteString& value);
    /// Whether the token verifies, under the public key, what the private key signed: for a private key whose numbers
    /// the token does not show (KCDSA, or RSA on some tokens).
    bool provesPair(Handle privateKey, Handle publicKey);
    int certKeyValue(ByteView der, ByteString& value);
    int prepareSigningKey(Handle key, ck::CK_ULONG& keyType);
    /// LARK_ERR_SIGN for an empty signature, or an RSA one not of the modulus's length.
    int checkSignature(Handle key, ck::CK_ULONG keyType, ByteView signature);
    int readModulusLength(Handle privateKey, size_t& length);
    int chooseSignature(ck::CK_ULONG keyType, int hashWord, ByteView data, SignatureInput& input);
    int makeDigestInfo(int hashWord, ByteView data, ByteString& digestInfo);

    ck::CK_SESSION_HANDLE m_hSession = ck::CK_INVALID_HANDLE;
    u32 m_slot = 0;  ///< of the session
    bool m_bLogin = false;
    u64 m_loginNumber = 0;  ///< of the login that m_bLogin joined (TokenLogins)
    bool m_bInitialized = false;
    u64 m_initArgs = 0;
    /// What getCertCount found; emptied by every change of certificates or of the session.
    std::vector<Handle> m_hCertObjects;
    std::optional<bool> m_rawRsa;  ///< offersRawRsa's answer for the session
    /// decoySecret's, by key ID.
    std::map<std::string, ByteString, std::less<>> m_decoySecrets;
};

}  // namespace Halyard
