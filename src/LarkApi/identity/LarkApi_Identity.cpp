// No log line here shows an identification number, a random number or the hash of the two.

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/identity/IvsExchange.h"
#include "NvCrypto/NvHash.h"
#include "NvProcess/cert/PCertUtil2.h"
#include "NvProcess/cert/PSubAltNameUtil.h"
#include "NvProcess/keys/PIdentifyDataUtil.h"
#include "NvProcess/keys/PPrivateKey.h"
#include "Platform/SecureMemory.h"
#include "lark/identity.h"

using namespace Halyard;

namespace {

constexpr char kNeedRandom[] = "랜덤값을 지정해 주세요.";
constexpr char kNeedIdn[] = "주민(사업자)등록번호(IDN)를 지정해 주세요.";

// What a certificate says about its holder's identity: the virtual ID and the algorithm code of
// the hash that it was made with.
struct Vid {
    int hash = 0;
    ByteString virtualId;
};

// Tells a certificate that has no virtual ID from one that cannot be read. Callers pass a nonzero
// result only and sort out a mismatch beforehand, since here it would be reported as a bad
// certificate.
int failReadingVid(ApiCall& call, int result, Cause reader, Site site = {}) {
    if (result == ProcessBase::kNotExist) return call.fail(LARK_ERR_NO_VID, {}, site);
    return call.failCore(LARK_ERR_BAD_CERT, reader, site);
}

// Descends in three steps: the subject alternative name extension, the identification data inside
// it, then the hash code and virtual ID inside that. If either of the first two is not there, the
// result is LARK_ERR_NO_VID; once the data is found, failing to parse it means a bad certificate.
int getIdentifyDataFromCert(ApiCall& call, ByteView cert, Vid& vid) {
    PCertUtil2 certReader;
    // The call returns the value and not a status, so the outcome has to be asked of the reader
    // before altNames is used.
    const ByteView altNames = certReader.getExtensionValue(cert, oid::kSubjectAltName);
    if (const int result = certReader.status()) return failReadingVid(call, result, certReader);

    PSubAltNameUtil nameReader;
    ByteString identifyData;
    if (const int result = nameReader.getIdentifydata(altNames, identifyData))
        return failReadingVid(call, result, nameReader);

    PIdentifyDataUtil parser;
    ByteString realName;
    ByteString encoded;
    // realName is filled only because the parser hands it out; just the encoded part is used
    // further.
    if (parser.parseIdentifyData(identifyData, realName, encoded) != 0 ||
        parser.parseVID(encoded, vid.hash, vid.virtualId) != 0) {
        return call.failCore(LARK_ERR_BAD_CERT, parser);
    }
    return LARK_OK;
}

// For callers that have both the identification number and the random number. Only the length of
// the random number is logged, and of the identification number only that it was given.
int verifyByIdentity(ApiCall& call, ByteView cert, const HolderIdentity& identity) {
    call.info().print("(IN) IDN");
    call.info().length("(IN) Random", identity.randomNum.size());
    PIdentifyDataUtil verifier;
    const int result = verifier.verifyVIDWithCert(identity, cert);
    // Must be tested before failReadingVid, which knows no mismatch.
    if (result == PIdentifyDataUtil::kVidDiffers) return call.fail(LARK_ERR_VID_MISMATCH);
    return result == 0 ? LARK_OK : failReadingVid(call, result, verifier);
}

// For callers that hold the hash of identification number and random number instead of the two
// themselves. That hash is digested once more, with the algorithm that the certificate names, and
// the result has to equal the certificate's virtual ID.
int verifyByHash(ApiCall& call, ByteView cert, ByteView identityHash) {
    call.info().length("(IN) Random(HashOfIDN_R)", identityHash.size());
    Vid vid;
    if (const int status = getIdentifyDataFromCert(call, cert, vid)) return status;
    call.info().print("getVirtualID HashAlg = %d", vid.hash);
    NvHash hasher;
    ByteString digest;
    if (hasher.DigestData(vid.hash, identityHash, digest) != 0) return call.failCore(LARK_ERR_DIGEST, hasher);
    // Compared in constant time, so that the duration does not tell how much of the digest agreed.
    return constantTimeEqual(digest, vid.virtualId) ? LARK_OK : call.fail(LARK_ERR_VID_MISMATCH);
}

}  // namespace

// Reads the random number stored in a private key; LARK_VID_Verify and the other calls here take
// it as Random.
int LARK_VID_GetRandomFromPriKey(LarkApiContext* ctx, const LarkBinStr* PrivateKey, LarkBinStr* pRandom) {
    return runExport(ctx, __func__, [&](ApiCall& call) -> int {
        if (isAbsent(PrivateKey)) return call.badArgument(msg::kNeedPrivateKey);
        if (!pRandom) return call.nullPointer("pRandom");
        ByteString key(view(PrivateKey));
        call.info().length("(IN) PrivateKey", key.size());

        PPrivateKey reader;
        ByteString random;
        const int result = reader.getRandomNumber(key, random, PPrivateKey::Attribute::Keep);
        // A readable key may simply hold no random number; that has its own status, apart from a
        // key that cannot be read.
        if (result == PPrivateKey::kNotExist) return call.fail(LARK_ERR_NO_VID_RANDOM);
        if (result != 0) return call.failCore(LARK_ERR_BAD_PRIVATE_KEY, reader);
        call.info().length("(OUT) Random", random.size());
        // The output is filled only here, so a failure above leaves it as these lines found it.
        // The length is logged first because the move takes the content out of `random`.
        moveInto(*pRandom, std::move(random));
        return LARK_OK;
    });
}

