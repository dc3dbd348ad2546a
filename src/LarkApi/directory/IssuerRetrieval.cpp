/*
 * Climbs from a certificate, or from the name of a CRL issuer, to a self-signed root and returns
 * the certificates met on the way. Each round of run() locates a source, fetches from it, takes
 * the values in and looks whether a root was reached. The sources for one issuer are tried in
 * order: the AIA address, then what resolveDirectoryAddress() gives, point after point. The
 * members of Climb carry the state between rounds, so a start method has to run before run(), and
 * an object serves one climb.
 */
#include "LarkApi/directory/IssuerRetrieval.h"

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/name/UDNSettings.h"
#include "ASN1Pkix/x509/RCertificate.h"
#include "LarkApi/Configuration.h"
#include "LarkApi/directory/DirectoryAddress.h"
#include "LarkApi/directory/HttpDirectory.h"
#include "LarkApi/directory/LdapDirectory.h"
#include "LarkApi/directory/LdapDn.h"
#include "LarkApi/verify/PathBuilder.h"
#include "LarkApi/verify/VerifyState.h"
#include "NvProcess/cert/PAuthorityInfoAccess.h"
#include "NvProcess/cert/PCertUtil.h"
#include "NvProcess/cert/PCertUtil2.h"
#include "NvProcess/cert/PPCaPubs.h"
#include "NvProcess/keys/PPublicKey.h"
#include "NvProcess/path/PRFC3280_PathValidation.h"
#include "Util/Format.h"
#include "Util/Log.h"
#include "Util/Stopwatch.h"
#include "Util/Text.h"

namespace Halyard {
namespace {

// Failed attempts count too: an AIA address that fails and a directory that then answers use up
// two of the six for a single issuer.
constexpr int kMaxSteps = 6;

bool isSignedBy(ByteView cert, ByteView issuer, DigestMemo* memo = nullptr) {
    return PPublicKey().isIssuerCert(PublicKeySource::certificate(issuer), cert, memo) == 0;
}

bool isSelfIssued(ByteView cert) {
    CertInfo decoded(cert);
    return decoded.decode() && decoded.isSelfIssued();
}

/// Identifiers that the certificate carries must agree, and the signature must verify. What the certificate says of
/// its issuer is read once, in `cert`, for all the candidates.
bool isIssuerOf(PRFC3280_PathValidation& validator, CertInfo& cert, ByteView candidate) {
    CertInfo issuer(candidate);
    bool agrees = false;
    // The signature decides alone when either certificate cannot be decoded or the validator
    // returns a status. Identifiers that were compared and differ rule the candidate out before
    // any signature is computed. The digests of the signed part are kept with `cert`, so that they
    // can serve the next candidate as well.
    const bool hasIdentifiers = cert.decode() && issuer.decode() && validator.isIssuerCert(cert, issuer, agrees) == 0;
    return (agrees || !hasIdentifiers) && isSignedBy(cert.m_cert, candidate, &cert.signedPartDigests());
}

/// The way from one certificate, or from a name, up to a root. Each step is one attempt to fetch.
class Climb {
public:
    explicit Climb(const ApiCall& call) : m_call(call) {}

    int startAtCert(ByteView cert) {
        m_current = cert;
        return readCaIssuers();
    }
    /// The name of the CRL issuer under way, whose DER gives the LDAP base.
    void startAtName(ByteView dn) {
        // Needs ctx.pVerify to be set. m_current stays empty, which is how locate() and takeIn()
        // know that the climb began with a name.
        m_issuerDn = dn;
        const VerifyState& state = *m_call.ctx.pVerify;
        const bool isUnderWay = !state.crlIssuersInProgress.empty() && state.crlIssuersInProgress.back() == dn.text();
        // The last DER is taken for the last text only while both lists have the same length.
        // Otherwise m_issuerName stays empty and fetch() leaves the printed name as the LDAP base.
        if (isUnderWay && state.crlIssuerNamesInProgress.size() == state.crlIssuersInProgress.size())
            m_issuerName = state.crlIssuerNamesInProgress.back();
    }

