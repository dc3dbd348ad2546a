/*
 * Formats certificate and CRL fields for the process-wide log, with one overload for each kind of
 * value. The conversion to text stands inside the test of the log line, so it is skipped when the
 * level is off.
 */
#include "NvProcess/cert/CertFieldLog.h"

#include "ASN1Pkix/name/UDNSettings.h"
#include "NvProcess/cert/KeyUsage.h"
#include "Util/Log.h"
#include "Util/UDatePlus.h"

namespace Halyard {

void logCertField(const char* label, KeyUsageBits usage, Site site) {
    if (const LogLine line = processLog(LogLevel::Info, nullptr, site)) {
        // The octet 06 prints as "(0x06) : keyCertSign, crlSign". The temporary strings behind the
        // c_str() pointers live until print returns.
        line.print("%s (0x%s) : %s", label, toHex(usage.octets).c_str(), keyUsage::names(usage.octets).c_str());
    }
}

void logCertField(const char* label, const RRDNSequence& name, Site site) {
    if (const LogLine line = processLog(LogLevel::Info, nullptr, site)) {
        ByteString text;
        UDNSettings::RDN2Str(name, text);
        line.print("%s : %s", label, foreignText(text.text()).c_str());
    }
}

void logCertField(const char* label, ByteView octets, Site site) {
    if (const LogLine line = processLog(LogLevel::Info, nullptr, site))
        line.print("%s : %s", label, toHex(octets).c_str());
}

void logCertField(const char* label, i64 time, Site site) {
    if (const LogLine line = processLog(LogLevel::Info, nullptr, site)) {
        line.print("%s : %s", label, localTimeText(time).c_str());
    }
}

}  // namespace Halyard
