// The log gives only the length of a PFX: it may hold a key in the clear, and its password could be guessed.

#include <utility>

#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/ApiCall.h"
#include "LarkApi/keyfile/KeyFile.h"
#include "LarkApi/verify/PathBuilder.h"
#include "NvProcess/PPlainText.h"
#include "NvProcess/cert/PPCaPubs.h"
#include "NvProcess/containers/PPKCS12.h"
#include "lark/keyfile.h"

using namespace Halyard;

namespace {

/// Whether certificates and keys pass singly or as object sets.
enum class Pairs : bool { One, Many };

// Carries the arguments of the four export functions to exportPfx. It holds the caller's pointers
// and copies nothing, so it must not outlive the call. The exports fill it by position, so a new
// member belongs at the end or every initializer has to change.
struct ExportRequest {
    Pairs pairs;
    unsigned option;
    const char* password;
    const LarkBinStr* certs;
    const LarkBinStr* keys;
    // Set by the two exports that take a CaPubs argument: an absent list is then an error, where
    // the other exports leave caPubs null and may have the path searched instead.
    bool needsCaPubs = false;
    const LarkBinStr* caPubs = nullptr;
};

// Where importPfx puts its results. `pairs` decides whether takePairs gives bare objects or sets,
// and also which parameter name is reported for a null pointer.
struct ImportOutputs {
    Pairs pairs;
    LarkBinStr* certs;
    LarkBinStr* keys;
    LarkBinStr* caPubs;
};

// Tests a single bit, so an option of 0 means plain keys. LARK_PFX_WITH_CA_CERTS is looked at
// separately, in exportPfx.
PPKCS12::KeyForm keyFormOf(unsigned option) {
    return (option & LARK_PFX_ENCRYPTED_KEYS) != 0 ? PPKCS12::KeyForm::Encrypted : PPKCS12::KeyForm::Plain;
}

// Adds the pair first and checks it afterwards, so after a failure `pfx` may still hold the
// refused pair. The caller has to drop it then, as exportPfx does by returning before
// makePKCS12Data.
int addPair(ApiCall& call, PPKCS12& pfx, ByteView cert, ByteView key) {
    logData(call.info(), "(IN) Ceritifate", cert);
    // The container takes the key before the certificate, the reverse of this function's own
    // parameters. Both are byte views, so the compiler would not notice a swap.
    if (pfx.setKeyAndCert(key, cert) != 0) return call.failCore(LARK_ERR_BAD_PRIVATE_KEY, derExpected(key), pfx);
    // An encrypted key has to open under the file's password, or the file would not open either. However it fails,
    // it fails with one status and one text: the engine's word on the padding would decrypt the key.
    ByteString opened;
    if (pfx.keyForm() == PPKCS12::KeyForm::Encrypted && pfx.openKey(key, opened) != 0)
        return call.fail(LARK_ERR_BAD_PRIVATE_KEY);
    // Both checks below need the key in the clear. In the encrypted form this view points into
    // `opened`, which therefore has to stay alive and unchanged until the last check is done.
    const ByteView privateKeyInfo = pfx.keyForm() == PPKCS12::KeyForm::Encrypted ? opened.view() : key;
    // The reader opens a key bag only when it holds a sound key.
    if (const int status = refuseUnsoundKey(call, privateKeyInfo)) return status;
    // takePair asks the same question on import, so a pair let through here without it would give
    // a file that the import refuses.
    return keyBelongsToCert(cert, privateKeyInfo) ? LARK_OK : call.fail(LARK_ERR_KEY_PAIR_MISMATCH);
}

// Leaves in `lastCert` the certificate of the last pair handled. With three pairs that is the
// third, and a CA path that has to be searched for is built from that one alone.
int addPairs(ApiCall& call, PPKCS12& pfx, const ExportRequest& request, ByteString& lastCert) {
    if (request.pairs == Pairs::One) {
        lastCert = view(request.certs);
        return addPair(call, pfx, lastCert, view(request.keys));
    }
    PPlainText certs;
    PPlainText keys;
    if (certs.fromASN1Object(view(request.certs)) != 0) return call.failCore(LARK_ERR_PFX_BAD_CERT_SET, certs);
    if (keys.fromASN1Object(view(request.keys)) != 0) return call.failCore(LARK_ERR_PFX_BAD_KEY_SET, keys);
    // Pairs are matched by position, certificate i with key i. Three certificates and two keys are
    // refused here, before anything is added, because the loop counts certificates and would ask
    // for a third key.
    if (certs.getCount() != keys.getCount()) return call.fail(LARK_ERR_PFX_COUNT_MISMATCH);
    call.info().print("(IN) CertAndKeyPair Count = %d", certs.getCount());
    for (int i = 0; i < certs.getCount(); ++i) {
        lastCert = certs.get(i);
        if (const int status = addPair(call, pfx, lastCert, keys.get(i))) return status;
    }
    return LARK_OK;
}

/// Adds the given CA certificates, or else those that lead to `cert`.
int addCaCertificates(ApiCall& call, PPKCS12& pfx, ByteView given, ByteView cert) {
    // Declared outside the branch because the view taken from it is parsed further down, after the
    // branch has ended. It stays empty when the caller gave a list.
    CaList found;
    if (given.empty()) {
        if (const int status = buildCertPath(call, LARK_CERT_TYPE_ANY, cert, found)) return status;
    }
    PPCaPubs list;
    // A given list and a found one go through the same parser, so what buildCertPath leaves in
    // `found.certs` has to be in the format that callers use for CaPubs.
    if (list.parseCaPubs(given.empty() ? found.certs.view() : given) != 0)
        return call.failCore(LARK_ERR_PFX_EXPORT, list);
    for (const ByteView caCert : list.certs()) pfx.setOtherCertificate(caCert);
    return LARK_OK;
}

// Common body of the four exports. Every argument is checked before work starts, and *pPFX is
// written only once the whole file has been built, so a failure on the way does not touch it here.
int exportPfx(ApiCall& call, const ExportRequest& request, LarkBinStr* pPFX) {
    if (isAbsent(request.password)) return call.badArgument(msg::kNeedPassword);
    if (isAbsent(request.certs)) return call.badArgument(msg::kNeedCert);
    if (isAbsent(request.keys)) return call.badArgument(msg::kNeedPrivateKey);
    if (request.needsCaPubs && isAbsent(request.caPubs)) return call.badArgument(msg::kNeedCaPubs);
    if (!pPFX) return call.nullPointer("pPFX");
    call.exam().print(" +- PKCS#12 Export ");
    call.info().print("(IN) Option = %d", static_cast<int>(request.option));

    PPKCS12 pfx(request.password, keyFormOf(request.option));
    ByteString lastCert;
    if (const int status = addPairs(call, pfx, request, lastCert)) return status;
    // Has to follow addPairs, which fills the certificate that the path search starts from.
    if ((request.option & LARK_PFX_WITH_CA_CERTS) != 0) {
        if (const int status = addCaCertificates(call, pfx, view(request.caPubs), lastCert)) return status;
    }
    ByteString file;
    if (pfx.makePKCS12Data(file) != 0) return call.failCore(LARK_ERR_PFX_EXPORT, pfx);

    // The size is logged before the next line moves the contents away.
    call.info().length("PFX", file.size());
    moveInto(*pPFX, std::move(file));
    call.finish();
    return LARK_OK;
}

// Fetches one pair and proves that it belongs together. The test uses openedKey rather than `key`,
// since the caller may have asked for keys that stay encrypted.
int takePair(ApiCall& call, PPKCS12& pfx, int index, ByteString& cert, ByteString& key) {
    if (pfx.getKeyAndCert(index, key, cert) != 0) return call.failCore(LARK_ERR_PFX_IMPORT, pfx);
    // A key that came out of a decryption and is not the certificate's fails as any other wrong decryption does.
    if (!keyBelongsToCert(cert, pfx.openedKey(index))) {
        return pfx.opened() ? call.fail(LARK_ERR_PFX_WRONG_PASSWORD) : call.fail(LARK_ERR_KEY_PAIR_MISMATCH);
    }
    logData(call.info(), "(OUT) Certificate", cert);
    return LARK_OK;
}

// For One the results are the bare certificate and key; for Many they are ASN.1 sets, even when
// the file holds a single pair.
int takePairs(ApiCall& call, PPKCS12& pfx, Pairs pairs, ByteString& certs, ByteString& keys) {
    if (pairs == Pairs::One) {
        // Anything but exactly one key ends here, a file with none as well as a file with two.
        if (pfx.keyCount() != 1) return call.fail(LARK_ERR_PFX_IMPORT, "한쌍 이상의 인증서와 개인키 쌍이 있습니다.");
        return takePair(call, pfx, 0, certs, keys);
    }
    call.info().print("(OUT) CertAndPriKey count = %d", pfx.keyCount());
    PPlainText certSet;
    PPlainText keySet;
    for (int i = 0; i < pfx.keyCount(); ++i) {
        ByteString cert;
        ByteString key;
        if (const int status = takePair(call, pfx, i, cert, key)) return status;
        // Both sets grow in step, so position i in one belongs to position i in the other. The
        // multi-pair exports expect that same order.
        certSet.add(cert);
        keySet.add(key);
    }
    // Reached only when every pair has passed: a failure at the third of five pairs returns from
    // the loop with nothing assigned to the results.
    certs = certSet.toASN1Object();
    keys = keySet.toASN1Object();
    return LARK_OK;
}

// With no other certificates in the file this succeeds without writing to *pCaPubs.
int deliverCaCertificates(ApiCall& call, PPKCS12& pfx, LarkBinStr* pCaPubs) {
    if (pfx.otherCertificateCount() == 0) return LARK_OK;
    PPCaPubs list;
    for (int i = 0; i < pfx.otherCertificateCount(); ++i) {
        if (list.addCaCert(pfx.getOtherCertificate(i)) != 0) return call.failCore(LARK_ERR_PFX_IMPORT, list);
    }
    return call.deliver(list.getCaPubs(), pCaPubs, "pCaPubs", "(OUT) CaPubs");
}

// Common body of the three imports. setPKCS12Data has to succeed before pairs or CA certificates
// are asked for, and its result is first turned into the status the caller sees.
int importPfx(ApiCall& call, unsigned option, const char* password, const LarkBinStr* file, const ImportOutputs& out) {
    if (isAbsent(password)) return call.badArgument(msg::kNeedPassword);
    if (isAbsent(file)) return call.badArgument("개인 정보 파일(PFX)를 지정해 주세요.");
    if (!out.certs) return call.nullPointer(out.pairs == Pairs::One ? "pCert" : "pCerts");
    if (!out.keys) return call.nullPointer(out.pairs == Pairs::One ? "pPriKey" : "pPriKeys");
    if (!out.caPubs) return call.nullPointer("pCaPubs");
    call.exam().print(" +- PKCS#12 Import ");
    call.info().print("(IN) Option = %d", static_cast<int>(option));
    call.info().length("(IN) PFX", view(file).size());

    PPKCS12 pfx(password, keyFormOf(option));
    const int result = pfx.setPKCS12Data(view(file));
    // The one result reported without handing `pfx` to the failure, so no detail from the
    // container goes with it.
    if (result == PPKCS12::kWrongPassword) return call.fail(LARK_ERR_PFX_WRONG_PASSWORD);
    if (result == PPKCS12::kUnsupportedMac) return call.failCore(LARK_ERR_UNSUPPORTED_MAC, pfx);
    if (result == PPKCS12::kUnsupportedScheme) {
        return call.failCore(LARK_ERR_UNSUPPORTED_CIPHER,
                             "PBES2로 암호화된 PKCS#12 파일은 지원하지 않습니다 (openssl pkcs12 -export -legacy).",
                             pfx);
    }
    // Which certificate holds a key is no secret of the file: a pair not found is not a wrong password.
    if (result == PPKCS12::kNoCertificateForKey || result == PPKCS12::kUnsoundKey)
        return call.failCore(LARK_ERR_KEY_PAIR_MISMATCH, pfx);
    if (result == PPKCS12::kKeyNotEncrypted) return call.failCore(LARK_ERR_KEY_ENCRYPT, pfx);
    // Catches whatever is left, so a result that needs a status of its own must be tested above
    // this line.
    if (result != 0) return call.failCore(LARK_ERR_PFX_IMPORT, pfx);

    ByteString certs;
    ByteString keys;
    if (const int status = takePairs(call, pfx, out.pairs, certs, keys)) return status;
    if (const int status = deliverCaCertificates(call, pfx, out.caPubs)) return status;
    // Certificates and keys wait in locals until the CA certificates are delivered, so a failure
    // there hands out neither.
    moveInto(*out.certs, std::move(certs));
    moveInto(*out.keys, std::move(keys));
    call.finish();
    return LARK_OK;
}

}  // namespace

