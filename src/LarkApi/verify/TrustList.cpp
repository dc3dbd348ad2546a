#include "LarkApi/verify/TrustList.h"

#include <algorithm>

#include "ASN1/ASN1Integer.h"
#include "ASN1Pkix/Oids.h"
#include "LarkApi/Configuration.h"
#include "LarkApi/directory/DirectoryAddress.h"
#include "LarkApi/directory/HttpDirectory.h"
#include "LarkApi/directory/LdapDirectory.h"
#include "LarkApi/verify/VerifyState.h"
#include "NvCrypto/AlgorithmCodes.h"
#include "NvCrypto/NvHash.h"
#include "NvProcess/cert/PCertUtil2.h"
#include "NvProcess/cert/PPublicKeyUtil.h"
#include "NvProcess/path/PCertificateTrustListsProcess.h"
#include "Platform/File.h"
#include "Util/Format.h"
#include "Util/Stopwatch.h"
#include "Util/UDatePlus.h"
#include "Util/WholeFile.h"

namespace Halyard {
namespace {

struct SubjectAlgorithm {
    const char* oid;
    int hash;
};
constexpr SubjectAlgorithm kSubjectAlgorithms[] = {{oid::kSha1, alg::kSha1},
                                                   {oid::kMd5, alg::kMd5},
                                                   {oid::kHas160, alg::kHas160},
                                                   {oid::kSha256, alg::kSha256},
                                                   {oid::kSha512, alg::kSha512}};

int checkUsage(ApiCall& call, PCertificateTrustListsProcess& list) {
    for (int index = 0; index < list.usageCount(); ++index) {
        if (list.getPolicyOID(index).text() == oid::kKisaCtlSubjectUsage) return LARK_OK;
    }
    return call.fail(LARK_ERR_BAD_CTL, "CTL의 사용 목적에 맞지 않는 주체 사용(SubjectUsage) 입니다.");
}

int checkUpdateWindow(ApiCall& call, const PCertificateTrustListsProcess& list) {
    const i64 now = call.ctx.pVerify->verificationTime();
    if (now < list.thisUpdate()) {
        return call.fail(LARK_ERR_CTL_NOT_YET_VALID,
                         formatText("인증서 신뢰 목록을 발급한 시간(%s)이 현재 시간(%s) 보다 이후입니다.",
                                    localTimeText(list.printedThisUpdate()).c_str(), localTimeText(now).c_str()));
    }
    if (list.nextUpdate() < now) {
        return call.fail(LARK_ERR_CTL_EXPIRED,
                         formatText("이미 유효기간이 지난 CTL 입니다.(현재 시간 : %s, 다음 갱신 시간 : %s)",
                                    localTimeText(now).c_str(), localTimeText(list.printedNextUpdate()).c_str()));
    }
    return LARK_OK;
}

int findSubject(ApiCall& call, PCertificateTrustListsProcess& list, ByteView root) {
    const auto* algorithm =
        std::find_if(std::begin(kSubjectAlgorithms), std::end(kSubjectAlgorithms),
                     [&](const SubjectAlgorithm& row) { return list.subjectAlgorithm() == row.oid; });
    if (algorithm == std::end(kSubjectAlgorithms)) return call.fail(LARK_ERR_UNSUPPORTED_HASH);
    NvHash hash;
    ByteString digest;
    if (hash.DigestData(algorithm->hash, root, digest) != 0) return call.failCore(LARK_ERR_DIGEST, hash);
    for (int index = 0; index < list.trustedSubjectCount(); ++index) {
        if (list.getTrustedCertHash(index) == digest) return LARK_OK;
    }
    return LARK_ERR_UNTRUSTED_ROOT;
}

/// A list vouches for roots only while its signer could itself end a path (RFC 5280, 6.1.3 (a)(2)).
int checkSignerValidity(ApiCall& call, ByteView signer) {
    const i64 now = call.ctx.pVerify->verificationTime();
    PCertUtil2 reader;
    i64 notBefore = 0;
    i64 notAfter = 0;
    if (reader.setCertificate(signer) != 0 || reader.getValidityNotBefore_value(notBefore) != 0 ||
        reader.getValidityNotAfter_value(notAfter) != 0) {
        return call.failCore(LARK_ERR_BAD_CERT_IN_SET, reader);
    }
    if (now < notBefore || notAfter < now) {
        return call.fail(
            LARK_ERR_VALIDITY_PERIOD,
            formatText("CTL 서명자 인증서의 유효기간(%s ~ %s)이 검증 시간(%s)에 유효하지 않습니다.",
                       localTimeText(notBefore).c_str(), localTimeText(notAfter).c_str(), localTimeText(now).c_str()));
    }
    return LARK_OK;
}

/// Whether one magnitude without leading zeros is below another.
bool isLower(ByteView number, ByteView than) {
    if (number.size() != than.size()) return number.size() < than.size();
    return std::lexicographical_compare(number.begin(), number.end(), than.begin(), than.end());
}

/// The SubjectPublicKeyInfo of a certificate; empty for one that does not decode.
ByteString keyOf(ByteView cert) {
    PCertUtil2 reader;
    const ByteString key = reader.getSubjectPublicKeyInfo(cert);
    return reader.status() == 0 ? key : ByteString();
}

/// A digest of a signer key and a list identifier, so that it names a file too; the key comes first in a form that
/// ends where it says, so nothing of the identifier can pass for it.
std::string sequenceKey(ByteView signerKey, ByteView listIdentifier) {
    ByteString digest;
    NvHash().DigestData(alg::kSha256, ByteString::concat({signerKey, listIdentifier}), digest);
    return digest.toHex().c_str();
}

/// The names under which a sequence is recorded, its own first. The lists of one signer key under one identifier form
/// one sequence, whichever of the trusted certificates of that key carries them and however each spells the key: a
/// re-issued root keeps its key, and its lists their numbers. So the sequence is named by the key's values
/// (publicKeyValues). Work directories of earlier versions named it by the octets of the SubjectPublicKeyInfo, one
/// sequence a spelling: those records are read too, under each spelling of the key among the trusted certificates,
/// and the highest number of them all stands.
std::vector<std::string> sequenceNamesOf(const ApiCall& call, ByteView signer, ByteView listIdentifier) {
    const ByteString signerKey = keyOf(signer);
    const std::optional<ByteString> values = publicKeyValues(signerKey);
    std::vector<std::string> names{sequenceKey(values ? values->view() : signerKey.view(), listIdentifier)};
    if (!values) return names;
    const auto addSpelling = [&](ByteView key) {
        std::string name = sequenceKey(key, listIdentifier);
        if (std::ranges::find(names, name) == names.end()) names.push_back(std::move(name));
    };
    addSpelling(signerKey);
    for (const ByteString& cert : call.ctx.pVerify->pTrustedCerts) {
        const ByteString key = keyOf(cert);
        if (isSamePublicKey(key, signerKey)) addSpelling(key);
    }
    return names;
}

/// The folder of the records, below the work directory.
constexpr char kRecordFolder[] = "cache/TrustLists";

/// Where the work directory records the highest sequenceNumber of a sequence, below the work directory: one INTEGER,
/// however large the lists grow.
std::string sequenceFileOf(const std::string& key) {
    return std::string(kRecordFolder) + '/' + key + ".seq";
}

/// The number that the work directory records for a sequence, empty when no name at all stands in the record's place.
/// Whatever does stand there but is no record of the caller's that reads as one INTEGER above zero fails: a link that
/// names nothing, another user's file or link, a folder. Taking any of them for missing would let a list that a later
/// one replaced be served again.
int recordedSequence(ApiCall& call, const std::string& relative, ByteString& number) {
    number = ByteString();
    ByteString record;
    if (const int read = readCacheFile(call.ctx.szWorkDir, relative, record); read != 0) {
        if (read == kNoCacheFile) return LARK_OK;
        return call.fail(LARK_ERR_FILE_READ,
                         "작업 디렉토리의 CTL 순서 번호 기록을 읽을 수 없습니다. (" + relative + ")");
    }
    ASN1Integer integer;
    if (!ASN1Object::isOneElement(record) || integer.fromASN1Object(record) != 0 || integer.isNegative()) {
        return call.fail(LARK_ERR_FILE_READ,
                         "작업 디렉토리의 CTL 순서 번호 기록이 올바르지 않습니다. (" + relative + ")");
    }
    ByteView magnitude = integer.getValue();
    while (magnitude.size() > 1 && magnitude.front() == 0) magnitude = magnitude.from(1);
    number = ByteString(magnitude);
    return LARK_OK;
}

/// The record could not be kept: the text names the error of the step that failed.
int failToRecord(ApiCall& call, const std::string& file) {
    const int error = platform::lastFileError();
    return call.fail(
        LARK_ERR_FILE_WRITE,
        formatText("작업 디렉토리에 CTL 순서 번호를 기록할 수 없습니다. (%s, lastError : %d)", file.c_str(), error));
}

/// Refuses a list older than the newest one of its sequence that the handle or its work directory has seen, so that
/// a list which a later one replaced cannot be served again while it is still within its dates. A newer one is
/// remembered in both, and taken only once the work directory records it: a record that cannot be written refuses the
/// list, as one that cannot be read does, or a later handle would take back the list that this one replaced.
///
/// The record is read, compared and written under one lock that every thread and process of the work directory
/// takes, so that what is written is above what stands there at the time of writing: two lists checked at once cannot
/// leave the lower number behind. Whoever else may change the names of the work directory, cache or cache/TrustLists
/// could move the record away, so no record is taken there.
int checkSequence(ApiCall& call, PCertificateTrustListsProcess& list, ByteView signer) {
    const ByteView number = list.sequenceNumber();
    if (list.status() != 0) return call.failCore(LARK_ERR_BAD_CTL, list);
    const std::vector<std::string> names = sequenceNamesOf(call, signer, list.listIdentifier());
    const std::string& key = names.front();
    const std::string file = sequenceFileOf(key);
    // Another holder is waited for no longer than the handle waits for a server.
    const platform::LockedFolder folder(call.ctx.szWorkDir.empty() ? "/" : call.ctx.szWorkDir.c_str(), kRecordFolder,
                                        getTimeout(call));
    if (folder.state() == platform::LockedFolder::State::NotPrivate) {
        return call.fail(LARK_ERR_FILE_READ,
                         "작업 디렉토리 또는 그 아래 CTL 기록 폴더를 다른 사용자가 바꿀 수 있습니다. (" + file + ")");
    }
    if (folder.state() == platform::LockedFolder::State::Busy) {
        return call.fail(LARK_ERR_FILE_WRITE, "CTL 기록 폴더의 잠금을 다른 곳에서 놓지 않습니다. (" + file + ")");
    }
    if (folder.state() != platform::LockedFolder::State::Locked) return failToRecord(call, file);
    ByteString ownRecord;
    if (const int status = recordedSequence(call, file, ownRecord)) return status;
    ByteString& seen = call.ctx.pVerify->trustListSequences[key];
    if (isLower(seen, ownRecord)) seen = ownRecord;
    for (size_t index = 1; index < names.size(); ++index) {
        ByteString earlier;
        if (const int status = recordedSequence(call, sequenceFileOf(names[index]), earlier)) return status;
        if (isLower(seen, earlier)) seen = earlier;
    }
    if (isLower(number, seen)) {
        return call.fail(LARK_ERR_CTL_REPLAYED,
                         formatText("CTL의 순서 번호(0x%s)가 이미 확인한 CTL의 순서 번호(0x%s)보다 작습니다.",
                                    ByteString(number).toHex().c_str(), seen.toHex().c_str()));
    }
    if (isLower(ownRecord, number)) {
        ASN1Integer record;
        record.setUnsignedValue(number);
        if (writeCacheFile(call.ctx.szWorkDir, file, record.toASN1Object()) != 0) return failToRecord(call, file);
    }
    seen = number;
    return LARK_OK;
}

/// The certificate of `trustedRoot`'s key that signed the list: that root, or another trusted certificate of the same
/// key, such as a re-issued root. The list's own certificates are unsigned, and one of them may be chosen for the
/// signer identifier first, so when that is none of these each is offered in its place: certificates of one key may
/// share the subject key identifier that names the signer (RFC 5652, 5.3). Empty when none verifies the list.
ByteString trustedSignerOf(const ApiCall& call, ByteView ctl, const PCertificateTrustListsProcess& list,
                           ByteView trustedRoot) {
    if (list.signerCert() == trustedRoot) return ByteString(trustedRoot);
    const ByteString key = keyOf(trustedRoot);
    if (key.empty()) return {};
    // One key however it is spelt: rsaEncryption with NULL parameters or none, either identifier of KCDSA.
    std::vector<ByteView> sameKey{trustedRoot};
    for (const ByteString& cert : call.ctx.pVerify->pTrustedCerts) {
        if (cert != trustedRoot && isSamePublicKey(keyOf(cert), key)) sameKey.emplace_back(cert);
    }
    if (std::ranges::find(sameKey, ByteView(list.signerCert())) != sameKey.end()) return list.signerCert();
    for (const ByteView candidate : sameKey) {
        PCertificateTrustListsProcess offered;
        offered.addSignerCert(candidate);
        offered.preferGivenSigners();
        if (offered.parseCTL(ctl) == 0 && offered.signerCert() == candidate) return ByteString(candidate);
    }
    return {};
}

bool fetchTraced(const ApiCall& call, ByteView root, TrustLists& fetched) {
    if (fetchCTL(call, root, fetched) == LARK_OK) return true;
    call.exam().print("    +- 실패 ... (원인 : %s)", call.ctx.pszLastMsg.c_str());
    return false;
}

/// One trusted root's part in the search.
struct Question {
    ByteView pathRoot;
    ByteView trustedRoot;
    bool isLastRoot;
};

int verifyTraced(const ApiCall& call, ByteView ctl, const Question& question, bool isFirstList) {
    call.exam().print("  +- CTL 검증");
    const int status = verifyCTL(call, ctl, question.pathRoot, question.trustedRoot);
    const LogLine line = call.exam();
    if (status == LARK_OK) {
        line.print("   +- 성공 ...");
    } else if (status == LARK_ERR_UNTRUSTED_ROOT) {
        line.print("   +- 실패 ... (원인 : 해당 최상위 인증기관 인증서를 신뢰하지 않음)");
    } else if (isFirstList) {
        line.print("   +- 실패 ... (원인 : %s)", call.ctx.pszLastMsg.c_str());
    } else if (status == LARK_ERR_CTL_UNTRUSTED) {
        line.print("   +- 실패 ... (원인 : 신뢰하는 최상위 인증기관에서 발급한 CTL이 아님)");
    } else {
        line.print("   +- 실패 ...");
    }
    return status;
}

/// An entry may hold lists under several keys of a root, all read with one search. A sound first list has the last
/// word; after an unusable one the others are tried, and an HTTP address, which has one list, is asked once more.
int askTrustedRoot(const ApiCall& call, const Question& question) {
    TrustLists fetched;
    if (!fetchTraced(call, question.trustedRoot, fetched)) return LARK_ERR_UNTRUSTED_ROOT;
    const int first = verifyTraced(call, fetched.lists.front(), question, true);
    if (first == LARK_OK || first == LARK_ERR_UNTRUSTED_ROOT) return first;
    if (!fetched.isHttp && fetched.lists.size() == 1) return first;

    if (fetched.isHttp && !fetchTraced(call, question.trustedRoot, fetched)) {
        return question.isLastRoot ? call.ctx.nLastError : LARK_ERR_UNTRUSTED_ROOT;
    }
    for (size_t value = fetched.isHttp ? 0 : 1; value < fetched.lists.size(); ++value) {
        const int status = verifyTraced(call, fetched.lists[value], question, false);
        if (status != LARK_ERR_UNTRUSTED_ROOT && status != LARK_ERR_CTL_UNTRUSTED) return status;
    }
    return LARK_ERR_UNTRUSTED_ROOT;
}

}  // namespace

int fetchCTL(ApiCall call, ByteView root, TrustLists& fetched) {
    fetched = {};
    call.exam().print("  +- CTL 획득");
    call.exam().print("   +- 환경파일을 이용하여 CTL 획득");
    PCertUtil2 reader;
    const ByteString dn = reader.getSubjectDN(root);
    const ByteString name = reader.getSubject(root);
    if (reader.status() != 0) return call.failCore(LARK_ERR_BAD_CERT, reader);
    std::string address;
    DirectoryUrl url;
    if (const int status = resolveTrustListAddress(call, dn, name, address, url)) return status;
    call.exam().print("    +- 획득할 CTL 위치 :%s?%s", foreignText(address).c_str(), ldap_attribute::kTrustList);

    const Stopwatch stopwatch;
    fetched.isHttp = url.scheme == DirectoryUrl::Scheme::Http;
    if (fetched.isHttp) {
        if (const int status = fetchByHttp(call, url, fetched.lists.emplace_back())) return status;
    } else if (const int status = fetchByLdap(call, url, ldap_attribute::kTrustList, fetched.lists)) {
        return status;
    }
    call.exam().print("   +- 성공 ... (소요시간 : %-2.4fs)", stopwatch.seconds());
    return LARK_OK;
}

int verifyCTL(ApiCall call, ByteView ctl, ByteView pathRoot, ByteView trustedRoot) {
    PCertificateTrustListsProcess list;
    list.addSignerCert(trustedRoot);
    if (list.parseCTL(ctl) != 0) return call.failCore(LARK_ERR_BAD_CTL, list);
    if (const int status = checkUsage(call, list)) return status;
    if (const int status = checkUpdateWindow(call, list)) return status;
    if (list.signerCert().empty()) return call.fail(LARK_ERR_CTL_NO_SIGNER);
    const ByteString signer = trustedSignerOf(call, ctl, list, trustedRoot);
    if (signer.empty()) return call.fail(LARK_ERR_CTL_UNTRUSTED);
    if (const int status = checkSignerValidity(call, signer)) return status;
    if (const int status = checkSequence(call, list, signer)) return status;
    return findSubject(call, list, pathRoot);
}

int findTrustByCTL(ApiCall call, ByteView pathRoot) {
    call.exam().print(" +- CTL을 이용한 신뢰여부 확인");
    const std::vector<ByteString>& trustedRoots = call.ctx.pVerify->pTrustedCerts;
    for (const ByteString& root : trustedRoots) {
        PCertUtil2 reader;
        reader.getSubjectDN(root);
        if (reader.status() != 0) {
            return call.failCore(LARK_ERR_BAD_CERT_IN_SET,
                                 "지정된 신뢰하는 최상위 인증기관 인증서 중에 잘못된 형식의 인증서가 있습니다.",
                                 reader);
        }
        const int status = askTrustedRoot(call, {pathRoot, root, &root == &trustedRoots.back()});
        if (status != LARK_ERR_UNTRUSTED_ROOT) return status;
    }
    return LARK_ERR_UNTRUSTED_ROOT;
}

}  // namespace Halyard
