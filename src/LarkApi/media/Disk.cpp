#include <utility>

#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/StatusText.h"
#include "LarkApi/keyfile/KeyFile.h"
#include "Platform/File.h"
#include "Util/Format.h"
#include "Util/WholeFile.h"
#include "lark/media.h"

using namespace Halyard;

namespace {

constexpr char kNeedPath[] = "파일경로를 지정해 주세요.";

/// Reports the file operation that has just failed.
int failOnFile(ApiCall& call, int status, const char* path) {
    const int error = platform::lastFileError();
    const std::string location = formatText("location : %s, lastError : %d", path, error);
    switch (status) {
        case LARK_ERR_FILE_READ: return call.fail(status, formatText(msg::kFileReadFormat, location.c_str()));
        case LARK_ERR_FILE_WRITE:
            return call.fail(status, formatText("\"%s\" 위치에 파일을 저장하는데 실패하였습니다.", location.c_str()));
        default: return call.fail(status, formatText("%s (%s)", statusText(status), location.c_str()));
    }
}

/// The code of readWholeFile for a file over its limit.
constexpr int kTooLarge = 4;

int load(ApiCall& call, const char* path, int failure, ByteString& contents, u64 limit = ByteString::kMaxLength,
         platform::FileIdentity* identity = nullptr) {
    const int result =
        identity ? readWholeFile(path, contents, limit, *identity) : readWholeFile(path, contents, limit);
    if (result == 0) return LARK_OK;
    if (result != kTooLarge || limit == ByteString::kMaxLength) return failOnFile(call, failure, path);
    return call.fail(failure, formatText("%s (location : %s, %llu 바이트를 넘는 파일입니다.)", statusText(failure),
                                         path, static_cast<unsigned long long>(limit)));
}

/// A key or a certificate: a larger file is no such thing, and reading it whole would cost its size in memory.
int loadKeyOrCert(ApiCall& call, const char* path, int failure, ByteString& contents,
                  platform::FileIdentity* identity = nullptr) {
    return load(call, path, failure, contents, LARK_DISK_MAX_KEY_OR_CERT_SIZE, identity);
}

int save(ApiCall& call, const char* path, int failure, ByteView contents) {
    return writeWholeFile(path, contents) == 0 ? LARK_OK : failOnFile(call, failure, path);
}

/// Refuses, before the old file is touched, what loadKeyOrCert would not read back.
int saveKeyOrCert(ApiCall& call, const char* path, int failure, ByteView contents) {
    if (contents.size() > LARK_DISK_MAX_KEY_OR_CERT_SIZE) {
        return call.fail(failure, formatText("%s (location : %s, %zu 바이트로, 읽을 수 있는 %llu 바이트를 넘습니다.)",
                                             statusText(failure), path, contents.size(),
                                             static_cast<unsigned long long>(LARK_DISK_MAX_KEY_OR_CERT_SIZE)));
    }
    return save(call, path, failure, contents);
}

int erase(ApiCall& call, const char* path, int failure) {
    if (!platform::removeFile(path)) return failOnFile(call, failure, path);
    // Copies that a killed writer left beside the file would outlive it.
    platform::removeLeftoversBeside(path);
    return LARK_OK;
}

/// Without a password, the key is the file as it is.
int loadKey(ApiCall& call, const char* path, const char* password, ByteString& key,
            platform::FileIdentity* identity = nullptr) {
    if (isAbsent(password)) return loadKeyOrCert(call, path, LARK_ERR_KEY_READ, key, identity);
    ByteString encrypted;
    if (const int status = loadKeyOrCert(call, path, LARK_ERR_KEY_READ, encrypted, identity)) return status;
    PPKCS8 file;
    return decryptKeyFile(call, file, password, encrypted, key);
}

}  // namespace

int LARK_MEDIA_DISK_ReadFile(LarkApiContext* ctx, const char* FilePath, LarkBinStr* pData) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(FilePath)) return call.badArgument(kNeedPath);
        if (!pData) return call.nullPointer("pData");
        call.info().print("(IN) FilePath = %s", FilePath);

        ByteString contents;
        if (const int status = load(call, FilePath, LARK_ERR_FILE_READ, contents)) return status;
        if (contents.empty()) return call.fail(LARK_ERR_FILE_EMPTY);
        return call.deliver(std::move(contents), pData, "pData", "(OUT) Data");
    });
}

int LARK_MEDIA_DISK_WriteFile(LarkApiContext* ctx, const char* FilePath, const LarkBinStr* Data) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(FilePath)) return call.badArgument(kNeedPath);
        if (isAbsent(Data)) return call.badArgument("저장할 데이터를 지정해 주세요.");
        call.info().print("(IN) FilePath = %s", FilePath);
        logData(call.info(), "(IN) Data", view(Data));
        return save(call, FilePath, LARK_ERR_FILE_WRITE, view(Data));
    });
}