// `__func__` is passed from outside the lambda on purpose of meaning: inside it would name the
// lambda's call operator instead of the export.
int LARK_PFX_Export(LarkApiContext* ctx, unsigned int Option, const char* Passwd, const LarkBinStr* Cert,
                    const LarkBinStr* PriKey, LarkBinStr* pPFX) {
    const ExportRequest request{Pairs::One, Option, Passwd, Cert, PriKey};
    return runExport(ctx, __func__, [&](ApiCall& call) { return exportPfx(call, request, pPFX); });
}

// Takes no option from the caller: the CA certificates are always included, and they must be
// given.
int LARK_PFX_Export2(LarkApiContext* ctx, const char* Passwd, const LarkBinStr* Cert, const LarkBinStr* PriKey,
                     const LarkBinStr* CaPubs, LarkBinStr* pPFX) {
    const ExportRequest request{Pairs::One, LARK_PFX_WITH_CA_CERTS, Passwd, Cert, PriKey, true, CaPubs};
    return runExport(ctx, __func__, [&](ApiCall& call) { return exportPfx(call, request, pPFX); });
}

// Certs and PriKeys are object sets whose entries correspond by position.
int LARK_PFX_ExportMultiPair(LarkApiContext* ctx, unsigned int Option, const char* Passwd, const LarkBinStr* Certs,
                             const LarkBinStr* PriKeys, LarkBinStr* pPFX) {
    const ExportRequest request{Pairs::Many, Option, Passwd, Certs, PriKeys};
    return runExport(ctx, __func__, [&](ApiCall& call) { return exportPfx(call, request, pPFX); });
}

