#pragma once

/// Messages that several export families store, other than the standard texts of statusText(). Callers match on
/// them, so their spelling and spacing stay as they are.
namespace Halyard::msg {

// LARK_ERR_BAD_ARGUMENT
inline constexpr char kNeedCert[] = "인증서를 지정해 주세요.";
inline constexpr char kNeedCertToVerify[] = "검증할 인증서를 지정해 주세요.";
inline constexpr char kNeedCaPubs[] = "상위 인증서 목록(CaPubs)을 지정해 주세요.";
inline constexpr char kNeedPublicKey[] = "공개키(인증서)를 지정해 주세요.";
inline constexpr char kNeedPrivateKey[] = "개인키를 지정해 주세요.";
inline constexpr char kNeedSigningKey[] = "서명용 개인키를 지정해 주세요.";
inline constexpr char kNeedPassword[] = "비밀번호를 지정해 주세요";
inline constexpr char kNeedSignature[] = "서명값를 지정해 주세요.";
inline constexpr char kNeedSymmetricKey[] = "대칭키 암복호화에 사용될 key(pKey)를 지정하세요.";
inline constexpr char kNeedDataToEncrypt[] = "암호화할 데이터를 지정하세요.";
inline constexpr char kNeedDataToDecrypt[] = "복호화할 데이터를 지정하세요.";
inline constexpr char kUnsupportedOption[] = "지원되지 않는 옵션입니다.";
inline constexpr char kNegativeIndex[] = "nIndex가 0보다 작습니다.";

/// Leads the error chain of a failed core object where a message quotes it.
inline constexpr char kCoreCauseTag[] = "<zephlib> ";

/// LARK_ERR_BAD_CERT
inline constexpr char kBadCertToVerify[] = "검증하고자 하는 인증서의 형식이 잘못되었습니다.";
/// LARK_ERR_BAD_TIME
inline constexpr char kTimeOutOfRange[] = "1970년 이전 시간이나 2038년 1월 19일 03:14:07이후 시간은 지원하지 않습니다.";

// Formats for formatText().

/// LARK_ERR_BAD_ARGUMENT: the parameter's name.
inline constexpr char kNullPointerFormat[] = "%s의 포인터가 NULL입니다.";
/// LARK_ERR_BUFFER_TOO_SMALL: the parameter's name, the size needed.
inline constexpr char kBufferTooSmallFormat[] = "%s에 할당된 메모리가 부족합니다. (필요한 메모리 크기 : %d)";
/// LARK_ERR_TIMEOUT: the server.
inline constexpr char kTimeoutFormat[] = "%s에서 응답이 없습니다. (TimeOut)";
/// LARK_ERR_CERT_REVOKED: serial number, date, reason.
inline constexpr char kCertRevokedFormat[] = "폐지된 인증서입니다. (일련번호 : %s, 폐지 일시 : %s, 폐지 사유 : %s)";
/// LARK_ERR_FILE_READ: the path.
inline constexpr char kFileReadFormat[] = "\"%s\" 위치의 파일을 읽는데 실패하였습니다.";
/// LARK_ERR_MODULE_NO_FUNCTION: the entry point, the system's error code.
inline constexpr char kNoFunctionFormat[] = "함수 %s()의 포인터 획득 실패 (fnc=GetProcAddress,errcode=%d)";
/// LARK_ERR_NO_DIRECTORY_URL: the issuer's name.
inline constexpr char kNoDirectoryUrlFormat[] = "발급자 \"%s\"에 대한 디렉토리 주소가 없습니다.";
/// LARK_ERR_INDEX_OUT_OF_RANGE: the list's name, its size, the item's name, the index, the item's name again.
inline constexpr char kIndexOutOfRangeFormat[] =
    "%s에는 %d개의 %s를 포함하고 있으므로 %d번째(0-base) %s는 획득할 수 없습니다.";

}  // namespace Halyard::msg