int LARK_MEDIA_DISK_ReadCert(LarkApiContext* ctx, const char* CertPath, LarkBinStr* pCert) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(CertPath)) return call.badArgument(kNeedPath);
        if (!pCert) return call.nullPointer("pCert");
        call.info().print("(IN) CertPath = %s", CertPath);

        ByteString cert;
        if (const int status = loadKeyOrCert(call, CertPath, LARK_ERR_CERT_READ, cert)) return status;
        return call.deliver(std::move(cert), pCert, "pCert", "(OUT) Cert");
    });
}

int LARK_MEDIA_DISK_ReadPriKey(LarkApiContext* ctx, const char* PriKeyPath, const char* Passwd, LarkBinStr* pPriKey) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(PriKeyPath)) return call.badArgument(kNeedPath);
        if (!pPriKey) return call.nullPointer("pPriKey");
        call.info().print("(IN) PriKeyPath = %s", PriKeyPath);
        call.info().print("(IN) Passwd");

        ByteString key;
        if (const int status = loadKey(call, PriKeyPath, Passwd, key)) return status;
        call.info().length("(OUT) PriKey", key.size());
        return call.deliver(std::move(key), pPriKey, "pPriKey");
    });
}

int LARK_MEDIA_DISK_WriteCert(LarkApiContext* ctx, const char* CertPath, const LarkBinStr* Cert) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(CertPath)) return call.badArgument(kNeedPath);
        if (isAbsent(Cert)) return call.badArgument("저장할 인증서를 지정해 주세요.");
        call.info().print("(IN) CertPath = %s", CertPath);
        logData(call.info(), "(IN) Cert", view(Cert));
        return saveKeyOrCert(call, CertPath, LARK_ERR_CERT_WRITE, view(Cert));
    });
}

int LARK_MEDIA_DISK_WritePriKey(LarkApiContext* ctx, int SymAlg, const char* PriKeyPath, const char* Passwd,
                                const LarkBinStr* PrivateKey) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(PriKeyPath)) return call.badArgument(kNeedPath);
        if (isAbsent(PrivateKey)) return call.badArgument("저장할 개인키를 지정해 주세요.");
        call.info().print("(IN) SymAlg = %d, Passwd", SymAlg);
        call.info().print("(IN) PriKeyPath = %s", PriKeyPath);
        call.info().length("(IN) PrivateKey", view(PrivateKey).size());
        if (isAbsent(Passwd)) return saveKeyOrCert(call, PriKeyPath, LARK_ERR_KEY_WRITE, view(PrivateKey));

        Pkcs8Scheme scheme{};
        if (const int status = mapSymmetricAlgorithm(call, SymAlg, scheme)) return status;
        PPKCS8 file;
        file.setAlgorithm(scheme);
        ByteString encrypted;
        if (const int status = encryptKeyFile(call, file, Passwd, view(PrivateKey), encrypted)) return status;
        return saveKeyOrCert(call, PriKeyPath, LARK_ERR_KEY_WRITE, encrypted);
    });
}

int LARK_MEDIA_DISK_DeleteCert(LarkApiContext* ctx, const char* CertPath) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(CertPath)) return call.badArgument(kNeedPath);
        call.info().print("(IN) CertPath = %s", CertPath);
        return erase(call, CertPath, LARK_ERR_CERT_DELETE);
    });
}

int LARK_MEDIA_DISK_DeletePriKey(LarkApiContext* ctx, const char* Passwd, const char* PriKeyPath) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        if (isAbsent(Passwd)) return call.badArgument(msg::kNeedPassword);
        if (isAbsent(PriKeyPath)) return call.badArgument(kNeedPath);
        call.info().print("(IN) Passwd, PriKeyPath = %s", PriKeyPath);

        // Only the file that the password opened goes. Should a writer put another in its place meanwhile, that one
        // is checked as if it had been there first, and stays unless the password opens it too.
        constexpr int kRounds = 3;
        for (int round = 0; round < kRounds; ++round) {
            ByteString key;
            platform::FileIdentity opened;
            if (const int status = loadKey(call, PriKeyPath, Passwd, key, &opened)) return status;
            switch (platform::removeFileIf(PriKeyPath, opened)) {
                case platform::RemoveResult::Removed: platform::removeLeftoversBeside(PriKeyPath); return LARK_OK;
                case platform::RemoveResult::Failed: return failOnFile(call, LARK_ERR_KEY_DELETE, PriKeyPath);
                case platform::RemoveResult::Changed: break;
            }
        }
        return call.fail(LARK_ERR_KEY_DELETE, formatText("%s (location : %s, 삭제하는 동안 파일이 계속 바뀌었습니다.)",
                                                         statusText(LARK_ERR_KEY_DELETE), PriKeyPath));
    });
}