    int run(ByteString& caList) {
        for (int step = 0; step < kMaxSteps; ++step) {
            DirectoryUrl url;
            // A failure to locate ends the climb at once; another source is tried only after a
            // failed fetch.
            if (const int status = locate(url)) return status;
            const Stopwatch stopwatch;
            std::vector<ByteString> values;
            if (const int status = fetch(url, values)) {
                if (turnToNextSource()) continue;
                return status;
            }
            if (const int status = takeIn(values)) return status;

            // Equal subject and issuer names do not make a root. A certificate that has them but
            // does not verify with its own key ends the climb with an error instead of being
            // climbed from.
            if (isSelfIssued(m_current)) {
                if (!isSignedBy(m_current, m_current)) return m_call.fail(LARK_ERR_ISSUER_NOT_FOUND);
                m_call.exam().print("    +- Root 인증서 획득 성공 ... (소요시간 : %-2.4fs)", stopwatch.seconds());
                return finish(caList);
            }
            m_call.exam().print("    +- CA 인증서 획득 성공 ... (소요시간 : %-2.4fs)", stopwatch.seconds());
            // The index counts the distribution points of the certificate just left. Kept, it
            // would make the search for the next issuer begin in the middle of the new
            // certificate's points.
            m_address.index = DirectoryAddress::kNoIndex;
            // An LDAP server can be asked for the next issuer too; an HTTP address names one certificate.
            if (!m_caIssuers.empty() && url.scheme == DirectoryUrl::Scheme::Http) {
                // Without this the old address would deliver the same certificate again. Once
                // m_caIssuers is empty, after a failure or a certificate without AIA, it is not
                // filled again and the rest of the climb uses resolveDirectoryAddress().
                if (const int status = readCaIssuers()) return status;
            }
        }
        // Also reached when the sixth attempt fails while another source is left to turn to.
        return m_call.fail(LARK_ERR_PATH_INCOMPLETE);
    }

private:
    int readCaIssuers() {
        m_call.exam().print(" +- AIA를 이용하여 경로 획득");
        PCertUtil2 reader;
        const ByteView extension = reader.getExtensionValue(m_current, oid::kAuthorityInfoAccess);
        PAuthorityInfoAccess access;
        ByteString text;
        // Only an extension that was read but does not parse is an error. Any other outcome leaves
        // the address to be found empty, and the climb goes on without AIA.
        if (reader.status() == 0 && access.parseAuthorityInfoAccess(extension, text) != 0) {
            return m_call.failCore(LARK_ERR_BAD_CERT, access);
        }
        m_caIssuers = access.getAccessLocation(PAuthorityInfoAccess::Location::CaIssuers).text();
        if (m_caIssuers.empty()) m_call.exam().print("  +- 실패 ... (원인 : AIA 정보 없음)");
        return LARK_OK;
    }

    int locate(DirectoryUrl& url) {
        PCertUtil2 reader;
        const bool hasCert = !m_current.empty();
        // With a certificate in hand the issuer is read twice, as text for the log and the lookup
        // and as DER for the LDAP base. Without one, both are what startAtName() stored.
        if (hasCert) {
            if (reader.setCertificate(m_current) != 0) return m_call.failCore(LARK_ERR_BAD_CERT, reader);
            m_issuerDn = reader.getIssuerDN();
            if (reader.status() != 0) return m_call.failCore(LARK_ERR_BAD_CERT, reader);
            PCertUtil issuerReader;
            if (issuerReader.parseCertificate(m_current) != 0) return m_call.failCore(LARK_ERR_BAD_CERT, issuerReader);
            m_issuerName = issuerReader.getIssuer();
            if (issuerReader.status() != 0) return m_call.failCore(LARK_ERR_BAD_CERT, issuerReader);
        }
        m_call.exam().print("  +- 발급자 \"%s\"의 인증서 획득하기", foreignText(m_issuerDn.text()).c_str());
        if (!m_caIssuers.empty()) {
            m_address.url = m_caIssuers;
            return splitDirectoryURL(m_call, m_address.url, url);
        }

        const ByteView points = hasCert ? reader.getExtensionValue(oid::kCrlDistributionPoints).view() : ByteView();
        // A certificate without distribution points is no error: the view is empty and the
        // configuration may still name a directory.
        if (reader.status() != 0 && reader.status() != ProcessBase::kNotExist) {
            return m_call.failCore(LARK_ERR_BAD_CERT, reader);
        }
        // Past the last distribution point, the failure of the last attempt stands.
        if (resolveDirectoryAddress(m_call, m_issuerDn, points, m_address) != LARK_OK) return m_call.ctx.nLastError;
        if (const int status = splitDirectoryURL(m_call, m_address.url, url)) return status;
        // An HTTP distribution point leads to a CRL, not to a certificate, so it is of no use
        // here. Of an LDAP one the server is used, and fetch() asks it for the issuer's entry. A
        // configured address may have either scheme.
        if (url.scheme == DirectoryUrl::Scheme::Ldap || m_address.isConfigured) return LARK_OK;
        return failNoDirectoryUrl(m_call, m_issuerDn);
    }

