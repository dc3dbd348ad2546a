/*
 * Works out which directory server to ask, for the lookups of an issuer and for a root's trust
 * list. The configuration file named in the handle comes first in both cases. Failing that, an
 * issuer's address is taken from the CRL distribution points handed in, and the trust list's from
 * built-in deployment values. The steps are written to the exam log, so that it shows which source
 * gave the address.
 */
#include "LarkApi/directory/DirectoryAddress.h"

#include "ASN1Pkix/name/UDNSettings.h"
#include "LarkApi/directory/LdapDn.h"
#include "LarkApi/verify/VerifyState.h"
#include "NvProcess/cert/PCRLDistPointsUtil.h"
#include "Util/Deployment.h"
#include "Util/Format.h"
#include "Util/Log.h"
#include "Util/Text.h"
#include "Util/UProfile.h"

namespace Halyard {
namespace {

// Longer configured values are cut to this length, while a longer trust list DN taken from
// elsewhere is refused.
constexpr size_t kMaxAddressLength = 511;

/// What the configuration file says of one CA; either part may be empty.
struct CaEntry {
    std::string directoryUrl;
    std::string trustListDn;
};

CaEntry findCaEntry(const UProfile& file, ByteView caDn) {
    constexpr size_t kCountSize = 256;
    constexpr size_t kValueSize = 4096;
    // A mistyped count must not keep the search going for hours.
    constexpr int kMaxEntries = 10'000;

    // The section is looked up exactly as spelled here. A count of 3 reads CA_INFO1 to CA_INFO3,
    // one of 50000 stops at 10000, and a missing or negative one skips the loop and gives an empty
    // entry.
    const int count = leadingInt(file.value("VALIDATOIN_OPTION", "CA_INFO_COUNT", kCountSize)).value_or(0);
    for (int number = 1; number <= std::min(count, kMaxEntries); ++number) {
        const std::string section = formatText("CA_INFO%d", number);
        const auto value = [&](const char* key) {
            return file.value(section, key, kValueSize).substr(0, kMaxAddressLength);
        };
        // The first section whose CA_DN matches wins, and its other two values are read just then.
        if (UDNSettings::CompareByName(value("CA_DN"), caDn) == 0) return {value("DIR_URL"), value("CTL_DN")};
    }
    return {};
}

/// The CA's entry, or none when the file was not consulted.
std::optional<CaEntry> consultConfiguration(const ApiCall& call, ByteView caDn, bool isFirstTry = true) {
    call.exam().print(" +- 환경파일 이용...");
    // No entry at all means that the file was not read, whereas an empty CaEntry means that it was
    // read and does not know the CA. Callers log the missing CA in the second case alone.
    if (!isFirstTry || call.ctx.szConfFile.empty()) {
        call.exam().print("  + 실패 ... (환경 파일 설정되어있지 않음)");
        return std::nullopt;
    }
    UProfile file;
    if (file.load(call.ctx.szConfFile.c_str()) != 0) {
        call.exam().print("  + 실패 ... (환경 파일 읽기 실패)");
        return std::nullopt;
    }
    return findCaEntry(file, caDn);
}

void logNotConfigured(const ApiCall& call, ByteView caDn) {
    call.exam().print("  + 실패 ... (환경 파일에 %s 정보 없음)", foreignText(caDn.text()).c_str());
}

}  // namespace

int failNoDirectoryUrl(ApiCall call, ByteView issuerDn) {
    std::string text = formatText(msg::kNoDirectoryUrlFormat, foreignText(issuerDn.text()).c_str());
    // The hint is added when the handle holds no CA certificates. pVerify is dereferenced, so it
    // must be set before this is called.
    if (call.ctx.pVerify->pCaPubs.empty()) text += " CA 인증서는 LARK_CERT_SetCaPubs로 지정해 주세요.";
    return call.fail(LARK_ERR_NO_DIRECTORY_URL, text);
}

int resolveDirectoryAddress(ApiCall call, ByteView issuerDn, ByteView distributionPoints, DirectoryAddress& address) {
    // The index also marks a repeated call. kNoIndex lets the file be consulted, and any other
    // value goes straight to the distribution points, whose addresses it counts.
    const auto entry = consultConfiguration(call, issuerDn, address.index == DirectoryAddress::kNoIndex);
    address.isConfigured = entry && !entry->directoryUrl.empty();
    if (address.isConfigured) {
        address.url = entry->directoryUrl;
        call.exam().print("  +- 인증서 획득 LDAP 주소 : %s", foreignText(address.url).c_str());
        return LARK_OK;
    }
    if (entry) logNotConfigured(call, issuerDn);

    call.exam().print(" +- 인증서의 정보(CRLDP) 이용...");
    if (distributionPoints.empty()) {
        return failNoDirectoryUrl(call, issuerDn);
    }
    PCRLDistPointsUtil points;
    ByteString text;
    if (points.parseCRLDistributionPoint(distributionPoints, text) != 0)
        return call.failCore(LARK_ERR_BAD_CERT, points);
    const int count = static_cast<int>(points.m_bsURL.size());
    if (count > 1) {
        // With three addresses a negative index becomes 0, index 2 takes the third, and index 3
        // returns LARK_ERR_INDEX_OUT_OF_RANGE without a report through `call`. With one address or
        // none the index is neither used nor changed.
        address.index = std::max(address.index, 0);
        if (address.index >= count) return LARK_ERR_INDEX_OUT_OF_RANGE;
    }
    const size_t chosen = count > 1 ? static_cast<size_t>(address.index) : 0;
    // Points that parse but hold no address give an empty URL and still LARK_OK, so callers have
    // to expect one.
    address.url = count == 0 ? "" : points.addresses()[chosen].text();
    call.exam().print("  +- CRLDP : %s", count == 0 ? "" : foreignText(points.m_bsURL[chosen].text()).c_str());
    return LARK_OK;
}

int resolveTrustListAddress(ApiCall call, ByteView rootDn, ByteView rootName, std::string& address, DirectoryUrl& url) {
    const auto configured = consultConfiguration(call, rootDn);
    CaEntry entry = configured.value_or(CaEntry());
    if (!entry.directoryUrl.empty() && !entry.trustListDn.empty()) {
        address = entry.directoryUrl + "/" + entry.trustListDn;
        call.exam().print("  +- CTL 획득 LDAP 주소 : %s", foreignText(entry.directoryUrl).c_str());
        return splitDirectoryURL(call, address, url);
    }
    if (configured) logNotConfigured(call, rootDn);

    call.exam().print(" +- 소스 코드내 하드코딩 값 이용...");
    // Lowered because the search for the marker is case-sensitive.
    const bool isGovernment = asciiLower(rootDn.text()).find(deployment::kGovernmentCaMarker) != std::string::npos;
    // Server and DN are filled in separately: an entry with just a DIR_URL keeps its server and
    // gets the default DN.
    if (entry.directoryUrl.empty()) {
        entry.directoryUrl = isGovernment ? deployment::kGovernmentDirectoryUrl : deployment::kNationalDirectoryUrl;
    }
    // Has to be worked out before the next line fills trustListDn, after which the test for an
    // empty DN would fail.
    const bool isOwnEntry = entry.trustListDn.empty() && isGovernment;
    if (entry.trustListDn.empty()) entry.trustListDn = isGovernment ? rootDn.text() : deployment::kNationalCtlDn;
    // rootDn is not cut as configured values are, so its length is checked here: 511 octets pass,
    // 512 fail.
    if (entry.trustListDn.size() > kMaxAddressLength) return call.fail(LARK_ERR_BUFFER_TOO_SMALL);

    // An address without a host fails as an unreachable server does.
    const std::string directory = entry.directoryUrl.empty() ? "ldap://" : entry.directoryUrl;
    address = directory + "/" + entry.trustListDn;
    call.exam().print("  +- CTL 획득 LDAP 주소 : %s", foreignText(address).c_str());
    if (!isOwnEntry) return splitDirectoryURL(call, address, url);
    // Just the server part is split as a URL. The DN is set apart from it below, so that no
    // character in the name is read as URL syntax.
    if (const int status = splitDirectoryURL(call, directory, url)) return status;
    // The base DN is for LDAP, so with another scheme the joined address is split as a whole.
    if (url.scheme != DirectoryUrl::Scheme::Ldap) return splitDirectoryURL(call, address, url);
    // The root's own entry is named by its Name as every lookup of a name is (RFC 4514), so that no value adds an RDN.
    url.path = entry.trustListDn;
    return ldapDnOf(rootName, url.baseDn) ? LARK_OK : call.fail(LARK_ERR_BAD_CERT);
}

}  // namespace Halyard
