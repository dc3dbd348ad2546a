/*
 * Decides from a CRL whether a certificate is revoked or on hold. checkRevocationByCRL parses the
 * distribution points, fetches a list, settles whose certificate it is checked against, and hands
 * both to checkCertAgainstCRL, which parses the list, checks its dates and then looks the serial
 * number up. An entry found there comes back through an optional, which failRevoked turns into a
 * status and a message; LARK_OK with an empty optional means not listed. The kind of list steers
 * the fetch and the wording, while the checks are the same for both kinds.
 */
#include "LarkApi/revocation/CrlCheck.h"

#include "LarkApi/verify/Verification.h"
#include "LarkApi/verify/VerifyState.h"
#include "NvProcess/cert/PCRLDistPointsUtil.h"
#include "NvProcess/cert/PCertUtil2.h"
#include "NvProcess/revocation/PCertListProcess.h"
#include "Util/Format.h"
#include "Util/UDatePlus.h"

namespace Halyard {
namespace {

// The log line for a listed certificate leaves the name empty for this code; the message that
// failRevoked stores still spells it out.
constexpr int kCessationOfOperation = 5;

/// The wording that differs between the two kinds of list.
struct ListWording {
    const char* indent;  ///< of EXAM lines
    // Takes the serial number and the date, both %s. revokedFormat takes the name of the reason as
    // a third %s, so a new wording must keep the number and order of these arguments.
    const char* onHoldFormat;
    const char* revokedFormat;
};

constexpr ListWording kCrlWording{" ", "효력정지된 인증서입니다. (일련번호 : %s, 효력정지 일시 : %s)",
                                  msg::kCertRevokedFormat};
constexpr ListWording kArlWording{"", "효력정지된 인증기관 인증서가 있습니다. (일련번호 : %s, 효력정지 일시 : %s)",
                                  "폐지된 인증기관 인증서가 있습니다. (일련번호 : %s, 폐지 일시 : %s, 폐지 사유 : %s)"};

// Judges the list by the verification time, not by the clock. Both ends count as current: with
// thisUpdate 1000 and nextUpdate 2000, the times 1000 and 2000 pass, 999 gives
// LARK_ERR_CRL_NOT_YET_VALID and 2001 gives LARK_ERR_CRL_EXPIRED. The m_printed values serve the
// texts alone; the comparison uses m_tThisUpdate and m_tNextUpdate.
int checkUpdateWindow(ApiCall& call, const PCertListProcess& list) {
    const i64 now = call.ctx.pVerify->verificationTime();
    const std::string nowText = localTimeText(now);
    const std::string thisUpdate = localTimeText(list.m_printedThisUpdate);
    const std::string nextUpdate = localTimeText(list.m_printedNextUpdate);
    call.exam().print("   +- 유효기간 확인");
    call.exam().print("    +- 갱신일자 : %s < 현재시간 : %s < 다음 갱신일자 : %s", thisUpdate.c_str(), nowText.c_str(),
                      nextUpdate.c_str());

    const bool isCurrent = list.m_tThisUpdate <= now && now <= list.m_tNextUpdate;
    call.exam().print(isCurrent ? "   +- 성공 ..." : "   +- 실패 ...");
    if (isCurrent) return LARK_OK;
    if (now < list.m_tThisUpdate) {
        return call.fail(LARK_ERR_CRL_NOT_YET_VALID,
                         formatText("인증서 폐지 목록을 발급한 시간(%s)이 현재 시간(%s) 보다 이후입니다.",
                                    thisUpdate.c_str(), nowText.c_str()));
    }
    return call.fail(LARK_ERR_CRL_EXPIRED,
                     formatText("이미 유효기간이 지난 CRL 입니다.(현재 시간 : %s, 다음 갱신 시간 : %s)",
                                nowText.c_str(), nextUpdate.c_str()));
}

/// 0 when the list is sound and current; `entry` is then the certificate's, if it has one.
/// What the distribution point that a list was fetched from says of it.
struct PointOfList {
    ByteView point;
    ReasonMask reasons;
};

int checkCertAgainstCRL(ApiCall& call, ByteView crl, ByteView cert, ByteView crlIssuerCert, const PointOfList& from,
                        std::optional<PCertListProcess::Entry>& entry) {
    PCertListProcess list;
    list.m_bMandatory = call.ctx.pVerify->isStrict();
    list.m_pointReasons = from.reasons;
    if (!from.point.empty()) list.m_point.emplace(from.point);
    if (list.parseCertList(crl, crlIssuerCert, cert) != 0) return call.failCore(LARK_ERR_BAD_CRL, list);
    // Comes before the lookup, so a list outside its dates gives no verdict, not even for a
    // certificate that it lists.
    if (const int status = checkUpdateWindow(call, list)) return status;

    PCertUtil2 reader;
    // The getter returns the serial number itself, so an error shows in status() alone and has to
    // be asked for before the number is used.
    const ByteString& serial = reader.getSerialNo(cert);
    if (reader.status() != 0) return call.failCore(LARK_ERR_BAD_CERT, reader);
    call.exam().print("   +- 폐지여부 확인");
    call.exam().print("    +- 인증서 일련번호 : %s", serial.toHex().c_str());
    bool isListed = false;
    int index = 0;
    // RFC 5280, 6.3.3: a list that speaks for some reasons alone leaves the status open when it does not list the
    // certificate; one that lists it has revoked it all the same.
    if (const int code = list.isRevoked(serial, isListed, &index)) {
        if (code != PCertListProcess::kSomeReasonsOnly) return call.failCore(LARK_ERR_BAD_CRL, list);
        return call.failCore(LARK_ERR_CERT_STATUS_UNKNOWN,
                             "인증서 폐지 목록이 일부 폐지 사유만 다루므로 인증서의 폐지 여부를 알 수 없습니다.", list);
    }
    // `entry` stays empty here, which is how the caller tells "not listed" from "listed", since
    // both return LARK_OK.
    if (!isListed) return LARK_OK;

    // The entry exists before it is read. If reading fails, the optional is already set, so the
    // caller has to look at the status first.
    PCertListProcess::Entry& found = entry.emplace(PCertListProcess::Entry());
    if (list.getRevokedCertificate(index, found) != 0) return call.failCore(LARK_ERR_BAD_CRL, list);
    call.exam().print("    +- 폐지 일자 : %s, 폐지 사유 (%d): %s", localTimeText(found.revocationDate).c_str(),
                      found.reasonCode,
                      found.reasonCode == kCessationOfOperation ? "" : reasonNameOf(found.reasonCode));
    return LARK_OK;
}

int failRevoked(ApiCall& call, const ListWording& wording, ByteView serial, const Revocation& revocation) {
    const ByteString number = toHex(serial);
    if (revocation.reasonCode == kCertificateHold) {
        return call.fail(LARK_ERR_CERT_ON_HOLD,
                         formatText(wording.onHoldFormat, number.c_str(), revocation.date.c_str()));
    }
    return call.fail(LARK_ERR_CERT_REVOKED, formatText(wording.revokedFormat, number.c_str(), revocation.date.c_str(),
                                                       reasonNameOf(revocation.reasonCode)));
}

}  // namespace

// The code is the index into the table, so the empty strings at 6 and 7 must stay to keep the
// later names in place: 8 gives "removeFromCRL". A negative code or one above 10 gives "". The
// result is never null, so it can go straight to a %s.
const char* reasonNameOf(int reasonCode) {
    constexpr const char* kNames[] = {
        "unspecified",
        "keyCompromise",
        "cACompromise",
        "affiliationChanged",
        "superseded",
        "cessationOfOperation",
        "",
        "",
        "removeFromCRL",
        "privilegeWithdreawn",
        "aACompromise",
    };
    return reasonCode >= 0 && reasonCode < std::ssize(kNames) ? kNames[reasonCode] : "";
}

int checkRevocationByCRL(ApiCall call, ListKind kind, ByteView distributionPoints, const IssuedCert& subject,
                         Revocation* revocation) {
    ApiCall step = call.unprefixed();
    // Parsed here as well, although the fetch gets the raw value, because the index that the fetch
    // reports has to be matched with a point, its reasons and its issuer.
    PCRLDistPointsUtil points;
    ByteString text;
    if (points.parseCRLDistributionPoint(distributionPoints, text) != 0)
        return step.failCore(LARK_ERR_BAD_CRL_DP, points);
    const ListWording& wording = kind == ListKind::Arl ? kArlWording : kCrlWording;
    call.exam().print("%s  +- CRL/ARL 획득하기", wording.indent);
    call.exam().print("%s   +- 디렉토리에서 획득하기", wording.indent);
    ByteString crl;
    size_t reached = 0;
    if (const int status = fetchCRLByDistPoints(call.as(nullptr), kind, distributionPoints, crl, &reached)) {
        call.exam().print("%s    +- 실패 ...", wording.indent);
        return status;
    }

    // Each distribution point on its own (RFC 5280, 6.3.3): the list is checked against the issuer that the point it
    // came from names, the certificate's own where it names none, and speaks for that point's reasons. Another
    // point's cRLIssuer never vouches for it. A location that cannot be told speaks for no reason and has no issuer.
    const bool isKnown = reached < points.points().size();
    // Starts out as the certificate's own issuer, which stays in force when the point names no
    // other. `reached` indexes the points, issuers, issuer names and reasons alike: with two
    // points, 1 picks the second one of each, and 2 or more means an unknown location.
    ByteString crlIssuer(subject.issuerCert);
    if (isKnown && !points.crlIssuers()[reached].empty()) {
        if (const int status =
                verifyCrlIssuer(call, points.crlIssuers()[reached], points.crlIssuerNames()[reached], crlIssuer))
            return status;
    }
    call.exam().print("%s  +- CRL/ARL 검증", wording.indent);
    std::optional<PCertListProcess::Entry> entry;
    // Holds a view of the point, so `points` has to outlive the check.
    const PointOfList from{isKnown ? points.points()[reached].view() : ByteView(),
                           isKnown ? points.reasons()[reached] : ReasonMask{0}};
    const int status = checkCertAgainstCRL(step, crl, subject.cert, crlIssuer, from, entry);
    call.exam().print("%s   +- %s ...", wording.indent, status == LARK_OK ? "성공" : "실패");
    if (status != LARK_OK) return status;
    if (!entry) {
        call.clearLastError();
        return LARK_OK;
    }
    const Revocation found{localTimeText(entry->revocationDate), entry->reasonCode};
    // Filled at this place alone, so a date in it proves that the certificate itself was listed.
    // Failures on the way here leave it as it was, even those that share a status with a
    // revocation; LARK_CERT_CheckStatByCRL relies on that.
    if (revocation) *revocation = found;
    return failRevoked(step, wording, entry->serialNumber, found);
}

}  // namespace Halyard
