#include "NvProcess/cmp/PGeneralResProcess.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "Util/Format.h"
#include "Util/Text.h"

namespace Halyard {

namespace {

/// The number at the start of a text: 0 without a digit, and the nearest int when it is out of range.
int numberOf(std::string_view text) {
    const i64 number = std::strtoll(std::string(text).c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<i64>(number, INT_MIN, INT_MAX));
}

}  // namespace

int PGeneralResProcess::parseCaEnvInfo() {
    enter();
    std::string_view rest = m_bsFreeText.text();
    for (size_t end = rest.find('$'); end != std::string_view::npos; end = rest.find('$')) {
        const std::string_view entry = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        const size_t equals = entry.find('=');
        if (equals == std::string_view::npos) return fail(1, "pValue", "Environment variable transport error.");
        if (const int step = applyEntry(entry.substr(0, equals), entry.substr(equals + 1))) return step;
    }
    return completeKmAlgorithm();
}

int PGeneralResProcess::applyEntry(std::string_view key, std::string_view value) {
    if (key == "cert_type") {
        m_store.m_bsCertType = value;
    } else if (key == "alg_name") {
        m_store.m_bsAlgName = value;
    } else if (key == "alg_info" || key == "key_size") {
        m_store.m_nAlgInfo = numberOf(value);
    } else if (key == "km_alg_name") {
        m_store.m_bsKmAlgName = value;
    } else if (key == "km_alg_info") {
        m_store.m_nKmAlgInfo = numberOf(value);
    } else if (key == "gen_cert" || key == "post_method") {
        m_store.m_bsGenCert = value;
    } else if (key == "km_key_gen") {
        m_store.m_ucKmKeyGen = value != "ca";
        if (m_store.m_nCACode == cacode::kCa3) m_store.m_bsGenCert = PCMPCodeBase::kBoth;
    } else if (key == "km_key_backup") {
        m_store.m_ucKmKeyBackup = value != "user";
    } else if (key == "passwd_len") {
        m_nPasswdLen = static_cast<u16>(numberOf(value));
    } else if (key == "passwd_num_len") {
        m_nPasswdNumLen = static_cast<u16>(numberOf(value));
    } else if (key == "allow_suspend") {
        m_bAllowSuspend = !value.starts_with('f');
    } else if (key == "dir_server_addr") {
        m_bsDirServerAddr = value;
    } else if (key == "other_cnt") {
        if (m_store.setOtherCertCnt(numberOf(value)) != 0) return fail(1, "pValue", m_store);
    } else if (key == "signature_algorithm") {
        if (asciiLower(value).find("sha256") != std::string::npos) m_store.m_nHashAlg = alg::kSha256;
    } else if (key == "ssn") {
        m_store.m_bsIDN = value;
    } else {
        applyOtherCertEntry(key, value);
    }
    return 0;
}

/// The keys "other<n>_...", with n from 1.
void PGeneralResProcess::applyOtherCertEntry(std::string_view key, std::string_view value) {
    const int number = leadingInt(ByteView(key).from(std::size("other") - 1).text()).value_or(0);
    const std::string prefix = formatText("other%d_", number);
    if (!key.starts_with(prefix) || !m_store.hasOtherCert(i64{number} - 1)) return;

    PCMPCodeBase::OtherCert& other = m_store.m_others[number - 1];
    key.remove_prefix(prefix.size());
    if (key == "gen_cert") other.genCert = value;
    if (key == "alg_name") other.algName = value;
    if (key == "alg_info") other.algInfo = numberOf(value);
}

int PGeneralResProcess::completeKmAlgorithm() {
    if (!m_store.m_ucKmKeyGen || !m_store.wantsKmCert() || !m_store.m_bsKmAlgName.empty()) return 0;
    const ByteString& signing = m_store.m_bsAlgName;
    if (signing == keyname::kRsa || signing == keyname::kEcc) {
        m_store.m_bsKmAlgName = signing;
    } else if (signing == keyname::kEcdsa) {
        m_store.m_bsKmAlgName = keyname::kEcdh;
    } else {
        return fail(2, "m_bsKmAlgName", "The KM algorithm information is required.");
    }
    m_store.m_nKmAlgInfo = m_store.m_nAlgInfo;
    return 0;
}

}  // namespace Halyard