// The certificate is needed for the hash algorithm that its virtual ID names. The virtual ID
// itself is not compared, so LARK_OK does not say that IDN belongs to the certificate.
int LARK_VID_HashOfIDN_R(LarkApiContext* ctx, const LarkBinStr* Cert, const LarkBinStr* Random, const char* IDN,
                         LarkBinStr* pHash) {
    return runExport(ctx, __func__, [&](ApiCall& call) -> int {
        if (isAbsent(Cert)) return call.badArgument(msg::kNeedCert);
        if (isAbsent(Random)) return call.badArgument(kNeedRandom);
        if (isAbsent(IDN)) return call.badArgument(kNeedIdn);
        if (!pHash) return call.nullPointer("pHash");
        call.info().print("(IN) IDN");
        call.info().length("(IN) Random", view(Random).size());
        logData(call.info(), "(IN) Cert", view(Cert));

        Vid vid;
        if (const int status = getIdentifyDataFromCert(call, view(Cert), vid)) return status;
        PIdentifyDataUtil maker;
        ByteString digest;
        // The algorithm comes from the certificate, so a hash made for one certificate may not fit
        // another of the same holder.
        if (maker.makeVirtualID({IDN, view(Random)}, vid.hash, 1, digest) != 0)
            return call.failCore(LARK_ERR_BAD_CERT, maker);
        call.info().length("(OUT) HashValue", digest.size());
        moveInto(*pHash, std::move(digest));
        return LARK_OK;
    });
}

// Random has two meanings: with IDN it is the random number from the private key; without IDN it
// is the hash that LARK_VID_HashOfIDN_R gives. A caller that forgets IDN but passes the plain
// random number therefore gets a comparison of the wrong value and not an argument error.
int LARK_VID_Verify(LarkApiContext* ctx, const LarkBinStr* Cert, const LarkBinStr* Random, const char* IDN) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(Cert)) return call.badArgument(msg::kNeedCert);
        if (isAbsent(Random)) return call.badArgument(kNeedRandom);
        logData(call.info(), "(IN) Cert", view(Cert));
        if (isAbsent(IDN)) return verifyByHash(call, view(Cert), view(Random));
        return verifyByIdentity(call, view(Cert), {IDN, view(Random)});
    });
}

// Checks locally first if the caller has the random number, and asks the service only if that
// cannot settle the question. Random is optional, so unlike the other arguments it is not refused
// when absent; pMyCert is required even if the service is never asked.
int LARK_VID_VerifyByIVS(LarkApiContext* ctx, const char* ConfFilePath, const LarkBinStr* pCert,
                         const LarkBinStr* Random, const char* IDN, const LarkBinStr* pMyCert) {
    return runExport(ctx, __func__, [&](ApiCall& call) -> int {
        if (isAbsent(IDN)) return call.badArgument(kNeedIdn);
        if (isAbsent(pCert)) return call.badArgument("본인확인 할 인증서(pCert)를 지정하세요.");
        if (isAbsent(pMyCert)) return call.badArgument("검증 요청자의 인증서(pMyCert)를 지정하세요.");
        call.info().print("(IN) IDN");
        logData(call.info(), "(IN) Cert", view(pCert));
        logData(call.info(), "(IN) MyCert", view(pMyCert));

        if (const ByteView random = view(Random); !random.empty()) {
            call.info().length("(IN) Random", random.size());
            PIdentifyDataUtil verifier;
            // A match ends the call without any exchange, so LARK_OK from here speaks of the
            // identity only and not of the certificate's validity. A mismatch is final too and is
            // not put to the service.
            switch (verifier.verifyVIDWithCert({IDN, random}, view(pCert))) {
                case 0: return LARK_OK;
                case PIdentifyDataUtil::kVidDiffers: return call.fail(LARK_ERR_VID_MISMATCH);
                // Leaves only the switch: a certificate without the needed data goes on to the
                // service below.
                case PIdentifyDataUtil::kNotExist: break;
                default: return call.failCore(LARK_ERR_BAD_CERT, "잘못된 본인확인 할 인증서입니다.", verifier);
            }
        }
        // The third member, the identification number, makes this an identity check, sent as type
        // B1.
        return askIVS(call, ConfFilePath, {view(pCert), view(pMyCert), IDN});
    });
}

// Asks whether a certificate is valid, not whose it is. ConfFilePath may be null, and the
// deployment's settings then apply.
int LARK_CERT_VerifyByIVS(LarkApiContext* ctx, const char* ConfFilePath, const LarkBinStr* Cert,
                          const LarkBinStr* MyCert) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(Cert)) return call.badArgument(msg::kNeedCertToVerify);
        if (isAbsent(MyCert)) return call.badArgument("검증 요청자의 인증서를 지정해 주세요.");
        // Passing a null pointer for %s is undefined, hence the substitute text.
        call.info().print("(IN) ConfFilePath = %s", ConfFilePath ? ConfFilePath : "NULL");
        logData(call.info(), "(IN) Cert", view(Cert));
        logData(call.info(), "(IN) MyCert", view(MyCert));
        // `idn` keeps its empty default, so the query goes out as type A1 and without person info.
        return askIVS(call, ConfFilePath, {view(Cert), view(MyCert)});
    });
}
