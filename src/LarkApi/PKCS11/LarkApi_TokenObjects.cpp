/*
 * Exports that count, read, write, delete and generate the certificates and key pairs on a token.
 * Their bodies run as lambdas inside runExport: arguments and the session or login are checked
 * first, then the handle's NvCryptoki does the work and checkToken passes its result on as the
 * status. Token results land in locals, so the caller's pointers are written only after the token
 * has succeeded. A key ID ties the calls together: GetCertInfo and GenKeyPair give it out, and
 * ReadCert, ReadRandomForVID and DeleteCertAndPriKey take it in.
 */
#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/PKCS11/TokenExports.h"
#include "LarkApi/keyfile/KeyFile.h"
#include "NvProcess/keys/PCryptUtil.h"
#include "Util/Log.h"

using namespace Halyard;

int LARK_PKCS11_GetCertCnt(LarkApiContext* ctx, unsigned int* pCertCnt) {
    return runExport(ctx, __func__, [&](ApiCall& call) -> int {
        if (const int status = requireSession(call)) return status;
        if (!pCertCnt) return failNullOutput(call, "pCertCnt");
        // Counted into a local, so that *pCertCnt keeps its old value when the token fails.
        u32 count = 0;
        if (const int status = checkToken(call, tokenOf(call).getCertCount(count))) return status;
        call.info().print("(OUT) CertCnt = %d", static_cast<int>(count));
        *pCertCnt = count;
        return LARK_OK;
    });
}

int LARK_PKCS11_GetCertInfo(LarkApiContext* ctx, unsigned int nIndex, unsigned int* pCertType, LarkBinStr* pCertDN,
                            LarkBinStr* pKeyID) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (const int status = requireSession(call)) return status;
        if (!pCertType) return failNullOutput(call, "pCertType");
        NvCryptoki::CertInfo info;
        // The index points into the list that getCertCount last made, and a change of certificates
        // or of the session empties that list. A caller therefore counts first, and counts again
        // after a write or a delete.
        if (const int status = checkToken(call, tokenOf(call).getCertInfo(static_cast<int>(nIndex), info)))
            return status;
        call.info().print("(OUT) CertDN = %s", foreignText(info.subjectDN.text()).c_str());
        logData(call.info(), "(OUT) KeyID", info.keyID);

        *pCertType = info.forKeyManagement ? LARK_TOKEN_KEY_MANAGEMENT : LARK_TOKEN_SIGNING;
        // *pCertType is already written when one of these deliveries fails, so only LARK_OK tells
        // the caller that the three outputs belong together.
        if (const int status = call.deliver(std::move(info.subjectDN), pCertDN, "pCertDN")) return status;
        return call.deliver(std::move(info.keyID), pKeyID, "pKeyID");
    });
}

int LARK_PKCS11_ReadCert(LarkApiContext* ctx, const LarkBinStr* pKeyID, LarkBinStr* pCert) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(pKeyID)) return call.badArgument("Input Certificate ID (pKeyID).");
        if (!pCert) return failNullOutput(call, "pCert");
        if (const int status = requireSession(call)) return status;
        ByteString cert;
        if (const int status = checkToken(call, tokenOf(call).readCert(view(pKeyID), cert))) return status;
        return call.deliver(std::move(cert), pCert, "pCert", "(OUT) ReadCert");
    });
}

int LARK_PKCS11_ReadRandomForVID(LarkApiContext* ctx, const LarkBinStr* pKeyID, LarkBinStr* pRandom) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(pKeyID)) return call.badArgument(msg::kNeedKeyId);
        if (!pRandom) return failNullOutput(call, "pRandom");
        if (const int status = requireLogin(call)) return status;
        ByteString random;
        if (const int status = checkToken(call, tokenOf(call).readRandomForVID(view(pKeyID), random))) return status;
        // Only the size of the random is printed, and deliver gets no log title for it, as it does
        // for the certificate in ReadCert.
        call.info().length("(OUT) Random", random.size());
        return call.deliver(std::move(random), pRandom, "pRandom");
    });
}

int LARK_PKCS11_WriteCertAndPriKey(LarkApiContext* ctx, const LarkBinStr* pCert, const LarkBinStr* pPriKey) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(pCert)) return call.badArgument("Input certificate (pCert).");
        if (const int status = requireLogin(call)) return status;
        // The token takes the key's numbers as they stand, and n and e say nothing of the rest: a key that a key file
        // would not open (BER, octets after it, CRT values that disagree) is no key to keep.
        if (!isAbsent(pPriKey)) {
            if (const int status = refuseUnsoundKey(call, view(pPriKey))) return status;
        }
        PCryptUtil pair;
        // The pair is compared before the token is written to, so a key that does not belong to
        // the certificate changes nothing there.
        if (pair.verifyKeyPairsWithCert(view(pCert), view(pPriKey)) != 0) {
            return call.failCore(LARK_ERR_KEY_PAIR_MISMATCH, pair);
        }
        // No usage is passed, so the labels of the objects follow the usage that the certificate
        // allows.
        return checkToken(call, tokenOf(call).writeCertAndPriKey(view(pCert), view(pPriKey)));
    });
}

int LARK_PKCS11_DeleteCertAndPriKey(LarkApiContext* ctx, const LarkBinStr* pKeyID) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(pKeyID)) return call.badArgument(msg::kNeedKeyId);
        if (const int status = requireLogin(call)) return status;
        return checkToken(call, tokenOf(call).deleteCertAndKeys(view(pKeyID)));
    });
}

int LARK_PKCS11_GenKeyPair(LarkApiContext* ctx, unsigned int AsymAlg, unsigned int KeyType, LarkBinStr* pKeyID) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        // Refused before anything is generated, since the key ID is what names the new pair in
        // later calls.
        if (!pKeyID) return failNullOutput(call, "pKeyID");
        if (const int status = requireLogin(call)) return status;
        call.info().print("AsymAlg = %d, KeyType= %d", static_cast<int>(AsymAlg), static_cast<int>(KeyType));
        // Any KeyType but LARK_TOKEN_SIGNING means key management; no value is refused here.
        const auto usage = KeyType == LARK_TOKEN_SIGNING ? TokenKeyUsage::Signing : TokenKeyUsage::KeyManagement;
        ByteString keyId;
        if (const int status = generateOnToken(call, AsymAlg, usage, keyId)) return status;
        return call.deliver(std::move(keyId), pKeyID, "pKeyID");
    });
}