    int fetch(DirectoryUrl& url, std::vector<ByteString>& values) {
        const LogLine line = m_call.exam();
        if (url.scheme == DirectoryUrl::Scheme::Http) {
            line.print("   +- 획득할 인증서 위치 :http://%s:%d/%s", foreignText(url.host).c_str(), url.port,
                       foreignText(url.path).c_str());
            // fetchByHttp() looks no further than the first byte, so the body is parsed as a
            // certificate here, where a failure still lets run() turn to the next source.
            if (const int status = fetchByHttp(m_call, url, values.emplace_back())) return status;
            PCertUtil2 reader;
            return reader.setCertificate(values.back()) == 0 ? LARK_OK : m_call.failCore(LARK_ERR_BAD_CERT, reader);
        }
        // Whatever entry the URL named, the issuer's own is read. A base built from the DER takes
        // precedence in the search; the path then serves the messages.
        url.path = m_issuerDn.text();
        if (!m_issuerName.empty() && !ldapDnOf(m_issuerName, url.baseDn)) return m_call.fail(LARK_ERR_BAD_CERT);
        line.print("   +- 획득할 인증서 위치 :ldap://%s:%d/%s?%s", foreignText(url.host).c_str(), url.port,
                   foreignText(url.path).c_str(), ldap_attribute::kCaCertificate);
        return fetchByLdap(m_call, url, ldap_attribute::kCaCertificate, values);
    }

    // True when another attempt is worth making. A failed AIA address is dropped for good; a
    // failed distribution point moves the index on, from 1 to 2 say, and locate() finds out
    // whether that point exists. Without an index there is nothing to move to.
    bool turnToNextSource() {
        if (!m_caIssuers.empty()) {
            m_call.exam().print("    +- AIA 정보를 이용하여 인증서 획득 실패하여 환경 파일 이용.");
            m_caIssuers.clear();
            return true;
        }
        if (m_address.index == DirectoryAddress::kNoIndex) return false;
        m_call.exam().print("    +- %d 번째 CRL DP 정보를 이용하여 인증서 획득 실패하여 다음 CRL DP 정보 이용.",
                            m_address.index);
        ++m_address.index;
        return true;
    }

    int takeIn(std::vector<ByteString>& values) {
        // That export's result is handed out as it is, where the others' is validated first.
        if (ByteView(m_call.name()) == "LARK_UTIL_GetRootCert") {
            PRFC3280_PathValidation validator;
            CertInfo cert(m_current);
            std::erase_if(values, [&](const ByteString& value) { return !isIssuerOf(validator, cert, value); });
        }
        // Only the filter above can empty the list, since a successful fetch gives at least one
        // value. run() does not turn to another source after this.
        if (values.empty()) {
            return m_call.fail(LARK_ERR_ISSUER_NOT_FOUND,
                               formatText("%s/%s의 속성 cacertificate에 유효한 발급자 인증서가 없습니다.",
                                          foreignText(m_address.url).c_str(), m_issuerDn.c_str()));
        }
        // The list is given in reverse, and has to end with the bearer of a name whose way up it holds.
        m_current = m_current.empty() ? values.front() : values.back();
        m_fetched.insert(m_fetched.end(), values.begin(), values.end());
        return LARK_OK;
    }

    int finish(ByteString& caList) {
        PPCaPubs list;
        // If a name gave A and B, and the climb from A gave the root R, m_fetched holds A, B, R
        // and the list becomes R, B, A.
        for (size_t index = m_fetched.size(); index-- > 0;) {
            if (list.addCaCert(m_fetched[index]) != 0) return m_call.failCore(LARK_ERR_MAKE_CA_PUBS, list);
        }
        caList = list.getCaPubs();
        // Attempts that failed before another source answered have left their error in the
        // context, which must not outlive a success.
        m_call.clearLastError();
        return LARK_OK;
    }

    ApiCall m_call;
    ByteString m_current;  ///< empty while only a name is known
    ByteString m_issuerDn;
    ByteString m_issuerName;  ///< the DER of the name that m_issuerDn prints
    std::string m_caIssuers;  ///< empty when that address is not in use
    DirectoryAddress m_address;
    // The values of all successful steps, in the order of the climb, with the root's step last.
    std::vector<ByteString> m_fetched;
};

}  // namespace

int fetchIssuerCert(ApiCall call, int certType, ByteView cert, ByteString& caList) {
    // Declared before the climb so that it lives through all its fetches.
    const SharedAnswerBudget answers(call.ctx);
    Climb climb(call);
    if (certType == kCertTypeCrlIssuer) {
        climb.startAtName(cert);
    } else if (const int status = climb.startAtCert(cert)) {
        return status;
    }
    return climb.run(caList);
}

}  // namespace Halyard
