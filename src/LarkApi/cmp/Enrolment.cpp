#include "LarkApi/cmp/Enrolment.h"

#include <algorithm>

#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/CertChecks.h"
#include "LarkApi/PKCS11/TokenExports.h"
#include "LarkApi/cmp/Arguments.h"
#include "LarkApi/crypt/DomainParams.h"
#include "LarkApi/crypt/Options.h"
#include "LarkApi/directory/HttpDirectory.h"
#include "LarkApi/directory/LdapDirectory.h"
#include "NvCrypto/NvRandom.h"
#include "NvProcess/cert/PCertUtil.h"
#include "NvProcess/cert/PCertUtil2.h"
#include "NvProcess/cert/PPublicKeyUtil.h"
#include "NvProcess/keys/PCryptUtil.h"
#include "NvProcess/keys/PPrivateKey.h"
#include "Util/Format.h"
#include "Util/Text.h"
#include "Util/WholeFile.h"
#include "lark/media.h"

namespace Halyard {
namespace {

constexpr int kVidRandomLength = 20;

/// These authorities know the number from the registration, and expect a placeholder.
const char* identificationNumberFor(int caCode, const char* given) {
    switch (caCode) {
        case cacode::kNone: return given;
        case cacode::kCa2: return "1234561234563";
        case cacode::kCa3: return "1234561234567";
        default: return "1111112222222";
    }
}

bool isRemote(const char* location) {
    const std::string scheme = asciiLower(std::string_view(location).substr(0, 4));
    return scheme == "http" || scheme == "ldap";
}

int loadCaEncryptionCert(ApiCall& call, const char* location, ByteString& cert) {
    if (!isRemote(location)) {
        if (readWholeFile(location, cert, LARK_DISK_MAX_KEY_OR_CERT_SIZE) == 0) return LARK_OK;
        return call.fail(LARK_ERR_FILE_READ, formatText(msg::kFileReadFormat, location));
    }
    DirectoryUrl url;
    if (const int status = splitDirectoryURL(call, location, url)) return status;
    if (url.scheme == DirectoryUrl::Scheme::Http) return fetchByHttp(call, url, cert);
    std::vector<ByteString> values;
    if (const int status = fetchByLdap(call, url, ldap_attribute::kUserCertificate, values)) return status;
    cert = std::move(values.front());
    return LARK_OK;
}

}  // namespace

// The authority may have made the key, or sent back the one that it keeps: whatever it sent has to be the private half
// of the certificate's key before it takes the place of one, and a key that a key file would open: n and e alone say
// nothing of the CRT values that every private operation uses.
int checkKeyPair(ApiCall& call, const Credential& credential) {
    if (credential.key.empty()) return LARK_OK;
    PCryptUtil pair;
    if (!PPrivateKey::isSound(credential.key)) {
        return call.fail(LARK_ERR_KEY_PAIR_MISMATCH,
                         formatText("CA가 보낸 %s 개인키의 값들이 서로 맞지 않습니다.", credential.type.c_str()));
    }
    if (pair.verifyKeyPairsWithCert(credential.cert, credential.key) == 0) return LARK_OK;
    return call.failCore(
        LARK_ERR_KEY_PAIR_MISMATCH,
        formatText("CA가 보낸 %s 개인키가 인증서의 공개키와 쌍을 이루지 않습니다.", credential.type.c_str()), pair);
}

void logIdentityInputs(const ApiCall& call, IdentityInputs inputs) {
    call.info().print("(IN) IDN = %s, CaCert = %s", isAbsent(inputs.idn) ? "NULL" : kMask,
                      isAbsent(inputs.caCertLocation) ? "NULL" : inputs.caCertLocation);
}

void Enrolment::chooseDomain() {
    if (store().m_bsAlgName != keyname::kKcdsa) return;
    const DomainParams domain = getDomainParams(store().m_nAlgInfo);
    if (!domain.p.empty()) store().setPQG(domain.p, domain.q, domain.g);
}

int Enrolment::prepareIdentityData(IdentityInputs inputs) {
    const char* idn = identificationNumberFor(store().m_nCACode, inputs.idn);
    if (!isAbsent(idn)) store().m_bsIDN = idn;
    if (store().m_bsIDN.empty()) return LARK_OK;
    if (!isAbsent(inputs.caCertLocation)) {
        ByteString cert;
        if (const int status = loadCaEncryptionCert(call(), inputs.caCertLocation, cert)) return status;
        // The caller's own file is the caller's choice; what a directory or a web server hands out may come from
        // anyone on the way, and takes the place of the certificate that the authority's answer vouches for.
        if (isRemote(inputs.caCertLocation)) {
            if (const int status = m_exchange.checkIdentityCert(cert)) return status;
        }
        store().m_bsCaEncCert = std::move(cert);
    }
    NvRandom random;
    if (random.GenerateRandom(alg::kRandom, kVidRandomLength, store().m_bsRandomNum) != 0) {
        return call().failCore(m_wording.badRequest, random);
    }
    if (store().m_nHashAlg != alg::kSha1 || chosenHash(call().ctx)) return LARK_OK;
    return hashAlgFromSigAlg(call(), store().m_bsCaEncCert, store().m_nHashAlg);
}

int Enrolment::checkReceivers(const Receivers& receivers) {
    for (const Receivers::Output& output : receivers.sign) {
        if (!output.string) return call().nullPointer(output.name);
    }
    for (const Receivers::Output& output : store().wantsKmCert() ? receivers.km : std::vector<Receivers::Output>()) {
        if (!output.string) return call().nullPointer(output.name);
    }
    if (receivers.takesOthers) return LARK_OK;
    // One under the name of a pair is refused as the answer's fault once it comes.
    const auto isOther = [](const PCMPCodeBase::OtherCert& other) { return Credential{other.genCert}.isOther(); };
    if (std::ranges::none_of(store().m_others, isOther)) return LARK_OK;
    return call().fail(LARK_ERR_CMP_SPECIAL_CERT,
                       "CA가 더 발급하려는 인증서를 받을 곳이 없습니다: 인증서 목록을 받는 함수를 쓰십시오.");
}

int Enrolment::requireLocalKmKey() {
    if (!store().wantsKmCert() || (store().m_ucKmKeyGen && !store().m_ucKmKeyBackup)) return LARK_OK;
    return call().failCore(m_wording.badRequest, "A KM key in Token can't be generated or archived by CA.");
}

int Enrolment::genTokenKeyPairForCmp() {
    if (const int status = requireLocalKmKey()) return status;
    store().m_ucTokenKeyGen = true;
    if (const int status = generate(TokenKeyUsage::Signing, sign)) return status;
    store().setSignKeyPair({}, sign.publicKeyInfo);
    if (store().wantsKmCert()) {
        if (const int status = generate(TokenKeyUsage::KeyManagement, km)) return status;
        store().setKmKeyPair({}, km.publicKeyInfo);
    }
    return LARK_OK;
}

int Enrolment::generate(TokenKeyUsage usage, TokenPair& pair) {
    const bool isSigning = usage == TokenKeyUsage::Signing;
    const bool isRsa = store().m_bsAlgName == keyname::kRsa;
    if (!isRsa && !(isSigning && store().m_bsAlgName == keyname::kKcdsa)) {
        return call().fail(LARK_ERR_UNSUPPORTED_KEY_ALGORITHM,
                           isSigning ? "Only RSA, KCDSA (For SIGN) supported." : "Only RSA (For KM) supported.");
    }
    NvCryptoki& token = tokenOf(call());
    const auto bits = static_cast<u16>(store().m_nAlgInfo);
    const int status =
        isRsa ? token.generateRSAKeyPair(usage, bits, pair.keyId) : token.generateKCDSAKeyPair(usage, bits, pair.keyId);
    if (status != LARK_OK) return checkToken(call(), status);
    m_uncertifiedKeyIds.push_back(pair.keyId);
    return checkToken(call(), token.readPublicKeyInfo(pair.keyId, pair.publicKeyInfo));
}

int Enrolment::keepTokenPair(const Credential& inForce) {
    if (const int status = requireLocalKmKey()) return status;
    PCertUtil2 reader;
    TokenPair& pair = inForce.isSign() ? sign : km;
    pair.keyId = inForce.keyId;
    pair.publicKeyInfo = reader.getSubjectPublicKeyInfo(inForce.cert);
    return reader.status() == 0 ? LARK_OK : call().failCore(LARK_ERR_BAD_CERT, reader);
}

int Enrolment::makeTokenPop() {
    const int hash = store().m_nHashAlg;
    for (TokenPair* pair : {&sign, &km}) {
        if (pair->publicKeyInfo.empty()) continue;
        PCryptUtil proof;
        ByteString toBeSigned;
        ByteString signature;
        if (proof.makeTBSDataForPOP(pair->publicKeyInfo, {}, toBeSigned) != 0) {
            return call().failCore(LARK_ERR_CMP_MAKE_POP, proof);
        }
        if (const int status = checkToken(call(), tokenOf(call()).sign(pair->keyId, hash, toBeSigned, signature)))
            return status;
        if (proof.composePOP(pair->publicKeyInfo, hash, signature, pair->pop) != 0) {
            return call().failCore(LARK_ERR_CMP_MAKE_POP, proof);
        }
    }
    return LARK_OK;
}

void Enrolment::discardNewPairs() {
    for (const ByteString& keyId : m_uncertifiedKeyIds) tokenOf(call()).deleteCertAndKeys(keyId);
}

int Enrolment::accept(KeyPlace place, Issued& issued) {
    // Whatever can fail here is tried before the authority is told that all is well. A new pair gets its certificate
    // at once, and loses it with the pair where the authority is not told; a pair in force keeps its certificate until
    // the authority is, and the token is first found to have room for the new one.
    if (const int status = collect(issued.credentials)) return status;
    std::vector<Credential*> inForce;
    if (place == KeyPlace::Token) {
        for (Credential& credential : issued.credentials) {
            if (credential.isOther()) continue;
            const bool isNew = credential.keyId.empty() || std::ranges::count(m_uncertifiedKeyIds, credential.keyId);
            const ByteView random = credential.isSign() ? store().m_bsRandomNum.view() : ByteView();
            const int status = isNew ? writeToToken(credential)
                                     : checkToken(call(), tokenOf(call()).probeRoom(credential.cert, random));
            if (status != LARK_OK) return status;
            if (!isNew) inForce.push_back(&credential);
        }
    }
    if (const int status = m_exchange.confirm(m_wording.confirmLabel)) return status;
    for (const Credential& credential : issued.credentials) logIssued(credential);
    if (const int status = replaceInForce(inForce, issued.credentials)) return status;
    for (const Credential& credential : issued.credentials) std::erase(m_uncertifiedKeyIds, credential.keyId);
    issued.caPubs = store().m_bsCaPubs;
    logData(call().info(), "(OUT) CaPubs", issued.caPubs);
    return LARK_OK;
}

int Enrolment::collect(Credentials& credentials) {
    PCMPCodeBase& keys = store();
    const auto add = [&](Credential credential, ByteView requested, const auto& getKey) -> int {
        if (credential.cert.empty()) return LARK_OK;
        if (const int status = checkPublicKey(credential.cert, requested)) return status;
        if (const int status = checkUsage(credential)) return status;
        if (const int status = checkIssuedBy(credential.cert)) return status;
        if (getKey(credential.key) != 0)
            return call().failCore(requested.empty() ? m_wording.badAnswer : LARK_ERR_DECRYPT, keys);
        if (credential.key.empty() && credential.keyId.empty()) {
            return call().failCore(m_wording.badAnswer, "The private key does not exist.");
        }
        if (const int status = checkKeyPair(call(), credential)) return status;
        credentials.push_back(std::move(credential));
        return LARK_OK;
    };

    // A KM key that the authority once made is kept without being named in the request.
    const bool isKmKeyImplied = !keys.m_ucKeyUpdate && keys.m_bsKmPubKeyInfo.empty();
    const ByteString kmKey =
        isKmKeyImplied ? PCertUtil2().getSubjectPublicKeyInfo(keys.m_bsOldKmCert) : keys.m_bsKmPubKeyInfo;
    int status = add({ByteString(Credential::kSign), keys.m_bsSignCert, {}, sign.keyId}, keys.m_bsSignPubKeyInfo,
                     [&](ByteString& key) { return keys.getSignPrivateKeyInfo(key); });
    if (status != LARK_OK) return status;
    status = add({ByteString(Credential::kKm), keys.m_bsKmCert, {}, km.keyId}, kmKey,
                 [&](ByteString& key) { return keys.getKmPrivateKeyInfo(key); });
    for (int index = 0; status == LARK_OK && index < keys.otherCertCnt(); ++index) {
        const PCMPCodeBase::OtherCert& other = keys.m_others[index];
        // Under one of these names it would take the place of that pair, and lose its key.
        if (!Credential{other.genCert}.isOther()) {
            return call().failCore(m_wording.badAnswer, "The type of other certificate is sign or km.");
        }
        status = add({other.genCert, other.cert}, other.pubKeyInfo,
                     [&](ByteString& key) { return keys.getOtherPrivateKeyInfo(index, key); });
    }
    if (status != LARK_OK) return status;
    if (credentials.empty()) return call().failCore(m_wording.badAnswer, "The certificate does not exist.");
    if (const int checked = checkKeysApart(credentials)) return checked;
    if (const int checked = checkSubjects(credentials)) return checked;
    return joinRandom(credentials.front());
}

// A pair is stored by its key: on a token the KM certificate of the signing key would take the place of the signing
// certificate, which would then be stored nowhere.
int Enrolment::checkKeysApart(const Credentials& credentials) {
    if (!holdsOneKeyForTwo(credentials)) return LARK_OK;
    return call().failCore(m_wording.badAnswer, "The KM certificate is for the key of the signing certificate.");
}

/// A signing key in software carries the identity random of the request, as a token keeps it beside the key.
int Enrolment::joinRandom(Credential& first) {
    const ByteString& random = store().m_bsRandomNum;
    if (!first.isSign() || first.key.empty() || random.empty()) return LARK_OK;
    PPrivateKey holder;
    return holder.setRandomNumber(first.key, random) == 0 ? LARK_OK : call().failCore(LARK_ERR_BAD_PRIVATE_KEY, holder);
}

// The certificate that the genp carried, trusted by now, is the authority's: what it issues is signed by its key and
// names it as the issuer.
int Enrolment::checkIssuedBy(ByteView cert) {
    if (sameName(store().m_bsCaCert, NameOf::Subject, cert, NameOf::Issuer) && certifies(store().m_bsCaCert, cert)) {
        return LARK_OK;
    }
    return call().failCore(m_wording.badAnswer, "The certificate is not issued by the key of the CA certificate.");
}

// A renewal keeps the subject of the certificate renewed; an enrolment's request names none, so the certificate for key
// management names that of the one for signing.
int Enrolment::checkSubjects(const Credentials& credentials) {
    const ByteString* renewed = m_exchange.vouchedCert();
    const auto signing = std::ranges::find_if(credentials, &Credential::isSign);
    if (!renewed && signing == credentials.end()) return LARK_OK;
    const ByteView expected = renewed ? ByteView(*renewed) : ByteView(signing->cert);
    for (const Credential& credential : credentials) {
        if (!renewed && !credential.isKm()) continue;
        if (!sameName(credential.cert, NameOf::Subject, expected, NameOf::Subject)) {
            return call().failCore(m_wording.badAnswer, "The certificate names another subject.");
        }
    }
    return LARK_OK;
}

// A pair is stored as what it was asked for, so its certificate has to certify that.
int Enrolment::checkUsage(const Credential& credential) {
    if (credential.isOther()) return LARK_OK;
    PCertUtil cert;
    if (cert.parseCertificate(credential.cert) == 0 && NvCryptoki::serves(cert, usageOf(credential))) return LARK_OK;
    return call().failCore(
        m_wording.badAnswer,
        formatText("The %s certificate does not allow what its key was asked for.", credential.type.c_str()));
}

// The key itself is compared, by its values, since an authority may spell its algorithm otherwise.
int Enrolment::checkPublicKey(ByteView cert, ByteView requested) {
    PCertUtil2 reader;
    if (reader.setCertificate(cert) != 0) return call().failCore(m_wording.badAnswer, reader);
    if (requested.empty()) return LARK_OK;
    const ByteString given = reader.getSubjectPublicKeyInfo();
    if (reader.status() == 0 && isSamePublicKey(given, requested)) return LARK_OK;
    return call().failCore(m_wording.badAnswer, "The certificate is not for the requested public key.");
}

int Enrolment::writeToToken(Credential& credential) {
    NvCryptoki& token = tokenOf(call());
    const bool isImport = credential.keyId.empty();
    int status = isImport ? token.writeCertAndPriKey(credential.cert, credential.key, usageOf(credential))
                          : token.writeCertForKeyPair(credential.keyId, usageOf(credential), credential.cert);
    credential.keyId = token.m_bsKeyID;
    // An imported pair is as new as a generated one until its certificate is confirmed.
    if (status == LARK_OK && isImport && !std::ranges::count(m_uncertifiedKeyIds, credential.keyId)) {
        m_uncertifiedKeyIds.push_back(credential.keyId);
    }
    if (status == LARK_OK && credential.isSign() && !store().m_bsRandomNum.empty()) {
        status = token.writeRandomForVID(store().m_bsRandomNum);
    }
    return checkToken(call(), status);
}

TokenKeyUsage Enrolment::usageOf(const Credential& credential) {
    return credential.isSign() ? TokenKeyUsage::Signing : TokenKeyUsage::KeyManagement;
}

// The authority has issued, and has been told so: a write that fails now is undone, the new pairs go with the
// caller's discardNewPairs, and the caller learns which certificates were issued.
int Enrolment::replaceInForce(const std::vector<Credential*>& inForce, const Credentials& issued) {
    if (inForce.empty()) return LARK_OK;  // and in software there is no token
    NvCryptoki& token = tokenOf(call());
    struct Previous {
        const Credential* credential;
        ByteString cert;
        std::optional<ByteString> random;
    };
    std::vector<Previous> previous;
    int status = LARK_OK;
    for (Credential* credential : inForce) {
        Previous& before = previous.emplace_back(Previous{credential, {}, std::nullopt});
        status = token.readCert(credential->keyId, before.cert);
        if (status == LARK_OK && credential->isSign()) {
            ByteString random;
            const int read = token.readRandomForVID(credential->keyId, random);
            if (read == LARK_OK) before.random = std::move(random);
            if (read != LARK_OK && read != LARK_ERR_TOKEN_NO_OBJECT) status = read;
        }
        if (status == LARK_OK) status = writeToToken(*credential);
        if (status != LARK_OK) break;
    }
    if (status == LARK_OK) return LARK_OK;

    const ByteString reason = token.errorText();
    // What is written replaces what is there, the new object beside the old until it is in, so a full token takes it,
    // and a token that takes no write keeps the new certificate rather than none.
    std::string kept;
    const auto keeps = [&](const Credential& credential, const char* what) {
        kept += formatText("%snew %s %s", kept.empty() ? "; the token keeps the " : " and the ",
                           credential.type.c_str(), what);
    };
    for (auto each = previous.rbegin(); each != previous.rend(); ++each) {
        const Credential& credential = *each->credential;
        const ByteString& keyId = credential.keyId;
        ByteString current;
        if (!each->cert.empty() && (token.readCert(keyId, current) != LARK_OK || current != each->cert) &&
            token.writeCertForKeyPair(keyId, usageOf(credential), each->cert) != LARK_OK) {
            keeps(credential, "certificate");
            continue;  // and the random that goes with it
        }
        if (!credential.isSign() || store().m_bsRandomNum.empty()) continue;
        ByteString random;
        const bool unchanged = each->random
                                   ? token.readRandomForVID(keyId, random) == LARK_OK && random == *each->random
                                   : token.readRandomForVID(keyId, random) == LARK_ERR_TOKEN_NO_OBJECT;
        if (unchanged) continue;
        token.m_bsKeyID = keyId;
        if ((each->random ? token.writeRandomForVID(*each->random) : token.deleteRandomForVID(keyId)) != LARK_OK) {
            keeps(credential, "random");
        }
    }
    return call().fail(LARK_ERR_CMP_ISSUED_NOT_STORED,
                       formatText("CA issued %s, but the token could not keep it: %s%s", serialsOf(issued).c_str(),
                                  reason.c_str(), kept.c_str()));
}

std::string Enrolment::serialsOf(const Credentials& credentials) {
    std::string serials;
    for (const Credential& credential : credentials) {
        PCertUtil2 reader;
        const ByteString& serial = reader.getRawSerialNo(credential.cert);
        serials += formatText("%s%s certificate %s", serials.empty() ? "" : ", ", credential.type.c_str(),
                              reader.status() == 0 ? toHex(serial).c_str() : "?");
    }
    return serials;
}

void Enrolment::logIssued(const Credential& credential) const {
    const LogLine line = call().info();
    if (credential.isOther()) line.print("(OUT) %s%s CertAndKey", m_wording.outputPrefix, credential.type.c_str());
    const char* kind = credential.isKm() ? "Km" : "Sign";
    const std::string label = formatText("(OUT) %s%s", m_wording.outputPrefix, credential.isOther() ? "" : kind);
    logData(line, label + "Cert", credential.cert);
    if (!credential.key.empty()) line.length(label + "PriKey", credential.key.size());
}

}  // namespace Halyard