int LARK_PFX_ExportMultiPair2(LarkApiContext* ctx, const char* Passwd, const LarkBinStr* Certs,
                              const LarkBinStr* PriKeys, const LarkBinStr* CaPubs, LarkBinStr* pPFX) {
    const ExportRequest request{Pairs::Many, LARK_PFX_WITH_CA_CERTS, Passwd, Certs, PriKeys, true, CaPubs};
    return runExport(ctx, __func__, [&](ApiCall& call) { return exportPfx(call, request, pPFX); });
}

// Passes option 0, so the key comes out in the clear, and the file must hold exactly one.
int LARK_PFX_Import(LarkApiContext* ctx, const char* Passwd, const LarkBinStr* PFX, LarkBinStr* pCert,
                    LarkBinStr* pPriKey, LarkBinStr* pCaPubs) {
    const ImportOutputs out{Pairs::One, pCert, pPriKey, pCaPubs};
    return runExport(ctx, __func__, [&](ApiCall& call) { return importPfx(call, 0, Passwd, PFX, out); });
}

int LARK_PFX_ImportMultiPair(LarkApiContext* ctx, const char* Passwd, const LarkBinStr* PFX, LarkBinStr* pCerts,
                             LarkBinStr* pPriKeys, LarkBinStr* pCaPubs) {
    const ImportOutputs out{Pairs::Many, pCerts, pPriKeys, pCaPubs};
    return runExport(ctx, __func__, [&](ApiCall& call) { return importPfx(call, 0, Passwd, PFX, out); });
}

// Of Option, only LARK_PFX_ENCRYPTED_KEYS has an effect on import; the other bits are just logged.
int LARK_PFX_ImportMultiPair2(LarkApiContext* ctx, unsigned int Option, const char* Passwd, const LarkBinStr* PFX,
                              LarkBinStr* pCerts, LarkBinStr* pPriKeys, LarkBinStr* pCaPubs) {
    const ImportOutputs out{Pairs::Many, pCerts, pPriKeys, pCaPubs};
    return runExport(ctx, __func__, [&](ApiCall& call) { return importPfx(call, Option, Passwd, PFX, out); });
}
