#include "NvProcess/cert/PExtKeyUsageUtil.h"

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/x509/extensions/RExtKeyUsageSyntax.h"
#include "NvProcess/cert/DisplayText.h"
#include "NvProcess/cert/OidNames.h"

namespace Halyard {

namespace {

constexpr OidName kPurposes[] = {
    {oid::kKpServerAuth, "id-kp-serverAuth"},         {oid::kKpClientAuth, "id-kp-clientAuth"},
    {oid::kKpCodeSigning, "id-kp-codeSigning"},       {oid::kKpEmailProtection, "id-kp-emailProtection"},
    {oid::kKpIpsecEndSystem, "id-kp-ipsecEndSystem"}, {oid::kKpIpsecTunnel, "id-kp-ipsecTunnel"},
    {oid::kKpIpsecUser, "id-kp-ipsecUser"},           {oid::kKpTimeStamping, "id-kp-timeStamping"},
    {oid::kKpOcspSigning, "id-kp-OCSPSigning"},       {oid::kKisaHsm, "id-kisa-HSM"},
};

}  // namespace

int PExtKeyUsageUtil::parseExtKeyUsage(ByteView extnValue, ByteString& text) {
    enter();
    RExtKeyUsageSyntax purposes;
    if (purposes.fromWholeASN1Object(extnValue, Copy::No) != 0) return fail(1, "extKeyUsage", purposes);

    DisplayText lines;
    for (int i = 0; i < purposes.count(); ++i) {
        const ByteString& purpose = purposes.getOid(i);
        if (purposes.status() != 0) return fail(2, "extKeyUsage", purposes);
        lines.addEntry({nameOf(purpose, kPurposes, purpose)});
    }
    text = lines.take();
    return 0;
}

int PExtKeyUsageUtil::checkExtKeyUsage(ByteView extnValue, ByteView purposeOid, bool& found) {
    enter();
    RExtKeyUsageSyntax purposes;
    if (purposes.fromWholeASN1Object(extnValue, Copy::No) != 0) return fail(1, "extKeyUsage", purposes);

    found = false;
    for (int i = 0; i < purposes.count() && !found; ++i) {
        const ByteString& purpose = purposes.getOid(i);
        if (purposes.status() != 0) return fail(2, "extKeyUsage", purposes);
        found = purpose == purposeOid;
    }
    return 0;
}

int PExtKeyUsageUtil::checkSoleExtKeyUsage(ByteView extnValue, ByteView purposeOid, bool& sole) {
    enter();
    RExtKeyUsageSyntax purposes;
    if (purposes.fromWholeASN1Object(extnValue, Copy::No) != 0) return fail(1, "extKeyUsage", purposes);

    sole = purposes.count() == 1;
    if (!sole) return 0;
    const ByteString& purpose = purposes.getOid(0);
    if (purposes.status() != 0) return fail(2, "extKeyUsage", purposes);
    sole = purpose == purposeOid;
    return 0;
}

}  // namespace Halyard
